/*
 * Opens the options window: builds it, connects the handlers of its rule list, rule editor, rule
 * test and advanced settings, fills it and shows it. Every step reaches the window through
 * options_window(), so create_options_window must run first.
 */
#include "monitor/options_window_events.h"

#include <algorithm>

#include "monitor/advanced_settings.h"
#include "monitor/options_db.h"
#include "monitor/options_window.h"
#include "monitor/rule_editor.h"
#include "monitor/rule_list.h"
#include "monitor/rule_rows.h"
#include "monitor/rule_test.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"
#include "platform/ui/widgets.h"

int options_start_tab = 0;

void load_options_window() {
  create_options_window();
  bind_rule_list();
  bind_rule_editor();
  bind_rule_test();
  bind_advanced_settings();
  on_options_created();
  show_options_window();
}

void on_options_created() {
  OptionsWindow& w = options_window();
  pattern_hint_text =
      "请先填写上方表单，然后点规则测试查看处理后的网页源码，再根据此源码写匹配规则。下拉有编写帮助！"_gbk;
  platform::ui::set_text(w.正则框, pattern_hint_text);
  // With three pages the index is clamped to 0..2, so an options_start_tab of 3 opens page 2.
  w.选择夹.setCurrentIndex(std::clamp(options_start_tab, 0, w.选择夹.count() - 1));
  // The design ticks 时间倒序; the mode follows it, whatever an earlier opening left behind.
  editor_list_mode = 0;
  if (!options_db.open(db_path, false))
    platform::ui::message_box("数据库打开失败！"_gbk, {}, 0, &w.window);
  reload_rule_list();
  fill_options_controls();
}
