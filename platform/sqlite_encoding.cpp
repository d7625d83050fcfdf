#include "platform/sqlite_encoding.h"

#include <string>
#include <vector>

#include "platform/sqlite_table.h"

namespace platform {
namespace {

// Rows looked at from each end of a table, rows in all, and characters of each text: enough to
// tell, little enough that opening a large file stays quick.
constexpr int kRowsAtEachEnd = 32;
constexpr int kRowsInAll = 4096;
constexpr int kTextChars = 256;

// Steps a statement, seeing every TEXT value in the engine's own bytes; the number of rows
// stepped.
int look_at(sqlite3* db, const std::string& sql, TextEvidence& evidence) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
    sqlite3_finalize(stmt);
    return 0;
  }
  int rows = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    ++rows;
    for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i)
      if (sqlite3_column_type(stmt, i) == SQLITE_TEXT) evidence.see(stored_text(stmt, i));
  }
  sqlite3_finalize(stmt);
  return rows;
}

// The start of each TEXT value of a row, and nothing of any other: typeof() reads a value's type
// alone, so a BLOB is never loaded.
std::string text_starts(const std::vector<std::string>& columns) {
  std::string list;
  for (const std::string& column : columns) {
    const std::string quoted = quote_identifier(column);
    if (!list.empty()) list += ", ";
    list += "CASE WHEN typeof(" + quoted + ") = 'text' THEN substr(" + quoted + ", 1, " +
            std::to_string(kTextChars) + ") END";
  }
  return list;
}

// Rows of a table from both of its ends: texts added last tell as much as the first ones.
int look_at_table(SqliteDB& db, const std::string& name, TextEvidence& evidence) {
  SqliteTable table;
  if (!table.open(db, name) || table.column_names().empty()) return 0;
  const std::string select =
      "SELECT " + text_starts(table.column_names()) + " FROM " + quote_identifier(name);
  const std::string per_end = " LIMIT " + std::to_string(kRowsAtEachEnd);
  const std::string& rowid = table.rowid_alias();
  // Without a row id to walk back from, the first rows alone.
  if (rowid.empty())
    return look_at(db.handle(), select + " LIMIT " + std::to_string(2 * kRowsAtEachEnd), evidence);
  return look_at(db.handle(), select + " ORDER BY " + rowid + per_end, evidence) +
         look_at(db.handle(), select + " ORDER BY " + rowid + " DESC" + per_end, evidence);
}

}  // namespace

std::string text_encoding_name(const SqliteDB& db) {
  const std::string utf16 = utf16_storage(db);
  return utf16.empty() ? text_encoding_name(db.text_encoding()) : utf16;
}

std::optional<TextEncoding> detect_text_encoding(SqliteDB& db) {
  sqlite3* handle = db.handle();
  if (!handle) return std::nullopt;
  if (!utf16_storage(db).empty()) return TextEncoding::kUtf8;
  TextEvidence evidence;
  look_at(handle, "SELECT type, name, tbl_name, sql FROM sqlite_master", evidence);
  // Stored tables only: a view may take long to compute, a virtual table (no root page) may
  // reach anywhere.
  std::vector<std::string> tables;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(handle,
                         "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT GLOB "
                         "'sqlite_*' AND sql NOT GLOB 'CREATE VIRTUAL*' ORDER BY rootpage",
                         -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) tables.emplace_back(stored_text(stmt, 0));
  }
  sqlite3_finalize(stmt);
  int rows = 0;
  for (const std::string& table : tables) {
    if (rows >= kRowsInAll) break;
    rows += look_at_table(db, table, evidence);
  }
  return evidence.verdict();
}

}  // namespace platform
