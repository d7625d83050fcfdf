#include "monitor/new_article_alert.h"

#include <cerrno>

#include "engine/alert_batch.h"
#include "monitor/alert_mail.h"
#include "monitor/article_list.h"
#include "monitor/icons.h"
#include "monitor/main_window.h"
#include "monitor/new_articles_popup.h"
#include "monitor/settings.h"
#include "monitor/status_log.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "platform/sound_chime.h"
#include "platform/text.h"
#include "platform/threads.h"

std::atomic<int> alert_pending{0};

void acknowledge_new_article_alert() {
  alert_pending = 0;
  main_window->tray.set(normal_icon(), "沃兰监控"_gbk);
  show_all_articles();
}

std::string alert_sound_path() {
  return platform::program_dir() + "/tips.wmv";
}

void ensure_alert_sound_file() {
  const std::string path = alert_sound_path();
  platform::FileFailure failure;
  if (!platform::file_exists(path) &&
      !platform::write_whole_file(path, platform::chime_wave(), &failure))
    append_log(failure.message);
}

std::string news_page_path() {
  return platform::program_dir() + "/news.html";
}

std::string news_page(std::string_view popup_items) {
  // The cursors lie beside the page; a missing one leaves the ordinary pointer.
  return "<head><meta charset=\"gb2312\"/><style>body{background:#E6EEE9;font-size:12px;"
         "cursor:url(./css/1.cur),auto;box-shadow:5px 5px 50px rgba(0,0,0,.3);"
         "scrollbar-arrow-color:#A3A3A3;scrollbar-face-color:#C1C1C1;"
         "scrollbar-highlight-color:#F1F1F1;scrollbar-shadow-color:#F1F1F1;"
         "scrollbar-track-color:#F1F1F1}*{padding:0;margin:0}li{overflow: hidden;height:24px;"
         "line-height:24px;padding:0 4px;display:block;}a{text-decoration:none;color:#333;}"
         "a:hover{text-decoration: underline;color:#1E5494;cursor:url(./css/2.cur),auto}"
         "ul{margin-top:2px;height:268px;overflow-y:auto}</style><meta "
         "http-equiv='X-UA-Compatible' content='IE=edge,chrome=1'></head><body><ul>" +
         std::string(popup_items) + "</ul></body>";
}

namespace {

void raise_alert() {
  // Taken in one step: what another monitoring thread stores meanwhile waits for the next
  // alert, and the popup items go even when the popup is off.
  const AlertBatch batch = take_alert_batch();
  platform::FileFailure failure;
  // A missing sound plays nothing, quietly; one that cannot be read is told.
  if (alert_sound_on == 1 && !platform::play_sound(alert_sound_path(), &failure) &&
      !failure.message.empty() && failure.error != ENOENT)
    append_log(failure.message);
  platform::ui_post([] {
    if (main_window) main_window->tray.set(alert_icon(), "有新的消息！"_gbk);
  });
  if (alert_mail_on == 1) send_alert_mail(batch.alert_mail_text);
  if (alert_popup_on == 1) {
    // A page that was not written is not shown: the popup would show the last alert's page.
    const bool written =
        platform::write_whole_file(news_page_path(), news_page(batch.alert_popup_items), &failure);
    if (!written) append_log(failure.message);
    // A stop ends the pause; a program on its way out shows no popup.
    if (written && platform::delay_with_events(1000)) {
      const std::string address = platform::utf8_to_gbk(news_page_path());
      platform::ui_call([&] { show_new_articles_popup(address); });
    }
  }
  append_log("发现有新文章！单击托盘图标、左上角全部文章按钮或使用快捷键Alt+Q均可更新列表！"_gbk);
  alert_pending = 1;
}

}  // namespace

void raise_new_article_alert(int flag) {
  if (flag == 1)
    raise_alert();
  else
    acknowledge_new_article_alert();
}
