#include "platform/sqlite_encoding.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sqlite_table.h"

namespace platform {
namespace {

// Rows looked at in each table and in all, the places of each table they come from (both ends
// and evenly between), and bytes of each text: enough to tell, little enough that opening a
// large file stays quick.
constexpr int kRowsATable = 64;
constexpr int kRowsInAll = 4096;
constexpr int kPlaces = 4;
constexpr size_t kTextBytes = 768;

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

// The start of each TEXT value of a table's rows through the engine's incremental blob I/O,
// which reads the first pages of a value only: an expression such as substr() would load the
// whole value first.
class TextStarts {
 public:
  TextStarts(sqlite3* db, std::string table, const std::vector<std::string>& columns)
      : db_(db), table_(std::move(table)), columns_(columns), blobs_(columns.size()) {}
  ~TextStarts() {
    for (sqlite3_blob* blob : blobs_) sqlite3_blob_close(blob);
  }
  TextStarts(const TextStarts&) = delete;
  TextStarts& operator=(const TextStarts&) = delete;

  // The start of the text in `column` of the row, cut where no UTF-8 character is split;
  // nullopt when it cannot be read.
  std::optional<std::string> read(size_t column, sqlite3_int64 rowid) {
    sqlite3_blob*& blob = blobs_[column];
    const bool open = blob
                          ? sqlite3_blob_reopen(blob, rowid) == SQLITE_OK
                          : sqlite3_blob_open(db_, "main", table_.c_str(), columns_[column].c_str(),
                                              rowid, 0, &blob) == SQLITE_OK;
    if (!open) {
      // A failed reopen leaves the handle unusable.
      sqlite3_blob_close(blob);
      blob = nullptr;
      return std::nullopt;
    }
    // One byte more tells whether the cut splits a character.
    std::string start(
        std::min<size_t>(kTextBytes + 1, static_cast<size_t>(sqlite3_blob_bytes(blob))), '\0');
    if (sqlite3_blob_read(blob, start.data(), static_cast<int>(start.size()), 0) != SQLITE_OK)
      return std::nullopt;
    start.resize(utf8_start(start, kTextBytes).size());
    return start;
  }

 private:
  sqlite3* db_;
  std::string table_;
  std::vector<std::string> columns_;
  std::vector<sqlite3_blob*> blobs_;
};

// The start of each TEXT value of a row, and nothing of any other: for a table without row ids,
// where blob I/O cannot reach. typeof() reads a value's type alone, so a BLOB is never loaded.
std::string text_starts(const std::vector<std::string>& columns) {
  std::string list;
  for (const std::string& column : columns) {
    const std::string quoted = quote_identifier(column);
    if (!list.empty()) list += ", ";
    list += "CASE WHEN typeof(" + quoted + ") = 'text' THEN substr(" + quoted + ", 1, " +
            std::to_string(kTextBytes / 3) + ") END";
  }
  return list;
}

// The first and the last row id of a table; nullopt for an empty table.
std::optional<std::pair<sqlite3_int64, sqlite3_int64>> rowid_range(sqlite3* db,
                                                                   const std::string& from,
                                                                   const std::string& rowid) {
  sqlite3_stmt* stmt = nullptr;
  std::optional<std::pair<sqlite3_int64, sqlite3_int64>> range;
  const std::string sql = "SELECT min(" + rowid + "), max(" + rowid + ") FROM " + from;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
    range.emplace(sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1));
  sqlite3_finalize(stmt);
  return range;
}

// Rows of a table from both of its ends and from between them, each row once: texts added last
// tell as much as the first ones, and a table's middle as much as its ends.
int look_at_table(SqliteDB& db, const std::string& name, TextEvidence& evidence) {
  SqliteTable table;
  // The SQL below goes to the engine as it stands: the names are the file's own bytes.
  if (!table.open_stored(db, name) || table.column_names().empty()) return 0;
  const std::vector<std::string>& columns = table.stored_column_names();
  const std::string from = quote_identifier(name);
  const std::string& rowid = table.rowid_alias();
  // Without a row id to reach rows by, the first rows alone.
  if (rowid.empty()) {
    return look_at(db.handle(),
                   "SELECT " + text_starts(columns) + " FROM " + from + " LIMIT " +
                       std::to_string(kRowsATable),
                   evidence);
  }
  const auto range = rowid_range(db.handle(), from, rowid);
  if (!range) return 0;
  std::string types;
  for (const std::string& column : columns) types += ", typeof(" + quote_identifier(column) + ")";
  const std::string select = "SELECT " + rowid + types + " FROM " + from + " WHERE " + rowid;
  const std::string per_place = " LIMIT " + std::to_string(kRowsATable / kPlaces);
  TextStarts starts(db.handle(), name, columns);
  std::set<sqlite3_int64> seen;
  const auto [first, last] = *range;
  for (int place = 0; place < kPlaces; ++place) {
    // The last place walks back from the end; the others forward from their point.
    const bool end = place == kPlaces - 1;
    const auto at = static_cast<sqlite3_int64>(first + static_cast<double>(last - first) * place /
                                                           (kPlaces - 1));
    const std::string sql =
        select + (end ? " <= ?1 ORDER BY " + rowid + " DESC" : " >= ?1 ORDER BY " + rowid) +
        per_place;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt);
      continue;
    }
    sqlite3_bind_int64(stmt, 1, end ? last : at);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      if (!seen.insert(sqlite3_column_int64(stmt, 0)).second) continue;
      for (size_t i = 0; i < columns.size(); ++i) {
        const auto* type =
            reinterpret_cast<const char*>(sqlite3_column_text(stmt, static_cast<int>(i) + 1));
        if (!type || std::string_view(type) != "text") continue;
        if (auto start = starts.read(i, sqlite3_column_int64(stmt, 0))) evidence.see(*start);
      }
    }
    sqlite3_finalize(stmt);
  }
  return static_cast<int>(seen.size());
}

// The tables whose rows the file stores: a view may take long to compute, a virtual table (no
// root page) may reach anywhere.
std::vector<std::string> stored_tables(sqlite3* db) {
  std::vector<std::string> tables;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT GLOB "
                         "'sqlite_*' AND sql NOT GLOB 'CREATE VIRTUAL*' ORDER BY rootpage",
                         -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) tables.emplace_back(stored_text(stmt, 0));
  }
  sqlite3_finalize(stmt);
  return tables;
}

// A text with a byte beyond ASCII, as GLOB matches it (bound as ?1).
constexpr std::string_view kBeyondAscii = "*[^\x01-\x7f]*";

// Keeps up to three texts beyond ASCII to show the user, each once: a short piece of each, from
// a little before its first byte beyond ASCII, cut where no character of the text's own
// encoding is split.
void keep_example(std::vector<std::string>& examples, std::string_view text) {
  constexpr size_t kBefore = 8, kBytes = 32;
  size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) < 0x80) ++first;
  if (examples.size() >= 3 || first == text.size()) return;
  const std::string_view start = text.substr(first > kBefore ? first - kBefore : 0);
  const std::string_view piece =
      is_valid_utf8(text) ? utf8_start(start, kBytes) : text_start(start, kBytes);
  if (std::find(examples.begin(), examples.end(), piece) == examples.end())
    examples.emplace_back(piece);
}

// Every TEXT value beyond ASCII of a table, the engine picking them: the start of each is seen
// until the evidence is clear. False when the table could not be searched to its end, or as far
// as the evidence needed: a statement was stopped or failed.
bool search_table(SqliteDB& db, const std::string& name, TextEvidence& evidence,
                  std::vector<std::string>& examples) {
  SqliteTable table;
  if (!table.open_stored(db, name)) return false;
  if (table.column_names().empty()) return true;
  const std::vector<std::string>& columns = table.stored_column_names();
  const std::string& rowid = table.rowid_alias();
  std::string picked, any;
  for (const std::string& column : columns) {
    const std::string quoted = quote_identifier(column);
    const std::string beyond = "(typeof(" + quoted + ") = 'text' AND " + quoted + " GLOB ?1)";
    // Without a row id to reach rows by, the start is cut by the engine.
    picked += ", " + (rowid.empty() ? "CASE WHEN " + beyond + " THEN substr(" + quoted + ", 1, " +
                                          std::to_string(kTextBytes / 3) + ") END"
                                    : beyond);
    any += (any.empty() ? "" : " OR ") + beyond;
  }
  const std::string sql = "SELECT " + (rowid.empty() ? std::string("NULL") : rowid) + picked +
                          " FROM " + quote_identifier(name) + " WHERE " + any;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return false;
  }
  sqlite3_bind_text(stmt, 1, kBeyondAscii.data(), static_cast<int>(kBeyondAscii.size()),
                    SQLITE_STATIC);
  TextStarts starts(db.handle(), name, columns);
  int rc = SQLITE_DONE;
  while (!evidence.decisive() && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (size_t i = 0; i < columns.size(); ++i) {
      const int at = static_cast<int>(i) + 1;
      std::optional<std::string> start;
      if (rowid.empty()) {
        if (sqlite3_column_type(stmt, at) == SQLITE_TEXT) start = stored_text(stmt, at);
      } else if (sqlite3_column_int(stmt, at)) {
        start = starts.read(i, sqlite3_column_int64(stmt, 0));
      }
      if (!start) continue;
      evidence.see(*start);
      keep_example(examples, *start);
    }
  }
  // The engine's error, if any, stays with the connection for the caller to tell.
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

// What evidence found, the names and CREATE texts included.
TextEncodingFound found(TextEvidence& evidence, sqlite3* db) {
  look_at(db, "SELECT type, name, tbl_name, sql FROM sqlite_master", evidence);
  return {evidence.verdict(), evidence.decisive()};
}

}  // namespace

std::string text_encoding_name(const SqliteDB& db) {
  const std::string utf16 = utf16_storage(db);
  return utf16.empty() ? text_encoding_name(db.text_encoding()) : utf16;
}

TextEncodingFound detect_text_encoding(SqliteDB& db) {
  sqlite3* handle = db.handle();
  if (!handle) return {};
  if (!utf16_storage(db).empty()) return {TextEncoding::kUtf8, true};
  TextEvidence evidence;
  int rows = 0;
  for (const std::string& table : stored_tables(handle)) {
    if (rows >= kRowsInAll) break;
    rows += look_at_table(db, table, evidence);
  }
  return found(evidence, handle);
}

std::optional<TextEncodingFound> search_text_encoding(SqliteDB& db) {
  sqlite3* handle = db.handle();
  if (!handle) return TextEncodingFound{};
  if (!utf16_storage(db).empty()) return TextEncodingFound{TextEncoding::kUtf8, true};
  TextEvidence evidence;
  std::vector<std::string> examples;
  for (const std::string& table : stored_tables(handle)) {
    if (evidence.decisive()) break;
    if (!search_table(db, table, evidence, examples)) return std::nullopt;
  }
  TextEncodingFound result = found(evidence, handle);
  result.examples = std::move(examples);
  return result;
}

}  // namespace platform
