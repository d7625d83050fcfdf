#include "monitor/startup.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/database.h"
#include "engine/rule_table.h"
#include "monitor/category_tree.h"
#include "monitor/icons.h"
#include "monitor/main_window.h"
#include "monitor/main_window_events.h"
#include "monitor/monitoring_buttons.h"
#include "monitor/new_articles_popup.h"
#include "monitor/options_db.h"
#include "monitor/options_window.h"
#include "monitor/program_exit.h"
#include "monitor/row_style.h"
#include "monitor/settings.h"
#include "monitor/web_frame.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/stop_signals.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/ui/design_look.h"
#include "platform/ui/hotkey.h"
#include "platform/ui/prompt_windows.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window.h"

using platform::to_int;

namespace {
bool close_requested = false;
bool cleaned_up = false;
}  // namespace

bool main_close_requested() {
  return close_requested;
}

void init_globals() {
  close_requested = false;
  cleaned_up = false;
  clear_rule_table();
  class_names.clear();
  include_keywords.clear();
  exclude_keywords.clear();
}

void on_main_created() {
  MainWindow& w = *main_window;
  w.网页框.set_address(news_page_address());

  // A missing or unusable size gives the designed one; a stored one larger than the screen
  // would put the title bar's buttons out of reach.
  platform::FileFailure unread;
  int height = to_int(config_read("高度"_gbk, &unread));
  // Settings that cannot be read leave the designed ones, and the user is told once.
  if (!unread.message.empty()) platform::message_box(unread.message, {}, platform::kIconError);
  int width = to_int(config_read("宽度"_gbk));
  const QRect area = platform::ui::available_area(w.window);
  if (!area.isEmpty()) {
    width = std::min(width, area.width());
    height = std::min(height, area.height());
  }
  w.window.resize(width > 0 ? width : 1000, height > 0 ? height : 720);

  load_mail_and_keyword_settings();
  std::string alias = ini_get_set("别名"_gbk, "");
  int row_height = to_int(config_read("行高"_gbk));
  std::string colour_a = config_read("行色1"_gbk);
  std::string colour_b = config_read("行色2"_gbk);
  row_colour_a = colour_a.empty() ? -1 : to_int(colour_a);
  row_colour_b = colour_b.empty() ? -1 : to_int(colour_b);
  std::string frequency = config_read("频率"_gbk);
  if (row_height < 18) row_height = 30;
  if (!alias.empty()) platform::ui::set_text(w.软件名标签, alias);
  if (!frequency.empty()) platform::ui::set_text(w.频率框, frequency);
  set_list_row_height(w.文章列表框, row_height);
  w.tray.set(normal_icon(), "沃兰新文章监控提醒"_gbk);

  db_path = platform::program_dir() + "/vorlan.sdb";
  if (!platform::file_exists(db_path)) {
    platform::message_box(
        "数据库文件 vorlan.sdb 不存在，无法工作！\r\n\r\n\r\n请到 沃兰博客 下载完整版本！"_gbk,
        "启动失败"_gbk, platform::kIconError);
    close_requested = true;
    w.运行.setEnabled(false);
    w.一键提取.setEnabled(false);
  } else if (!open_main_db(db_path)) {
    platform::message_box("数据库打开失败！"_gbk);
    w.运行.setEnabled(false);
  }

  load_rules();
  if (QTreeWidgetItem* first = w.栏目框.topLevelItem(0)) first->setExpanded(true);
  show_web_frame(news_page_address(), 1);
  platform::ui::register_hot_key(platform::ui::kModAlt, 'Q', on_hotkey_toggle);
  note_load_save(true);
}

void exit_cleanup() {
  if (cleaned_up) return;
  cleaned_up = true;
  platform::stop_all_threads(kStopWaitMs);
  end_monitoring();
  unload_popup_window();
  platform::ui::unregister_hot_keys();
  unload_options_window();
  options_db.close();
  options_recordset.close();
  main_recordset.close();
  main_db.close();
  clear_rule_table();
  class_names.clear();
  include_keywords.clear();
  exclude_keywords.clear();
}

void end_from_outside() {
  // A box of start-up runs events before the message loop has begun; the loop's own quit would
  // be lost when it begins, so the loop is not entered at all.
  close_requested = true;
  if (main_window) menu_exit();
}

int run_monitor() {
  init_globals();
  {
    MainWindow window;
    main_window = &window;
    bind_main_window();
    on_main_created();
    if (!close_requested) {
      window.window.show();
      QApplication::exec();
    }
    exit_cleanup();
    main_window = nullptr;
  }
  return 0;
}

int program_entry(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    std::fputs("vorlan is a desktop program and needs a display; DISPLAY is not set.\n", stderr);
    return 1;
  }
  platform::ui::Application app(argc, argv);
  platform::ui::install_prompt_windows();
  // Ended from outside, the program ends as 退出 ends it: workers stopped, the database closed
  // with its log folded back, so that a copy of vorlan.sdb alone is whole.
  platform::on_stop_signals(end_from_outside);
  return run_monitor();
}
