#include "monitor/maker_site.h"

#include <QByteArray>
#include <QString>

#include "monitor/qr_picture.h"
#include "monitor/settings.h"
#include "platform/text.h"
#include "platform/ui/html_viewer.h"

namespace {

// The stand-in's news page: a small home page that tells how the monitor is used.
std::string local_home_page() {
  return "<html><head><meta charset=\"gbk\"></head>"
         "<body style=\"font-family:sans-serif; margin:16px\">"
         "<h2>沃兰新文章监控提醒</h2>"
         "<p>1、在左侧栏目中勾选监控方案，设置频率（秒）后点击“监控勾选”开始监控；"
         "“一键提取”把所有方案检查一遍。</p>"
         "<p>2、发现新文章时会按选项设置的方式提醒：声音、托盘图标、弹窗或邮件。</p>"
         "<p>3、点击“重载文章”查看已入库的文章，“收藏”查看收藏的文章；在列表上点右键可收藏、"
         "翻页，双击文章在浏览器中打开。</p>"
         "<p>4、标题栏的搜索框输入关键词后回车，可搜索历史文章；Alt+Q 显示或隐藏主窗口。</p>"
         "<p>5、右键单击栏目可新建或管理监控方案。</p>"
         "</body></html>"_gbk;
}

// The stand-in's QR page: the code of the address in `value` as a picture inside the page, the
// address under it and a link that closes the frame.
std::string local_qr_page(const std::string& query) {
  const std::string key = "value=";
  if (query.compare(0, key.size(), key) != 0) return "<html><body></body></html>";
  // The query comes decoded: the rest of it is the address, "&" and all.
  const std::string address = query.substr(key.size());
  const std::string png = qr_code_png(platform::gbk_to_utf8(address));
  const QByteArray base64 = QByteArray(png.data(), static_cast<qsizetype>(png.size())).toBase64();
  return "<html><head><meta charset=\"gbk\"></head>"
         "<body style=\"font-family:sans-serif; margin:12px\">"
         "<p align=\"center\"><img src=\"data:image/png;base64," +
         base64.toStdString() +
         "\"></p>"
         "<p align=\"center\">手机扫一扫，打开文章</p>"_gbk +
         "<p align=\"center\" style=\"color:#666666\">" +
         platform::from_qstring(platform::to_qstring(address).toHtmlEscaped()) +
         "</p><p align=\"center\"><a href=\"?vorlan_act=close&amp;\">关闭</a></p>"
         "</body></html>"_gbk;
}

void register_stand_in() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  platform::ui::set_local_site(
      std::string(kStandInHost),
      [](const std::string& path, const std::string& query) -> std::optional<std::string> {
        if (path == "/zt/softnews.php") return local_home_page();
        if (path == "/zt/soft/qr.php") return local_qr_page(query);
        return std::nullopt;
      });
}

}  // namespace

std::string maker_site_address(std::string_view path_and_query) {
  std::string host = config_read("服务器"_gbk);
  if (host.empty()) {
    register_stand_in();
    host = kStandInHost;
  }
  return "http://" + host + std::string(path_and_query);
}
