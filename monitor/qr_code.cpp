#include "monitor/qr_code.h"

#include <qrencode.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTreeWidget>
#include <memory>

#include "monitor/main_window.h"
#include "monitor/maker_site.h"
#include "monitor/status_log.h"
#include "monitor/web_frame.h"
#include "platform/text.h"

std::string url_encode(std::string_view text, bool keep, bool utf8) {
  if (text.empty()) return {};
  std::string bytes = utf8 ? platform::gbk_to_utf8(text) : std::string(text);
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (unsigned char c : bytes) {
    bool kept = c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                (c >= 'a' && c <= 'z');
    if (keep && kept) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 0xF]);
    }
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

std::string qr_code_png(std::string_view bytes) {
  const std::string data(bytes);
  std::unique_ptr<QRcode, void (*)(QRcode*)> code(
      QRcode_encodeData(static_cast<int>(data.size()),
                        reinterpret_cast<const unsigned char*>(data.data()), 0, QR_ECLEVEL_M),
      QRcode_free);
  if (!code) return {};
  constexpr int kModule = 6;  // pixels per module: small enough to fit, large enough to scan
  constexpr int kQuiet = 4;   // modules of white around the code
  const int side = (code->width + 2 * kQuiet) * kModule;
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (int y = 0; y < code->width; ++y)
    for (int x = 0; x < code->width; ++x)
      if (code->data[y * code->width + x] & 1)
        painter.fillRect((x + kQuiet) * kModule, (y + kQuiet) * kModule, kModule, kModule,
                         Qt::black);
  painter.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::string(png.constData(), static_cast<size_t>(png.size()));
}
