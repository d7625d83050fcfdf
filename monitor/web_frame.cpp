#include "monitor/web_frame.h"

#include <QSignalBlocker>

#include "engine/text_helpers.h"
#include "monitor/main_window.h"
#include "monitor/maker_site.h"
#include "monitor/settings.h"
#include "monitor/status_log.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"

using platform::replace_text;

namespace {
const char* const kNewsPath = "/zt/softnews.php?w=735&h=410&s=win10&n=qerrit&v=2.18";
}  // namespace

std::string news_page_address() {
  return maker_site_address(kNewsPath);
}

void show_web_frame(const std::string& address, int /*flag*/) {
  auto& frame = main_window->网页框;
  if (address.empty()) {
    frame.set_address("about:加载中..."_gbk);
    // A click into the frame (its close link) leaves the focus on the list the frame covered.
    platform::ui::hide_keeping_focus(frame, &main_window->文章列表框);
  } else {
    frame.set_address(address);
    frame.setVisible(true);
  }
}

void on_mini_home_button() {
  if (main_window->迷你首页.isChecked())
    show_web_frame(news_page_address(), 1);
  else
    show_web_frame({}, 0);
}

void on_note_button() {
  MainWindow& w = *main_window;
  if (w.编辑框1.isVisible()) {
    w.编辑框1.setVisible(false);
    return;
  }
  w.迷你首页.setChecked(false);
  w.网页框.set_address({});
  w.网页框.setVisible(false);
  w.编辑框1.setVisible(true);
}

void on_web_frame_loaded() {
  if (!main_window) return;
  auto& frame = main_window->网页框;
  frame.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frame.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frame.setFrameShape(QFrame::NoFrame);
}

void on_html_view_navigated() {
  if (!main_window) return;
  // The target itself, not the last status text, which may be left from an earlier hover.
  if (text_between(main_window->网页框.address(), "vorlan_act=", "&") == "close")
    show_web_frame({}, 0);
}

void note_load_save(bool load) {
  auto& note = main_window->编辑框1;
  const std::string path = settings_path();
  if (load) {
    platform::FileFailure failure;
    std::string text = platform::ini_read(path, "数据"_gbk, "内容"_gbk, &failure);
    // Loading is not a change by the user: it must not write the note straight back.
    const QSignalBlocker quiet(note);
    platform::ui::set_text(note, replace_text(text, "<br>", "\r\n"));
    platform::ui::append_text(main_window->状态框,
                              failure.message.empty() ? "\r\n记事读取成功！"_gbk
                                                      : "\r\n记事读取失败！"_gbk + failure.message);
    return;
  }
  // Every form of line break is kept as "<br>": raw breaks would split the ini line.
  std::string text = replace_text(platform::ui::text_of(note), "\r\n", "<br>");
  text = replace_text(replace_text(text, "\r", "<br>"), "\n", "<br>");
  platform::FileFailure failure;
  if (!platform::ini_write(path, "数据"_gbk, "内容"_gbk, text, &failure)) {
    platform::ui::set_text(main_window->状态框, "记事保存失败！"_gbk + failure.message);
    return;
  }
  std::string when = format_date_time_pictures(platform::now(), "yyyy/M/d", " HH:mm:ss");
  platform::ui::set_text(
      main_window->状态框,
      "记事已于 "_gbk + when +
          " 自动保存成功！ Ctrl + Z 可撤销输入\r\n1、单击‘便签’按钮可关闭便签！  "
          "2、后续会加入文本格式、网络记事、文本加密等功能"_gbk);
}

void on_note_changed() {
  note_load_save(false);
}

void bind_web_frame() {
  MainWindow& w = *main_window;
  w.网页框.before_navigate = [] {
    on_html_view_navigated();
    return true;
  };
  w.网页框.download_complete = on_web_frame_loaded;
  QObject::connect(&w.迷你首页, &QPushButton::clicked, on_mini_home_button);
  QObject::connect(&w.便签, &QPushButton::clicked, on_note_button);
  QObject::connect(&main_window->编辑框1, &QPlainTextEdit::textChanged, on_note_changed);
}
