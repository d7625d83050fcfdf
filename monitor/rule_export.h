// The rule export: the selected rules of the rule list as SQL insert statements on the
// clipboard, which the SQL box of 高级设置 runs again to recreate them. The verb is marked
// "insert_vorlan" (the SQL box removes the mark) and the pattern is shown with its
// placeholders.
#pragma once

#include <string>

// The insert statement of one row of the rule list. Quoted values have their "'" doubled and
// the category is written as a number, so the statement recreates the rule exactly and can
// carry no SQL of its own.
std::string build_rule_insert_sql(int row);

// The export text of every selected row, in row order, put on the clipboard.
std::string rule_export_text();
void menu_export_rules_sql();
