#include "platform/sqlite_encoding.h"

#include <string>
#include <vector>

#include "platform/text.h"

namespace platform {
namespace {

// Rows of each table looked at, and of all tables together: enough to tell, little enough
// that opening a large file stays quick.
constexpr int kRowsPerTable = 64;
constexpr int kRowsInAll = 4096;

// What the texts seen so far say.
struct Verdict {
  bool beyond_ascii = false;
  bool not_utf8 = false;

  void see(const unsigned char* text, int bytes) {
    if (!text || bytes <= 0) return;
    const std::string_view view(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
    if (is_ascii(view)) return;
    beyond_ascii = true;
    not_utf8 |= !is_valid_utf8(view);
  }
};

// Steps a statement prepared on the engine's own bytes, seeing every TEXT value; the number
// of rows stepped.
int look_at(sqlite3* db, const std::string& sql, Verdict& verdict) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
    sqlite3_finalize(stmt);
    return 0;
  }
  int rows = 0;
  while (!verdict.not_utf8 && sqlite3_step(stmt) == SQLITE_ROW) {
    ++rows;
    for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i)
      if (sqlite3_column_type(stmt, i) == SQLITE_TEXT)
        verdict.see(sqlite3_column_text(stmt, i), sqlite3_column_bytes(stmt, i));
  }
  sqlite3_finalize(stmt);
  return rows;
}

}  // namespace

TextEncoding detect_text_encoding(const SqliteDB& db) {
  sqlite3* handle = db.handle();
  if (!handle) return TextEncoding::kGbk;
  Verdict verdict;
  look_at(handle, "SELECT type, name, tbl_name, sql FROM sqlite_master", verdict);
  // Stored tables only: a view may take long to compute, a virtual table (no root page) may
  // reach anywhere.
  std::vector<std::string> tables;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(handle,
                         "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT GLOB "
                         "'sqlite_*' AND sql NOT GLOB 'CREATE VIRTUAL*' ORDER BY rootpage",
                         -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW)
      if (const unsigned char* name = sqlite3_column_text(stmt, 0))
        tables.emplace_back(reinterpret_cast<const char*>(name));
  }
  sqlite3_finalize(stmt);
  int rows = 0;
  for (const std::string& table : tables) {
    if (verdict.not_utf8 || rows >= kRowsInAll) break;
    rows += look_at(
        handle,
        "SELECT * FROM " + quote_identifier(table) + " LIMIT " + std::to_string(kRowsPerTable),
        verdict);
  }
  return verdict.beyond_ascii && !verdict.not_utf8 ? TextEncoding::kUtf8 : TextEncoding::kGbk;
}

}  // namespace platform
