// A table or view of an SQLite file opened for browsing and editing (SqliteTable), and the
// field records that tables are created from (SqliteFieldInfo).
//
// Rows are addressed by their row id, read together with the row and bound as an integer,
// never by their position; names are quoted as identifiers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sqlite.h"

namespace platform {

// One field of a table to create: a name, a type code and a length for texts.
struct SqliteFieldInfo {
  std::string name;
  int type = 0;
  int length = 0;
};

// The type word of a type code: 1-4 and 7 INTEGER, 5-6 NUMERIC, 8, 10 and 12 TEXT (TEXT(n)
// with a length), 11 BLOB, -1 INTEGER PRIMARY KEY, 0 none, anything else NONE.
std::string field_type_word(int type, int length);

// CREATE TABLE with one definition per field that has a name.
bool create_table(SqliteDB& db, std::string_view name, const std::vector<SqliteFieldInfo>& fields);
bool drop_table(SqliteDB& db, std::string_view name);

// The first rows of a table or view, as texts (NULL reads as the empty text).
struct TableRows {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  // The row id of each row; empty when the rows cannot be addressed.
  std::vector<std::int64_t> rowids;
  // The read was stopped part-way (SqliteStoppable): the rows are those read until then.
  bool stopped = false;
  // The cells (row, column) that hold a BLOB; their texts are its bytes.
  std::vector<std::pair<size_t, size_t>> blob_cells;
  // The cells of a text the program's text cannot carry whole (SqliteDB::program_text): they
  // show unreadable_mark() in place of what it cannot.
  std::vector<std::pair<size_t, size_t>> marked_cells;
  // A text longer than the read's limit: its cell holds only its start.
  struct CutText {
    size_t row;
    size_t column;
    size_t bytes;  // the whole text's length in the file (SqliteDB::stored_size)
  };
  std::vector<CutText> cut_texts;
};

// Why the rows of an open table or view cannot be written.
enum class ReadOnly {
  kNo,
  kView,
  kWithoutRowid,    // a table WITHOUT ROWID
  kRowidShadowed,   // columns named rowid, _rowid_ and oid hide all three aliases
  kTooManyColumns,  // the row id and every column together exceed the engine's column limit
};

class SqliteTable {
 public:
  // Opens a table or view of the connection: its columns and the row-id alias its rows are
  // addressed by. False (and closed) when the object cannot be read. Its rows are counted
  // apart (count_rows), since counting a view can take long.
  bool open(SqliteDB& db, std::string_view name);
  // The same for a name given in the file's own bytes (SqliteDB::stored_table_names), which
  // reaches an object whose name the program's text cannot carry whole.
  // `in_file` reads the file's own object ("main"), never a temporary one of the connection
  // that bears the same name.
  bool open_stored(SqliteDB& db, std::string_view stored_name, bool in_file = false);
  void close();
  bool is_open() const { return db_ != nullptr; }

  const std::string& table_name() const { return name_; }
  // The names in the file's own bytes, which every statement of the object names them by.
  const std::string& stored_name() const { return stored_name_; }
  bool is_view() const { return view_; }
  const std::vector<std::string>& column_names() const { return columns_; }
  const std::vector<std::string>& stored_column_names() const { return stored_columns_; }
  int column_count() const { return static_cast<int>(columns_.size()); }
  // Counts the rows for row_count(). False when the count fails or is stopped (SqliteStoppable).
  // The engine counts a table's rows in one go, from its b-tree; a view's rows are made one by
  // one as they are counted.
  bool count_rows();
  // The number of rows of the last count; for a view's count that failed or was stopped, the
  // rows counted until then. nullopt before a count and when a table's count did not end.
  std::optional<std::int64_t> row_count() const { return row_count_; }
  // "rowid", "_rowid_" or "oid", the first that no column shadows; empty when its rows cannot
  // be written, read_only() telling why.
  const std::string& rowid_alias() const { return rowid_alias_; }
  bool rows_addressable() const { return !rowid_alias_.empty(); }
  ReadOnly read_only() const { return read_only_; }

  // The first `limit` rows, in row-id order when the rows are addressable. Only those rows
  // are read, and of a text longer than `text_limit` bytes only its start (whole
  // characters). nullopt on an engine error; a read stopped part-way gives the rows read so
  // far.
  std::optional<TableRows> read_first_rows(int limit, size_t text_limit = SIZE_MAX) const;

  // Writes one column (0-based) of the row with that row id. Returns the row's row id
  // afterwards (it changes when the row-id column itself is written), or nullopt when the
  // write failed or no such row exists.
  std::optional<std::int64_t> update_field(std::int64_t rowid, int column, const SqlValue& value);
  // One column (0-based) of the row with that row id as the file holds it: a text's bytes in
  // the file's encoding (SqliteDB::program_text reads them), a blob's bytes, a number in its
  // text form (a REAL with every digit it needs, real_text), the empty text for NULL. nullopt
  // when no such row exists or the read fails.
  std::optional<std::string> read_field(std::int64_t rowid, int column) const;
  // Deletes the row with that row id; true only when that one row was deleted.
  bool delete_row(std::int64_t rowid);

 private:
  SqliteDB* db_ = nullptr;
  std::string name_, stored_name_;
  bool view_ = false;
  std::vector<std::string> columns_, stored_columns_;
  std::optional<std::int64_t> row_count_;
  std::string rowid_alias_;
  ReadOnly read_only_ = ReadOnly::kNo;
};

}  // namespace platform
