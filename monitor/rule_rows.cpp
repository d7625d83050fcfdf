/*
 * Fills the options window's rule list from table `rule` and gives the other pages the current
 * row, one cell's text and a way to run statements on options_db. reload_rule_list reads through
 * the shared options_recordset, so it replaces whatever that recordset held before.
 * current_rule_row and rule_list_cell read the widget, not the table, so they see what the last
 * reload showed.
 */
#include "monitor/rule_rows.h"

#include <QTreeWidget>

#include "engine/rule_table.h"
#include "monitor/options_db.h"
#include "monitor/options_window.h"
#include "platform/text.h"

namespace {
constexpr int kColumnWidth = 80;
}  // namespace

void reload_rule_list() {
  QTreeWidget& list = options_window().项目列表框;
  list.clear();
  // setHeaderLabels only adds columns, so without this reset a wider earlier table would leave
  // extra columns.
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
    // A row too short to hold kRuleIsdo, or any value other than exactly "1", leaves the row
    // unticked.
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
  // A row outside the list gives the empty text, the same as an empty cell.
  return item ? platform::from_qstring(item->text(column)) : std::string();
}
