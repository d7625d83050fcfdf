#include "platform/sqlite_table.h"

#include "platform/text.h"

namespace platform {
namespace {

// Finalizes a statement on every path.
struct Statement {
  sqlite3_stmt* stmt;
  ~Statement() { sqlite3_finalize(stmt); }
  explicit operator bool() const { return stmt != nullptr; }
};

// A value as the records show it. The engine's own text form of a REAL keeps only 15 digits,
// which reads back as another number.
std::string cell_text(const SqliteDB& db, sqlite3_stmt* stmt, int i) {
  if (sqlite3_column_type(stmt, i) == SQLITE_FLOAT)
    return real_text(sqlite3_column_double(stmt, i));
  return column_text(db, stmt, i);
}

}  // namespace

std::string field_type_word(int type, int length) {
  switch (type) {
    case 0:
      return {};
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
      return "INTEGER";
    case 5:
    case 6:
      return "NUMERIC";
    case 8:
    case 10:
    case 12:
      return length > 0 ? "TEXT(" + std::to_string(length) + ")" : "TEXT";
    case 11:
      return "BLOB";
    case -1:
      return "INTEGER PRIMARY KEY";
    default:
      return "NONE";
  }
}

bool create_table(SqliteDB& db, std::string_view name, const std::vector<SqliteFieldInfo>& fields) {
  if (name.empty() || !db.is_open()) return false;
  std::string definitions;
  for (const SqliteFieldInfo& field : fields) {
    if (field.name.empty()) continue;
    if (!definitions.empty()) definitions += ", ";
    definitions += quote_identifier(field.name);
    std::string word = field_type_word(field.type, field.length);
    if (!word.empty()) definitions += " " + word;
  }
  return db.execute("CREATE TABLE " + quote_identifier(name) + " (" + definitions + ")");
}

bool drop_table(SqliteDB& db, std::string_view name) {
  if (name.empty() || !db.is_open()) return false;
  return db.execute("DROP TABLE " + quote_identifier(name));
}

bool SqliteTable::open(SqliteDB& db, std::string_view name) {
  if (!open_stored(db, db.written_text(name))) return false;
  name_ = name;
  return true;
}

bool SqliteTable::open_stored(SqliteDB& db, std::string_view stored_name, bool in_file) {
  close();
  if (stored_name.empty() || !db.is_open()) return false;
  const std::string quoted = (in_file ? "main." : "") + quote_identifier(stored_name);

  // An unqualified name means the temporary object first, as the engine resolves it.
  const std::string in_main =
      "SELECT type FROM sqlite_master WHERE name = ?1 AND type IN ('table','view')";
  Statement kind{
      prepare_stored(db,
                     in_file ? in_main
                             : "SELECT type FROM sqlite_temp_master WHERE name = ?1 AND type IN "
                               "('table','view') UNION ALL " +
                                   in_main,
                     {FileText{std::string(stored_name)}})};
  if (!kind || sqlite3_step(kind.stmt) != SQLITE_ROW) return false;
  const bool view = column_text(db, kind.stmt, 0) == "view";
  // Finished now: finalizing it later would clear the error of a statement below.
  sqlite3_finalize(kind.stmt);
  kind.stmt = nullptr;

  Statement head{prepare_stored(db, "SELECT * FROM " + quoted + " LIMIT 0", {})};
  if (!head) return false;
  std::vector<std::string> columns, stored_columns;
  for (int i = 0, n = sqlite3_column_count(head.stmt); i < n; ++i) {
    columns.push_back(column_name(db, head.stmt, i));
    const char* stored = sqlite3_column_name(head.stmt, i);
    stored_columns.emplace_back(stored ? stored : "");
  }

  // A view has no row ids of its own, and a column of the same name hides an alias.
  std::string alias;
  ReadOnly read_only = view ? ReadOnly::kView : ReadOnly::kRowidShadowed;
  if (!view &&
      static_cast<int>(columns.size()) >= sqlite3_limit(db.handle(), SQLITE_LIMIT_COLUMN, -1)) {
    // The row id cannot be read alongside every column.
    read_only = ReadOnly::kTooManyColumns;
  } else if (!view) {
    for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
      bool shadowed = false;
      for (const std::string& column : columns) shadowed |= equals_ignore_case(column, candidate);
      if (shadowed) continue;
      // A table WITHOUT ROWID rejects every alias.
      Statement probe{prepare_stored(
          db, std::string("SELECT ") + candidate + " FROM " + quoted + " LIMIT 0", {})};
      if (probe) alias = candidate;
      read_only = probe ? ReadOnly::kNo : ReadOnly::kWithoutRowid;
      break;
    }
  }

  db_ = &db;
  name_ = db.program_text(stored_name);
  stored_name_ = stored_name;
  view_ = view;
  columns_ = std::move(columns);
  stored_columns_ = std::move(stored_columns);
  rowid_alias_ = std::move(alias);
  read_only_ = read_only;
  return true;
}

bool SqliteTable::count_rows() {
  row_count_.reset();
  if (!db_) return false;
  if (!view_) {
    // Without making a row; a single step of the engine, which only an interrupt from another
    // thread can stop.
    Statement stmt{
        prepare_stored(*db_, "SELECT count(*) FROM " + quote_identifier(stored_name_), {})};
    if (!stmt || db_->step_aside(stmt.stmt) != SQLITE_ROW) return false;
    row_count_ = sqlite3_column_int64(stmt.stmt, 0);
    return true;
  }
  // Row by row, so a count stopped part-way still tells how far it got.
  Statement stmt{prepare_stored(*db_, "SELECT 1 FROM " + quote_identifier(stored_name_), {})};
  if (!stmt) return false;
  row_count_ = 0;
  int rc;
  while ((rc = sqlite3_step(stmt.stmt)) == SQLITE_ROW) ++*row_count_;
  return rc == SQLITE_DONE;
}

void SqliteTable::close() {
  db_ = nullptr;
  name_.clear();
  stored_name_.clear();
  view_ = false;
  columns_.clear();
  stored_columns_.clear();
  row_count_.reset();
  rowid_alias_.clear();
  read_only_ = ReadOnly::kNo;
}

std::optional<TableRows> SqliteTable::read_first_rows(int limit, size_t text_limit) const {
  if (!db_) return std::nullopt;
  const std::string quoted = quote_identifier(stored_name_);
  const bool addressed = rows_addressable();
  // Ordering by the row id lets the engine walk the table's own b-tree: no sort, and it
  // stops after `limit` rows.
  std::string sql = addressed ? "SELECT " + rowid_alias_ + ", * FROM " + quoted + " ORDER BY " +
                                    rowid_alias_ + " LIMIT ?1"
                              : "SELECT * FROM " + quoted + " LIMIT ?1";
  Statement stmt{prepare_stored(*db_, sql, {std::int64_t{limit}})};
  if (!stmt) return std::nullopt;
  TableRows result;
  // Texts stay in the file's bytes until every row has been seen: they may settle the encoding,
  // and with it where a text is cut.
  std::vector<std::pair<size_t, size_t>> texts;
  const int first = addressed ? 1 : 0;
  const int n = sqlite3_column_count(stmt.stmt);
  for (int i = first; i < n; ++i) result.columns.push_back(column_name(*db_, stmt.stmt, i));
  // Asked once, not for every cut text: the engine would run a statement each time.
  const bool utf16 = !utf16_storage(*db_).empty();
  int rc;
  while ((rc = sqlite3_step(stmt.stmt)) == SQLITE_ROW) {
    if (addressed) result.rowids.push_back(sqlite3_column_int64(stmt.stmt, 0));
    std::vector<std::string> row;
    row.reserve(static_cast<size_t>(n - first));
    for (int i = first; i < n; ++i) {
      const size_t column = static_cast<size_t>(i - first);
      const int type = sqlite3_column_type(stmt.stmt, i);
      if (type == SQLITE_BLOB) result.blob_cells.emplace_back(result.rows.size(), column);
      if (type == SQLITE_TEXT) {
        // Only the start of a long text is copied, with one byte more that tells whether the
        // cut splits a UTF-8 character; the engine's buffer goes with the next row.
        const std::string_view text = stored_text(stmt.stmt, i);
        const std::string_view start =
            text.substr(0, text_limit < text.size() ? text_limit + 1 : text.size());
        db_->saw_file_text(utf8_start(start, text_limit));
        texts.emplace_back(result.rows.size(), column);
        row.emplace_back(start);
        if (text.size() > text_limit)
          result.cut_texts.push_back(
              {result.rows.size(), column, platform::stored_size(text, utf16)});
      } else {
        row.push_back(cell_text(*db_, stmt.stmt, i));
      }
    }
    result.rows.push_back(std::move(row));
  }
  result.stopped = rc == SQLITE_INTERRUPT;
  if (rc != SQLITE_DONE && !result.stopped) return std::nullopt;
  db_->settle_text_encoding();
  for (const auto& [r, c] : texts) {
    bool whole;
    result.rows[r][c] = db_->program_start(result.rows[r][c], text_limit, &whole);
    if (!whole) result.marked_cells.emplace_back(r, c);
  }
  return result;
}

std::optional<std::int64_t> SqliteTable::update_field(std::int64_t rowid, int column,
                                                      const SqlValue& value) {
  if (!db_ || !rows_addressable() || column < 0 || column >= column_count()) return std::nullopt;
  std::string sql = "UPDATE " + quote_identifier(stored_name_) + " SET " +
                    quote_identifier(stored_columns_[static_cast<size_t>(column)]) +
                    " = ?1 WHERE " + rowid_alias_ + " = ?2 RETURNING " + rowid_alias_;
  Statement stmt{prepare_stored(*db_, sql, {value, rowid})};
  if (!stmt) return std::nullopt;
  if (sqlite3_step(stmt.stmt) != SQLITE_ROW) return std::nullopt;
  std::int64_t now = sqlite3_column_int64(stmt.stmt, 0);
  // The statement completes only when stepped to its end; a constraint may fail there.
  if (sqlite3_step(stmt.stmt) != SQLITE_DONE) return std::nullopt;
  return now;
}

std::optional<std::string> SqliteTable::read_field(std::int64_t rowid, int column) const {
  if (!db_ || !rows_addressable() || column < 0 || column >= column_count()) return std::nullopt;
  std::string sql = "SELECT " + quote_identifier(stored_columns_[static_cast<size_t>(column)]) +
                    " FROM " + quote_identifier(stored_name_) + " WHERE " + rowid_alias_ + " = ?1";
  Statement stmt{prepare_stored(*db_, sql, {rowid})};
  if (!stmt || sqlite3_step(stmt.stmt) != SQLITE_ROW) return std::nullopt;
  switch (sqlite3_column_type(stmt.stmt, 0)) {
    case SQLITE_FLOAT:
      return real_text(sqlite3_column_double(stmt.stmt, 0));
    case SQLITE_BLOB: {
      const void* bytes = sqlite3_column_blob(stmt.stmt, 0);
      return std::string(static_cast<const char*>(bytes ? bytes : ""),
                         static_cast<size_t>(sqlite3_column_bytes(stmt.stmt, 0)));
    }
    case SQLITE_TEXT: {
      const std::string_view text = stored_text(stmt.stmt, 0);
      db_->saw_file_text(text);
      db_->settle_text_encoding();
      return std::string(text);
    }
    default:
      return column_text(*db_, stmt.stmt, 0);  // an integer's text form, or NULL's empty text
  }
}

bool SqliteTable::delete_row(std::int64_t rowid) {
  if (!db_ || !rows_addressable()) return false;
  Statement stmt{prepare_stored(
      *db_, "DELETE FROM " + quote_identifier(stored_name_) + " WHERE " + rowid_alias_ + " = ?1",
      {rowid})};
  return stmt && sqlite3_step(stmt.stmt) == SQLITE_DONE && db_->changes() == 1;
}

}  // namespace platform
