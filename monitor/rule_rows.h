// The rows of the rule list 项目列表框 as the options window's pages read them, and the
// statements that change table `rule` through options_db.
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
