/*
 * Keeps the rule rows in a map under one mutex and hands out copies, so no caller holds a cell
 * past the lock. load_rule_table feeds table rule through store_rule_row, which merges into rows
 * already held.
 */
#include "engine/rule_table.h"

#include <map>
#include <mutex>

#include "engine/database.h"
#include "platform/text.h"

namespace {
std::mutex table_mutex;
std::map<std::int64_t, RuleRow> table;
}  // namespace

std::optional<RuleRow> rule_row(std::int64_t id) {
  std::lock_guard lock(table_mutex);
  auto it = table.find(id);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

std::string rule_cell(std::int64_t id, int column) {
  if (column < 0 || column >= kRuleColumns) return {};
  std::lock_guard lock(table_mutex);
  auto it = table.find(id);
  return it == table.end() ? std::string() : it->second[static_cast<size_t>(column)];
}

void set_rule_cell(std::int64_t id, int column, const std::string& value) {
  // Column 0 is refused so that a row's id cell never differs from its key.
  if (column <= kRuleId || column >= kRuleColumns) return;
  std::lock_guard lock(table_mutex);
  auto it = table.find(id);
  if (it != table.end()) it->second[static_cast<size_t>(column)] = value;
}

void store_rule_row(const std::vector<std::string>& columns) {
  if (columns.empty()) return;
  std::int64_t id = platform::to_int64(columns[0]);
  if (id < 1) return;
  std::lock_guard lock(table_mutex);
  // operator[] adds a row of empty texts for a new id; a shorter input leaves the later cells as
  // they were, so five columns update cells 1 to 4 only.
  RuleRow& row = table[id];
  for (size_t j = 1; j < columns.size() && j < row.size(); ++j) row[j] = columns[j];
}

void load_rule_table() {
  DbBusyLock lock(100);
  if (!lock) return;
  if (!main_recordset.open("select * from rule")) return;
  for (const auto& row : main_recordset.rows()) store_rule_row(row);
  main_recordset.close();
}

void clear_rule_table() {
  std::lock_guard lock(table_mutex);
  table.clear();
}
