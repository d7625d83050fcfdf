/*
 * Builds the address of a QR-code page for the selected article's link and shows it in the web
 * frame; url_encode percent-encodes the link for the query string.
 */
#include "monitor/qr_code.h"

#include <QTreeWidget>

#include "monitor/main_window.h"
#include "monitor/maker_site.h"
#include "monitor/status_log.h"
#include "monitor/web_frame.h"
#include "platform/text.h"

std::string url_encode(std::string_view text, bool keep, bool utf8) {
  if (text.empty()) return {};
  std::string bytes = utf8 ? platform::gbk_to_utf8(text) : std::string(text);
  std::string out;
  out.reserve(bytes.size() * 3);
  // With keep, only "-", ".", digits and ASCII letters pass through: "a b" becomes "a%20b" with
  // keep and "%61%20%62" without.
  for (unsigned char c : bytes) {
    bool kept = c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                (c >= 'a' && c <= 'z');
    if (keep && kept)
      out.push_back(static_cast<char>(c));
    else
      out += platform::percent_byte(c);
  }
  return out;
}

void menu_qr_code() {
  // The list's own column, so rows of an immediate fetch work as stored rows do.
  QTreeWidgetItem* row = main_window->文章列表框.currentItem();
  std::string link = row ? platform::from_qstring(row->text(3)) : std::string();
  if (link.empty()) {
    append_log("请先选择行才可生成二维码"_gbk);
    return;
  }
  show_web_frame(maker_site_address("/zt/soft/qr.php?value=" + url_encode(link, true, true)), 1);
}
