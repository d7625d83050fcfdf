// The page 方案列表 of the options window: every row of table `rule` in 项目列表框 (one list
// column per table column, titled with its position and name), its menu 方案菜单 and the
// commands that create, edit, copy, delete, tick by default and disable rules. Writes go
// through options_db at once; the main window follows after "刷新方案列表".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/sqlite.h"

// Rebuilds 项目列表框 from "select * from rule" on options_db.
void reload_rule_list();

// Runs one statement with bound values on options_db; true when the engine reports success.
bool exec_options_sql(std::string_view sql, const std::vector<platform::SqlValue>& params = {});

// The current row of the rule list, -1 when none, and the text of one of its cells.
int current_rule_row();
std::string rule_list_cell(int row, int column);

// Sets the enabled states and check marks of 方案菜单 for the current row, then pops it up.
void on_rule_list_right_click();
void prepare_rule_menu();

void menu_new_rule();
void menu_edit_rule();
void menu_copy_rule();
void menu_delete_rule();
void menu_toggle_default_monitoring();
void menu_disable_rule();

// Connects the list and its menu; called when the window is built.
void bind_rule_list();
