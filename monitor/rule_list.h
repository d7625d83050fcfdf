// The page 方案列表 of the options window: every row of table `rule` in 项目列表框 (one list
// column per table column, titled with its position and name), its menu 方案菜单 and the
// commands that create, edit, copy, delete, tick by default and disable rules. Writes go
// through options_db at once; the main window follows after "刷新方案列表".
#pragma once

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
