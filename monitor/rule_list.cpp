#include "monitor/rule_list.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "engine/rule_table.h"
#include "monitor/options_db.h"
#include "monitor/options_window.h"
#include "monitor/rule_editor.h"
#include "monitor/rule_export.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"

namespace {

constexpr int kColumnWidth = 80;

std::int64_t current_rule_id() {
  return platform::to_int64(rule_list_cell(current_rule_row(), kRuleId));
}

}  // namespace

void reload_rule_list() {
  QTreeWidget& list = options_window().项目列表框;
  list.clear();
  list.setColumnCount(0);
  options_recordset.open("select * from rule");
  const std::vector<std::string>& names = options_recordset.column_names();
  QStringList titles;
  for (size_t k = 0; k < names.size(); ++k)
    titles << platform::to_qstring(std::to_string(k) + names[k]);
  list.setHeaderLabels(titles);
  for (int k = 0; k < list.columnCount(); ++k) list.setColumnWidth(k, kColumnWidth);
  for (const std::vector<std::string>& row : options_recordset.rows()) {
    auto* item = new QTreeWidgetItem(&list);
    for (size_t k = 0; k < row.size(); ++k)
      item->setText(static_cast<int>(k), platform::to_qstring(row[k]));
    // The tick shows the stored default; ticking it in the list changes nothing stored.
    bool ticked = row.size() > kRuleIsdo && row[kRuleIsdo] == "1";
    item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
  }
}

bool exec_options_sql(std::string_view sql, const std::vector<platform::SqlValue>& params) {
  return options_db.execute(sql, params);
}

int current_rule_row() {
  QTreeWidget& list = options_window().项目列表框;
  QTreeWidgetItem* item = list.currentItem();
  return item ? list.indexOfTopLevelItem(item) : -1;
}

std::string rule_list_cell(int row, int column) {
  QTreeWidgetItem* item = options_window().项目列表框.topLevelItem(row);
  return item ? platform::from_qstring(item->text(column)) : std::string();
}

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
  exec_options_sql("update rule set isdo=3 where id=?", {current_rule_id()});
  reload_rule_list();
}

void bind_rule_list() {
  OptionsWindow& w = options_window();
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
