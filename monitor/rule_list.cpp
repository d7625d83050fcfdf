/*
 * Runs the rule list's context menu. A right click prepares 方案菜单 for the current row and pops it
 * up at the cursor. Each entry either loads the row into the rule editor, exports the selection,
 * or changes table rule and reloads the list. The isdo column holds the rule's state: 1 ticks
 * 默认监控该方案 and 3 ticks 禁用该方案.
 */
#include "monitor/rule_list.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "engine/rule_table.h"
#include "monitor/options_window.h"
#include "monitor/rule_editor.h"
#include "monitor/rule_export.h"
#include "monitor/rule_rows.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"

namespace {

std::int64_t current_rule_id() {
  return platform::to_int64(rule_list_cell(current_rule_row(), kRuleId));
}

}  // namespace

void prepare_rule_menu() {
  OptionsWindow& w = options_window();
  const int row = current_rule_row();
  for (const char* name : {"编辑", "复制", "删除", "默认监控该方案"})
    w.window.menu_item(name).setEnabled(row >= 0);
  QAction& ticked = w.window.menu_item("默认监控该方案");
  QAction& disabled = w.window.menu_item("禁用该方案");
  ticked.setCheckable(true);
  disabled.setCheckable(true);
  const std::string isdo = rule_list_cell(row, kRuleIsdo);
  ticked.setChecked(row >= 0 && isdo == "1");
  disabled.setChecked(row >= 0 && isdo == "3");
}

void on_rule_list_right_click() {
  prepare_rule_menu();
  options_window().window.menu("方案菜单").popup(QCursor::pos());
}

void menu_new_rule() {
  load_rule_into_editor(EditorMode::New);
}
void menu_edit_rule() {
  load_rule_into_editor(EditorMode::Edit);
}
void menu_copy_rule() {
  load_rule_into_editor(EditorMode::Copy);
}

void menu_delete_rule() {
  if (current_rule_row() < 0) return;
  // The rule's articles stay in table info.
  exec_options_sql("DELETE FROM rule WHERE id=?", {current_rule_id()});
  reload_rule_list();
}

void menu_toggle_default_monitoring() {
  const int row = current_rule_row();
  if (row < 0) return;
  const int v = platform::to_int(rule_list_cell(row, kRuleIsdo));
  // A disabled rule must be re-enabled first; otherwise isdo 0 becomes 1 and any other value
  // becomes 0, so 1 turns into 0.
  if (v == 3) {
    platform::ui::message_box("请先将该方案取消禁用！"_gbk, {}, 0, &options_window().window);
    return;
  }
  exec_options_sql("update rule set isdo=? where id=?",
                   {std::int64_t{v == 0 ? 1 : 0}, current_rule_id()});
  reload_rule_list();
}

void menu_disable_rule() {
  if (current_rule_row() < 0) return;
  // Disabling overwrites isdo, so the rule's default monitoring is dropped with it.
  exec_options_sql("update rule set isdo=3 where id=?", {current_rule_id()});
  reload_rule_list();
}

void bind_rule_list() {
  OptionsWindow& w = options_window();
  // Extended selection lets the export take several rows.
  w.项目列表框.setSelectionMode(QAbstractItemView::ExtendedSelection);
  w.项目列表框.setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(&w.项目列表框, &QWidget::customContextMenuRequested, &w.window,
                   on_rule_list_right_click);
  const std::pair<const char*, void (*)()> items[] = {
      {"新建监控方案", menu_new_rule},
      {"编辑", menu_edit_rule},
      {"复制", menu_copy_rule},
      {"删除", menu_delete_rule},
      {"导出被选择的方案", menu_export_rules_sql},
      {"默认监控该方案", menu_toggle_default_monitoring},
      {"禁用该方案", menu_disable_rule},
  };
  for (const auto& [name, handler] : items)
    QObject::connect(&w.window.menu_item(name), &QAction::triggered, &w.window, handler);
}
