#include "platform/sqlite.h"

#include "platform/sqlite_attach.h"
#include "platform/text.h"

namespace platform {
namespace {

// Prepares the first statement of an SQL text as the file holds it (SqliteDB::written_text).
// The statements the user's SQL may hold (execute_each, prepare_bound and prepare_stored) go
// through here, so that an ATTACH names its file alike whichever way it runs: where the text
// reaches the engine in GBK, the file name goes in UTF-8.
int prepare_written(const SqliteDB& db, std::string_view sql, sqlite3_stmt** stmt,
                    const char** tail) {
  return prepare_statement(db.handle(), db.text_encoding() == TextEncoding::kGbk, sql, stmt, tail);
}

// The file as an address the engine opens: its mode says whether this file may be created,
// while the connection's own flags let the user's ATTACH create the files it names.
std::string file_address(const std::string& path, bool create) {
  std::string address = path.starts_with('/') ? "file://" : "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#')
      address += percent_byte(static_cast<unsigned char>(c));
    else
      address += c;
  }
  return address + (create ? "?mode=rwc" : "?mode=rw");
}

}  // namespace

SqliteDB::~SqliteDB() {
  close();
}

bool SqliteDB::open(const std::string& path, bool create) {
  close();
  open_error_.clear();
  // Serialized: a step aside runs on a worker while this thread may still call the connection.
  constexpr int kFlags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file_address(path, create).c_str(), &db, kFlags, nullptr);
  // Reading the schema below may already meet another program's lock.
  if (rc == SQLITE_OK) apply_lock_wait(db);
  if (rc == SQLITE_OK) {
    // Opening is lazy; reading the schema tells a database from any other file.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    open_error_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return false;
  }
  db_ = db;
  return true;
}

bool SqliteDB::in_transaction() const {
  return db_ && sqlite3_get_autocommit(db_) == 0;
}

void SqliteDB::close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  set_text_encoding(TextEncoding::kGbk);
}

void SqliteDB::set_text_encoding(TextEncoding encoding, bool clear) {
  encoding_.set(encoding, clear);
}

bool SqliteDB::execute(std::string_view sql) {
  return execute_stored(written_text(sql));
}

bool SqliteDB::execute_stored(const std::string& sql) {
  return db_ && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

namespace {

// The text of the statement at the start of `rest` when the engine cannot say where it ends:
// up to the first semicolon that completes a statement, else all of it.
std::string_view statement_at(std::string_view rest) {
  const size_t start = rest.find_first_not_of("; \t\r\n");
  rest.remove_prefix(start == std::string_view::npos ? rest.size() : start);
  for (size_t end = rest.find(';'); end != std::string_view::npos; end = rest.find(';', end + 1)) {
    const std::string prefix(rest.substr(0, end + 1));
    if (sqlite3_complete(prefix.c_str())) return rest.substr(0, end);
  }
  return rest;
}

}  // namespace

StatementsRun SqliteDB::execute_each(std::string_view sql) {
  StatementsRun run;
  if (!db_) {
    run.failed = true;
    return run;
  }
  // The engine reads the file's text; the failing statement goes back in the program's.
  const std::string text = written_text(sql);
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  while (at < end) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int prepared = prepare_written(*this, {at, static_cast<size_t>(end - at)}, &stmt, &tail);
    if (prepared != SQLITE_OK) {
      sqlite3_finalize(stmt);
      run.failed = true;
      run.failed_text = trim_text(program_text(statement_at({at, static_cast<size_t>(end - at)})));
      return run;
    }
    if (!stmt) {  // an empty statement, blanks or comments
      if (tail <= at) break;
      at = tail;
      continue;
    }
    const bool open_before = in_transaction();
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
      std::string_view failed(at, static_cast<size_t>(tail - at));
      if (!failed.empty() && failed.back() == ';') failed.remove_suffix(1);
      run.failed = true;
      run.failed_text = trim_text(program_text(failed));
      run.rolled_back = open_before && !in_transaction();
      sqlite3_finalize(stmt);
      return run;
    }
    sqlite3_finalize(stmt);
    ++run.done;
    if (!in_transaction()) run.committed = run.done;
    at = tail;
  }
  return run;
}

bool SqliteDB::reads_only(std::string_view sql) const {
  if (!db_) return false;
  const std::string text = file_text(sql);
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  while (at < end) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const bool prepared =
        prepare_written(*this, {at, static_cast<size_t>(end - at)}, &stmt, &tail) == SQLITE_OK;
    const bool reads = prepared && (!stmt || sqlite3_stmt_readonly(stmt));
    sqlite3_finalize(stmt);
    if (!reads) return false;
    if (tail <= at) break;
    at = tail;
  }
  return true;
}

size_t SqliteDB::stored_size(std::string_view text) const {
  return platform::stored_size(text, !utf16_storage(*this).empty());
}

SqliteSavepoint::SqliteSavepoint(SqliteDB& db) : db_(db) {
  open_ = db_.execute("SAVEPOINT platform_savepoint");
}

SqliteSavepoint::~SqliteSavepoint() {
  rollback();
}

bool SqliteSavepoint::release() {
  if (!open_ || db_.stopped()) return false;
  open_ = !db_.execute("RELEASE platform_savepoint");
  return !open_;
}

void SqliteSavepoint::rollback() {
  if (!open_) return;
  open_ = false;
  // ROLLBACK TO keeps the savepoint on the stack; RELEASE then removes it.
  db_.execute("ROLLBACK TO platform_savepoint");
  db_.execute("RELEASE platform_savepoint");
}

namespace {

sqlite3_stmt* prepare_with(SqliteDB& db, std::string_view sql, bool stored,
                           const std::vector<SqlValue>& params) {
  if (!db.handle()) return nullptr;
  const std::string text = stored ? std::string(sql) : db.written_text(sql);
  sqlite3_stmt* stmt = nullptr;
  if (prepare_written(db, text, &stmt, nullptr) != SQLITE_OK || !stmt) {
    sqlite3_finalize(stmt);
    return nullptr;
  }
  int index = 1;
  for (const SqlValue& value : params) {
    int rc = std::visit(
        [&](const auto& v) -> int {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::nullptr_t>) {
            return sqlite3_bind_null(stmt, index);
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            return sqlite3_bind_int64(stmt, index, v);
          } else if constexpr (std::is_same_v<T, double>) {
            return sqlite3_bind_double(stmt, index, v);
          } else if constexpr (std::is_same_v<T, std::string>) {
            const std::string bound = db.written_text(v);
            return sqlite3_bind_text64(stmt, index, bound.data(), bound.size(), SQLITE_TRANSIENT,
                                       SQLITE_UTF8);
          } else if constexpr (std::is_same_v<T, FileText>) {
            return sqlite3_bind_text64(stmt, index, v.bytes.data(), v.bytes.size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
          } else {
            // A zero-length blob stays a blob, not NULL.
            return sqlite3_bind_blob64(stmt, index, v.bytes.empty() ? "" : v.bytes.data(),
                                       v.bytes.size(), SQLITE_TRANSIENT);
          }
        },
        value);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return nullptr;
    }
    ++index;
  }
  return stmt;
}

}  // namespace

sqlite3_stmt* prepare_bound(SqliteDB& db, std::string_view sql,
                            const std::vector<SqlValue>& params) {
  return prepare_with(db, sql, false, params);
}

sqlite3_stmt* prepare_stored(SqliteDB& db, std::string_view sql,
                             const std::vector<SqlValue>& params) {
  return prepare_with(db, sql, true, params);
}

namespace {

// Steps a prepared statement (nullptr when it failed to prepare) to its end and finalizes it.
bool run_to_end(sqlite3_stmt* stmt) {
  if (!stmt) return false;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

}  // namespace

bool SqliteDB::execute(std::string_view sql, const std::vector<SqlValue>& params) {
  return run_to_end(prepare_bound(*this, sql, params));
}

bool SqliteDB::execute_stored(std::string_view sql, const std::vector<SqlValue>& params) {
  return run_to_end(prepare_stored(*this, sql, params));
}

std::optional<std::int64_t> SqliteDB::query_int(std::string_view sql,
                                                const std::vector<SqlValue>& params) {
  sqlite3_stmt* stmt = prepare_bound(*this, sql, params);
  if (!stmt) return std::nullopt;
  std::optional<std::int64_t> result;
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    result = sqlite3_column_int64(stmt, 0);
  } else if (rc == SQLITE_DONE) {
    result = 0;
  }
  sqlite3_finalize(stmt);
  return result;
}

int SqliteDB::changes() const {
  return db_ ? sqlite3_changes(db_) : 0;
}

std::int64_t SqliteDB::last_insert_rowid() const {
  return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

std::string SqliteDB::error_text() const {
  if (!db_) return open_error_;
  return program_text(sqlite3_errmsg(db_));
}

int SqliteDB::error_code() const {
  return db_ ? sqlite3_errcode(db_) : 0;
}

std::string SqliteDB::short_error_text() const {
  std::string text = error_text();
  if (equals_ignore_case(text, "not an error")) return {};
  constexpr size_t kMax = 199;
  return std::string(text_start(text, kMax));
}

std::vector<std::string> SqliteDB::table_names(bool tables, bool views, bool temporary) {
  std::vector<std::string> names = stored_table_names(tables, views, temporary);
  for (std::string& name : names) name = program_text(name);
  return names;
}

std::vector<std::string> SqliteDB::stored_table_names(bool tables, bool views, bool temporary) {
  std::vector<std::string> names;
  if (!tables && !views) return names;
  std::string sql = "SELECT name FROM ";
  sql += temporary ? "sqlite_temp_master" : "sqlite_master";
  sql += tables && views ? " WHERE type IN ('table','view')"
         : tables        ? " WHERE type IN ('table')"
                         : " WHERE type IN ('view')";
  sql += " ORDER BY name";
  sqlite3_stmt* stmt = prepare_bound(*this, sql, {});
  if (!stmt) return names;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) names.emplace_back(stored_text(stmt, 0));
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) names.clear();
  return names;
}

bool SqliteDB::table_exists(std::string_view name) {
  if (name.empty()) return false;
  // NOCASE folds ASCII letters only, as the rest of the programs do.
  auto n = query_int(
      "SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') AND name = ?1 "
      "COLLATE NOCASE",
      {std::string(name)});
  return n && *n > 0;
}

std::string SqliteDB::create_sql(std::string_view name) {
  return program_text(stored_create_sql(written_text(name)));
}

std::string SqliteDB::stored_create_sql(std::string_view stored_name, bool tables_only) {
  const std::string types = tables_only ? "type = 'table'" : "type IN ('table','view')";
  sqlite3_stmt* stmt = prepare_stored(
      *this,
      "SELECT sql FROM sqlite_master WHERE name = ?1 AND " + types +
          " UNION ALL SELECT sql FROM sqlite_temp_master WHERE name = ?1 AND " + types,
      {FileText{std::string(stored_name)}});
  if (!stmt) return {};
  std::string sql;
  if (sqlite3_step(stmt) == SQLITE_ROW) sql = stored_text(stmt, 0);
  sqlite3_finalize(stmt);
  saw_file_text(sql);
  settle_text_encoding();
  return sql;
}

std::string_view stored_text(sqlite3_stmt* stmt, int i) {
  // The engine's own conversion to UTF-8 changes nothing in a file of UTF-8 storage, whatever
  // the bytes, and turns a UTF-16 file's texts into UTF-8.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
  return {text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i))};
}

std::string utf16_storage(const SqliteDB& db) {
  std::string name;
  sqlite3_stmt* stmt = nullptr;
  if (db.handle() &&
      sqlite3_prepare_v2(db.handle(), "PRAGMA encoding", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    name = stored_text(stmt, 0);
  sqlite3_finalize(stmt);
  return name.starts_with("UTF-16") ? name : std::string();
}

size_t stored_size(std::string_view text, bool utf16) {
  if (!utf16) return text.size();
  // Each byte but a continuation byte begins a character: one unit of two bytes, two units for
  // a four-byte sequence.
  size_t bytes = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) bytes += byte >= 0xF0 ? 4 : 2;
  }
  return bytes;
}

std::string column_text(const SqliteDB& db, sqlite3_stmt* stmt, int i) {
  if (sqlite3_column_type(stmt, i) == SQLITE_TEXT) {
    return db.program_text(stored_text(stmt, i));
  }
  const void* bytes = sqlite3_column_blob(stmt, i);
  int n = sqlite3_column_bytes(stmt, i);
  if (!bytes || n <= 0) return {};
  // A number converted by column_blob is its text form, as a text column read would give.
  return std::string(static_cast<const char*>(bytes), static_cast<size_t>(n));
}

std::string column_name(const SqliteDB& db, sqlite3_stmt* stmt, int i) {
  const char* name = sqlite3_column_name(stmt, i);
  return db.program_text(name ? name : "");
}

bool SqliteDataset::open(std::string_view sql, const std::vector<SqlValue>& params) {
  close();
  sqlite3_stmt* stmt = prepare_bound(db_, sql, params);
  if (!stmt) return false;
  int n = sqlite3_column_count(stmt);
  for (int i = 0; i < n; ++i) columns_.push_back(column_name(db_, stmt, i));
  const bool utf16 = !utf16_storage(db_).empty();
  // Texts stay in the file's bytes until every row has been seen: they may settle the encoding.
  std::vector<std::pair<size_t, size_t>> texts;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::vector<std::string> row;
    row.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      if (sqlite3_column_type(stmt, i) != SQLITE_TEXT) {
        row.push_back(column_text(db_, stmt, i));
        stored_sizes_.push_back(row.back().size());
        continue;
      }
      const std::string_view text = stored_text(stmt, i);
      db_.saw_file_text(text);
      texts.emplace_back(rows_.size(), row.size());
      row.emplace_back(text);
      stored_sizes_.push_back(platform::stored_size(text, utf16));
    }
    rows_.push_back(std::move(row));
  }
  sqlite3_finalize(stmt);
  db_.settle_text_encoding();
  if (db_.text_encoding() != TextEncoding::kGbk)
    for (const auto& [r, c] : texts) rows_[r][c] = db_.program_text(rows_[r][c]);
  if (rc == SQLITE_INTERRUPT) {
    stopped_ = true;
    return false;
  }
  if (rc != SQLITE_DONE) {
    close();
    return false;
  }
  open_ = true;
  return true;
}

void SqliteDataset::close() {
  open_ = false;
  stopped_ = false;
  columns_.clear();
  rows_.clear();
  stored_sizes_.clear();
}

std::string quote_identifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace platform
