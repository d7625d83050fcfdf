/*
 * Turns rows of the rule list into SQL text. build_rule_insert_sql reads each cell of one row and
 * quotes it, rule_export_text joins the statements of the selected rows under a heading, and
 * menu_export_rules_sql puts that text on the clipboard.
 */
#include "monitor/rule_export.h"

#include <algorithm>
#include <vector>

#include "engine/rule_table.h"
#include "engine/text_helpers.h"
#include "monitor/options_window.h"
#include "monitor/rule_rows.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"
#include "platform/ui/widgets.h"

namespace {

// One quoted value of the statement.
std::string quoted(std::string_view value) {
  // Doubling the quote keeps a value in one literal: it's becomes 'it''s'.
  return "'" + platform::replace_text(value, "'", "''") + "'";
}

}  // namespace

std::string build_rule_insert_sql(int row) {
  auto c = [row](int column) { return quoted(rule_list_cell(row, column)); };
  const std::string pattern = quoted(regex_to_placeholders(rule_list_cell(row, kRuleRegular)));
  // The category is written unquoted, as to_int64 reads the cell; for example, 3.
  const std::string category = std::to_string(platform::to_int64(rule_list_cell(row, kRuleClass)));
  return "insert_vorlan into "
         "rule(isdo,code,url,before,after,regular,buquan,cookie,tindex,uindex,oindex,ua,class,"
         "url,name,type) values('0'," +
         c(kRuleCode) + "," + c(kRuleUrl) + "," + c(kRuleBefore) + "," + c(kRuleAfter) + "," +
         pattern + "," + c(kRuleBuquan) + "," + c(kRuleCookie) + "," + c(kRuleTindex) + "," +
         c(kRuleUindex) + "," + c(kRuleOindex) + "," + c(kRuleUa) + "," + category + "," +
         c(kRuleUrl) + "," + c(kRuleName) + "," + c(kRuleType) + ")";
}

std::string rule_export_text() {
  QTreeWidget& list = options_window().项目列表框;
  std::vector<int> rows;
  for (QTreeWidgetItem* item : list.selectedItems()) rows.push_back(list.indexOfTopLevelItem(item));
  // Sorting puts the statements in list order, whatever order the rows were selected in.
  std::sort(rows.begin(), rows.end());
  std::string text =
      "下面为导出的方案对应SQL语句，高级设置中，执行SQL语句，可快速新建本方案！\r\n\r\n"_gbk;
  // Each statement is followed by a blank line.
  for (int row : rows) text += build_rule_insert_sql(row) + "\r\n\r\n";
  return text;
}

void menu_export_rules_sql() {
  platform::ui::set_clipboard_text(rule_export_text());
  platform::ui::message_box(
      "请粘贴QQ对话框中即可看到内容。\r\n\r\n高级设置中，执行SQL语句，可快速新建本方案！"_gbk,
      "已复制所选方案的SQL语句！"_gbk, 0, &options_window().window);
}
