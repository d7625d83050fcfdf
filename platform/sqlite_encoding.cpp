#include "platform/sqlite_encoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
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
// ASCII kept before a first byte beyond ASCII that stands past kTextBytes: how a character sits
// among its neighbours tells.
constexpr size_t kBefore = 64;
// The search weighs every text beyond ASCII while they are fewer than twice this; of more, an
// evenly spread sample of at least this many.
constexpr size_t kSearchTexts = 4096;
constexpr size_t kExamples = 3;

// The functions of the connection that give the piece of a text that is weighed, and that keep
// it for the search (below), and the type of the pointer by which a search hands the latter the
// place to keep it in.
constexpr const char* kWeighedPiece = "text_weighed_piece";
constexpr const char* kKeepPiece = "text_kept_for_weighing";
constexpr const char* kSpreadTexts = "dunlin_spread_texts";

// The place of the first byte beyond ASCII in `bytes`, or npos.
size_t first_beyond_ascii(std::string_view bytes) {
  size_t i = 0;
  // Eight bytes at a time: texts of ASCII are most of what a search reads.
  for (std::uint64_t word; i + sizeof word <= bytes.size(); i += sizeof word) {
    std::memcpy(&word, bytes.data() + i, sizeof word);
    if (word & 0x8080808080808080ULL) break;
  }
  for (; i < bytes.size(); ++i)
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return i;
  return std::string_view::npos;
}

// The part of a text that is weighed: its start, or the piece from a little before its first byte
// beyond ASCII where that stands further on; cut where no UTF-8 character is split.
std::string_view weighed_piece(std::string_view text, size_t beyond) {
  return utf8_start(text.substr(beyond < kTextBytes ? 0 : beyond - kBefore), kTextBytes);
}

// The bytes of a TEXT value as the file holds them, and where its first byte beyond ASCII stands;
// nullopt for any other value and for a text of ASCII.
std::optional<std::pair<std::string_view, size_t>> beyond_ascii(sqlite3_value* value) {
  if (sqlite3_value_type(value) != SQLITE_TEXT) return std::nullopt;
  const void* bytes = sqlite3_value_blob(value);
  const std::string_view text(static_cast<const char*>(bytes),
                              bytes ? static_cast<size_t>(sqlite3_value_bytes(value)) : 0);
  const size_t beyond = first_beyond_ascii(text);
  if (beyond == std::string_view::npos) return std::nullopt;
  return std::pair{text, beyond};
}

// text_weighed_piece(value): the weighed piece of a TEXT value beyond ASCII, as a BLOB of the
// bytes the file holds; NULL for any other value and for a text of ASCII.
void weighed_piece_function(sqlite3_context* context, int, sqlite3_value** argv) {
  if (const auto found = beyond_ascii(argv[0])) {
    const std::string_view piece = weighed_piece(found->first, found->second);
    sqlite3_result_blob(context, piece.data(), static_cast<int>(piece.size()), SQLITE_TRANSIENT);
  }
}

// What the texts beyond ASCII say, and up to kExamples of them that show it: taken from both
// sides where the texts lean both ways, so that a doubtful verdict shows what the doubt is.
class Weighing {
 public:
  void see(std::string_view text) {
    if (first_beyond_ascii(text) == std::string_view::npos) return;
    evidence_.see(text);
    std::vector<std::string>& side = leaning_[lean(text)];
    // The same text twice would show the user nothing more.
    if (side.size() < kExamples && std::find(side.begin(), side.end(), text) == side.end())
      side.emplace_back(text);
  }
  TextEncodingFound found() const {
    TextEncodingFound found{evidence_.verdict(), evidence_.decisive()};
    // The verdict's side first, then the other's, in turn.
    const size_t first = found.encoding == TextEncoding::kUtf8 ? 1 : 0;
    for (size_t i = 0; found.examples.size() < kExamples && i < kExamples; ++i)
      for (const size_t side : {first, 1 - first})
        if (i < leaning_[side].size() && found.examples.size() < kExamples)
          found.examples.push_back(leaning_[side][i]);
    return found;
  }

 private:
  // Which way a text leans alone: 1 for UTF-8. Asked only while examples are wanted.
  size_t lean(std::string_view text) const {
    if (leaning_[0].size() == kExamples && leaning_[1].size() == kExamples) return 0;
    return TextEvidence::vote(text) > 0 ? 1 : 0;
  }

  TextEvidence evidence_;
  std::array<std::vector<std::string>, 2> leaning_;  // GBK, UTF-8
};

// The texts beyond ASCII a search met, or an evenly spread sample of them once they are many:
// every one while they fit, then every second, fourth, ... one.
class SpreadTexts {
 public:
  // Counts one more text met; true when it is to be kept (keep).
  bool wanted() { return met_++ % stride_ == 0; }
  void keep(std::string_view text) {
    kept_.emplace_back(text);
    if (kept_.size() < 2 * kSearchTexts) return;
    for (size_t i = 1; i < kSearchTexts; ++i) kept_[i] = std::move(kept_[2 * i]);
    kept_.resize(kSearchTexts);
    stride_ *= 2;
  }
  const std::vector<std::string>& kept() const { return kept_; }

 private:
  size_t met_ = 0;
  size_t stride_ = 1;
  std::vector<std::string> kept_;
};

// text_kept_for_weighing(value, texts): hands the weighed piece of a TEXT value beyond ASCII to
// the search's SpreadTexts where it is wanted. Each value is looked at once, inside the engine's
// own read of the table: nothing is copied out for a text of ASCII, nor for a text the spread
// sample passes over. `texts` is a pointer bound by the search (sqlite3_bind_pointer), which no
// SQL text can make: called any other way, the function does nothing.
void keep_piece_function(sqlite3_context*, int, sqlite3_value** argv) {
  auto* texts = static_cast<SpreadTexts*>(sqlite3_value_pointer(argv[1], kSpreadTexts));
  if (!texts) return;
  const auto found = beyond_ascii(argv[0]);
  if (found && texts->wanted()) texts->keep(weighed_piece(found->first, found->second));
}

// Registers both functions on the connection; no schema can call them. Registered again, they
// stay as they were.
void install_functions(sqlite3* db) {
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
  sqlite3_create_function_v2(db, kWeighedPiece, 1, kFlags | SQLITE_DETERMINISTIC, nullptr,
                             weighed_piece_function, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, kKeepPiece, 2, kFlags, nullptr, keep_piece_function, nullptr,
                             nullptr, nullptr);
}

// How a table's values are read for their texts: one expression a column, in the stored
// column order. text_weighed_piece gives the weighed piece; where blob I/O reaches the column,
// the sample asks the value's type only and reads the text's start itself (an expression loads
// the whole value first).
struct TextColumns {
  std::vector<std::string> expressions;
  std::vector<bool> by_blob;
};

// Blob I/O of the engine dunlin links counts a table's stored values, which a VIRTUAL generated
// column is not: every column from the first such one on is read one place off.
size_t first_virtual_column(SqliteDB& db, const std::string& name) {
  sqlite3_stmt* stmt =
      prepare_stored(db, "SELECT hidden FROM pragma_table_xinfo(?1, 'main')", {FileText{name}});
  size_t column = 0;
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) != 2) ++column;
  sqlite3_finalize(stmt);
  return column;
}

// Each column not read by blob I/O goes to `function`, with `more` as its further arguments.
TextColumns text_columns(SqliteDB& db, const SqliteTable& table, const std::string& function,
                         const std::string& more, bool blobs) {
  TextColumns columns;
  const size_t blob_columns =
      blobs && table.rows_addressable() ? first_virtual_column(db, table.stored_name()) : 0;
  for (const std::string& column : table.stored_column_names()) {
    const std::string quoted = quote_identifier(column);
    const bool by_blob = columns.expressions.size() < blob_columns;
    columns.by_blob.push_back(by_blob);
    columns.expressions.push_back(by_blob ? "typeof(" + quoted + ") = 'text'"
                                          : function + "(" + quoted + more + ")");
  }
  return columns;
}

std::string joined(const std::vector<std::string>& items, size_t from, size_t to) {
  std::string list;
  for (size_t i = from; i < to; ++i) list += (i > from ? ", " : "") + items[i];
  return list;
}

// Sees the value of column `at` where it holds a weighed piece.
void see_piece(sqlite3_stmt* stmt, int at, Weighing& weighing) {
  if (sqlite3_column_type(stmt, at) != SQLITE_BLOB) return;
  const void* bytes = sqlite3_column_blob(stmt, at);
  weighing.see(
      {static_cast<const char*>(bytes), static_cast<size_t>(sqlite3_column_bytes(stmt, at))});
}

// The start of each TEXT value of a table's rows through the engine's incremental blob I/O,
// which reads the first pages of a value only.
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

// min() or max() of a table's row ids; nullopt for an empty table. Asked alone, each is one
// step through the row-id index: asked together, the engine reads every row.
std::optional<sqlite3_int64> rowid_end(sqlite3* db, const std::string& from,
                                       const std::string& rowid, const char* end) {
  sqlite3_stmt* stmt = nullptr;
  std::optional<sqlite3_int64> found;
  const std::string sql = std::string("SELECT ") + end + "(" + rowid + ") FROM " + from;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
    found = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return found;
}

// Rows of a table from both of its ends and from between them, each row once: texts added last
// tell as much as the first ones, and a table's middle as much as its ends. The number of rows
// looked at.
int look_at_table(SqliteDB& db, const std::string& name, Weighing& weighing) {
  SqliteTable table;
  // The SQL below goes to the engine as it stands: the names are the file's own bytes.
  if (!table.open_stored(db, name, true) || table.column_names().empty()) return 0;
  const TextColumns columns = text_columns(db, table, kWeighedPiece, "", true);
  const size_t count = columns.expressions.size();
  const std::string from = "main." + quote_identifier(name);
  const std::string& rowid = table.rowid_alias();
  const auto first = rowid.empty() ? std::nullopt : rowid_end(db.handle(), from, rowid, "min");
  const auto last = first ? rowid_end(db.handle(), from, rowid, "max") : std::nullopt;
  const sqlite3_int64 low = first.value_or(0), high = last.value_or(0);
  // The row id first, where there is one; without it to reach rows by, the first rows alone.
  const int shift = rowid.empty() ? 0 : 1;
  const std::string select = "SELECT " + (rowid.empty() ? std::string() : rowid + ", ") +
                             joined(columns.expressions, 0, count) + " FROM " + from;
  std::vector<std::pair<std::string, sqlite3_int64>> places;  // each statement and its ?1
  if (rowid.empty()) places.emplace_back(select + " LIMIT " + std::to_string(kRowsATable), 0);
  for (int place = 0; last && place < kPlaces; ++place) {
    // The last place walks back from the end; the others forward from their point.
    const bool end = place == kPlaces - 1;
    const auto at =
        static_cast<sqlite3_int64>(low + static_cast<double>(high - low) * place / (kPlaces - 1));
    places.emplace_back(
        select + " WHERE " + rowid +
            (end ? " <= ?1 ORDER BY " + rowid + " DESC" : " >= ?1 ORDER BY " + rowid) + " LIMIT " +
            std::to_string(kRowsATable / kPlaces),
        end ? high : at);
  }
  TextStarts starts(db.handle(), name, table.stored_column_names());
  std::set<sqlite3_int64> seen;
  int rows = 0;
  for (const auto& [sql, at] : places) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt);
      continue;
    }
    sqlite3_bind_int64(stmt, 1, at);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const sqlite3_int64 id = shift ? sqlite3_column_int64(stmt, 0) : 0;
      if (shift && !seen.insert(id).second) continue;
      ++rows;
      for (size_t i = 0; i < count; ++i) {
        const int column = static_cast<int>(i) + shift;
        if (!columns.by_blob[i]) {
          see_piece(stmt, column, weighing);
        } else if (sqlite3_column_int(stmt, column)) {
          if (auto start = starts.read(i, id)) weighing.see(*start);
        }
      }
    }
    sqlite3_finalize(stmt);
  }
  return rows;
}

// The tables whose rows the file stores: a view may take long to compute, a virtual table (no
// root page) may reach anywhere. nullopt when the schema cannot be read.
std::optional<std::vector<std::string>> stored_tables(sqlite3* db) {
  std::vector<std::string> tables;
  sqlite3_stmt* stmt = nullptr;
  int rc =
      sqlite3_prepare_v2(db,
                         "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                         "GLOB 'sqlite_*' AND sql NOT GLOB 'CREATE VIRTUAL*' ORDER BY rootpage",
                         -1, &stmt, nullptr);
  if (rc == SQLITE_OK)
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) tables.emplace_back(stored_text(stmt, 0));
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return std::nullopt;
  return tables;
}

// Every TEXT value beyond ASCII of a table: the engine reads each value once, handing the piece
// weighed of each to `texts` (text_kept_for_weighing). A table with more
// columns than a result may hold is read in parts. False when it could not be read to its end:
// the engine's error says why.
bool search_table(SqliteDB& db, const std::string& name, SpreadTexts& texts) {
  SqliteTable table;
  if (!table.open_stored(db, name, true)) return false;
  TextColumns columns = text_columns(db, table, kKeepPiece, ", ?1", false);
  for (std::string& expression : columns.expressions) expression = "count(" + expression + ")";
  const size_t count = columns.expressions.size();
  const auto per_statement =
      static_cast<size_t>(std::max(1, sqlite3_limit(db.handle(), SQLITE_LIMIT_COLUMN, -1)));
  for (size_t from = 0; from < count; from += per_statement) {
    const size_t to = std::min(count, from + per_statement);
    const std::string sql =
        "SELECT " + joined(columns.expressions, from, to) + " FROM main." + quote_identifier(name);
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_bind_pointer(stmt, 1, &texts, kSpreadTexts, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    // The engine's error stays with the connection for the caller to tell.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW) return false;
  }
  return true;
}

// The names and quoted texts of the schema's SQL, and its comments, each as one text.
void schema_words(std::string_view sql, std::set<std::string>& words) {
  const auto word_byte = [](char c) {
    return static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c)) ||
           c == '_' || c == '$';
  };
  for (size_t i = 0; i < sql.size();) {
    std::string word;
    const char c = sql[i];
    const char close = c == '[' ? ']' : (c == '\'' || c == '"' || c == '`') ? c : '\0';
    if (close) {
      size_t j = i + 1;
      for (; j < sql.size(); ++j) {
        if (sql[j] != close) {
          word += sql[j];
        } else if (close != ']' && j + 1 < sql.size() && sql[j + 1] == close) {
          word += sql[j++];
        } else {
          break;
        }
      }
      i = j + 1;
    } else if (sql.substr(i, 2) == "--" || sql.substr(i, 2) == "/*") {
      const size_t end = sql.find(sql[i] == '-' ? "\n" : "*/", i + 2);
      word =
          sql.substr(i + 2, end == std::string_view::npos ? std::string_view::npos : end - i - 2);
      i = end == std::string_view::npos ? sql.size() : end + 1;
    } else if (word_byte(c)) {
      size_t j = i;
      while (j < sql.size() && word_byte(sql[j])) ++j;
      word = sql.substr(i, j - i);
      i = j;
    } else {
      ++i;
    }
    if (first_beyond_ascii(word) != std::string_view::npos) words.insert(std::move(word));
  }
}

// What the texts seen tell, with the schema's: its names, quoted texts and comments, each
// distinct one once, as each row's text counts once, however often the schema repeats a name.
TextEncodingFound found(Weighing& weighing, sqlite3* db) {
  std::set<std::string> words;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, tbl_name, sql FROM sqlite_master", -1, &stmt, nullptr) ==
      SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int i = 0; i < 2; ++i) words.emplace(stored_text(stmt, i));
      if (sqlite3_column_type(stmt, 2) == SQLITE_TEXT) schema_words(stored_text(stmt, 2), words);
    }
  }
  sqlite3_finalize(stmt);
  for (const std::string& word : words) weighing.see(word);
  return weighing.found();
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
  install_functions(handle);
  Weighing weighing;
  int rows = 0;
  for (const std::string& table : stored_tables(handle).value_or(std::vector<std::string>{})) {
    if (rows >= kRowsInAll) break;
    rows += look_at_table(db, table, weighing);
  }
  return found(weighing, handle);
}

std::optional<TextEncodingFound> search_text_encoding(SqliteDB& db) {
  sqlite3* handle = db.handle();
  if (!handle) return TextEncodingFound{};
  if (!utf16_storage(db).empty()) return TextEncodingFound{TextEncoding::kUtf8, true};
  install_functions(handle);
  const auto tables = stored_tables(handle);
  if (!tables) return std::nullopt;
  SpreadTexts texts;
  std::vector<std::pair<std::string, std::string>> left_out;
  for (const std::string& table : *tables) {
    if (search_table(db, table, texts)) continue;
    // A stop ends the whole search; a table the engine cannot read is left out.
    if (was_interrupted(db)) return std::nullopt;
    left_out.emplace_back(table, sqlite3_errmsg(handle));
  }
  Weighing weighing;
  for (const std::string& text : texts.kept()) weighing.see(text);
  TextEncodingFound result = found(weighing, handle);
  // A stop while the schema was read leaves its texts half weighed.
  if (was_interrupted(db)) return std::nullopt;
  result.left_out = std::move(left_out);
  return result;
}

}  // namespace platform
