// All monitoring rules in memory, keyed by rule id: the 20 columns of table `rule` as texts,
// cell j holding column j (cell 0, the id, is never written). Shared by the user-interface
// thread and the monitoring threads; every access is guarded.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Positions of the columns of table `rule`.
enum RuleColumn : int {
  kRuleId = 0,
  kRuleClass = 1,
  kRuleCode = 2,
  kRuleName = 3,
  kRuleUrl = 4,
  kRuleCookie = 5,
  kRuleUa = 6,
  kRuleArttile = 7,
  kRuleArturl = 8,
  kRuleLasttime = 9,
  kRuleBuquan = 10,
  kRuleRegular = 11,
  kRuleBefore = 12,
  kRuleAfter = 13,
  kRuleTindex = 14,
  kRuleUindex = 15,
  kRuleOindex = 16,
  kRuleIsdo = 17,
  kRuleLastid = 18,
  kRuleType = 19,
  kRuleColumns = 20,
};

using RuleRow = std::array<std::string, kRuleColumns>;

// A copy of the rule's row; nullopt for an id never loaded.
std::optional<RuleRow> rule_row(std::int64_t id);
// One cell; empty for an unknown id or column.
std::string rule_cell(std::int64_t id, int column);
// Writes one cell of a loaded rule; an unknown id or column changes nothing.
void set_rule_cell(std::int64_t id, int column, const std::string& value);

// Stores a row read from table `rule` (columns by position, id first). Rows of ids below 1
// are ignored; columns past the 20th are dropped. Rows of rules no longer in the table keep
// their texts.
void store_rule_row(const std::vector<std::string>& columns);

// Fills the table from "select * from rule" on main_db under the busy lock.
void load_rule_table();

// Forgets every rule (start and end of the program, tests).
void clear_rule_table();
