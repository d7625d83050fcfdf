// The SQLite access objects: a connection (SqliteDB) and a record set bound to it
// (SqliteDataset). Texts pass through as the bytes they are (GBK), unless the connection is
// told its file holds UTF-8 texts, or to let the texts it reads tell; a NULL reads as the empty
// text.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/file_encoding.h"
#include "platform/text.h"

namespace platform {

class SqliteStoppable;

struct Blob {
  std::string bytes;
};

// A text bound as the bytes the file holds, never converted: a text read that the program's
// text could not carry whole goes back exactly as it was.
struct FileText {
  std::string bytes;
};

// A value bound to a statement parameter.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, Blob, FileText>;

// How a text of several statements ran (SqliteDB::execute_each).
struct StatementsRun {
  int done = 0;  // statements that ran to their end, in order
  bool failed = false;
  std::string failed_text;  // the statement that failed, as it stands in the text
  // The first `committed` of the statements done are in the file for good; the others are in
  // the transaction still open, or were undone with it.
  int committed = 0;
  // The failed statement ended the transaction that was open by rolling it back (a trigger's
  // RAISE(ROLLBACK), a stopped write).
  bool rolled_back = false;
};

class SqliteDB {
 public:
  SqliteDB() = default;
  ~SqliteDB();
  SqliteDB(const SqliteDB&) = delete;
  SqliteDB& operator=(const SqliteDB&) = delete;

  // Opens the file at `path` (a file-system path). Without `create` a missing file is not
  // created; an ATTACH run on the connection may create the file it names, and reads a name
  // that begins with "file:" as an address. A file that is not a database fails to open. Any
  // open connection is closed first.
  bool open(const std::string& path, bool create = false);
  void close();
  bool is_open() const { return db_ != nullptr; }
  // True while a transaction begun by the user (not by one statement alone) is open.
  bool in_transaction() const;
  // True once a statement has been stopped by the SqliteStoppable that lives now: work of
  // several statements then keeps none of them (SqliteSavepoint).
  bool stopped() const;

  // Runs an SQL text of one or more statements.
  bool execute(std::string_view sql);
  // The same, statement by statement, stopping at the first that fails; says how far it got
  // and where the statements before the failure stand.
  StatementsRun execute_each(std::string_view sql);
  // True when every statement of an SQL text prepares and none of them changes the file's
  // content (the engine's sqlite3_stmt_readonly: a SELECT, but also an ATTACH or a BEGIN). The
  // statements are prepared only, never run.
  bool reads_only(std::string_view sql) const;
  // Runs one statement with bound values; false when it fails.
  bool execute(std::string_view sql, const std::vector<SqlValue>& params);
  // The same two for SQL given in the file's own bytes (names and texts as stored_text gives
  // them), which goes to the engine unconverted: statements that carry over or name what the
  // program's text cannot carry whole (another program's GBK in a UTF-8 file, a stray byte).
  // Texts bound as std::string are the program's, converted.
  bool execute_stored(const std::string& sql);
  bool execute_stored(std::string_view sql, const std::vector<SqlValue>& params);
  // The first column of the first row of one statement as an integer; nullopt on failure
  // (no row reads as 0).
  std::optional<std::int64_t> query_int(std::string_view sql,
                                        const std::vector<SqlValue>& params = {});

  // Rows changed by the last statement.
  int changes() const;
  std::int64_t last_insert_rowid() const;
  // The engine's last error message, or the reason the last open failed.
  std::string error_text() const;
  // The engine's code of the last operation; 0 without a connection.
  int error_code() const;
  // error_text as an error box shows it: at most 199 bytes, cut on a character boundary,
  // and empty when the engine reports no error.
  std::string short_error_text() const;

  // Copies the whole database into a new file at `target` (a file there is replaced) through
  // the engine's backup, so an open database is copied consistently. The copy is made under a
  // name of its own in the target's folder and takes that name only when whole and synced; a
  // copy that fails leaves nothing, and the reason (the engine's or the system's) in *reason.
  bool backup_to(const std::string& target, std::string* reason = nullptr);
  // The same for a database file that no connection of this process holds open (the system
  // copy drops this process's locks on the file when it closes it): every committed row, also
  // those still in its write-ahead log, whether `source` is the file or a link to it. A file in
  // rollback mode with nothing beside it is copied byte for byte. False when the file cannot be
  // read as a database, with the reason in *reason.
  static bool backup_file(const std::string& source, const std::string& target,
                          std::string* reason = nullptr);

  // Names of the tables and/or views of the main (or the temporary) database, in name order;
  // empty without a connection or on an engine error.
  std::vector<std::string> table_names(bool tables, bool views, bool temporary = false);
  // The same names in the file's own bytes, which SQL given to prepare_stored names them by where
  // the program's text cannot carry a name whole.
  std::vector<std::string> stored_table_names(bool tables, bool views, bool temporary = false);
  // True when the main database has a table or view of that name. The name is compared
  // exactly except for the case of ASCII letters; it is a value, never a pattern.
  bool table_exists(std::string_view name);
  // The stored CREATE statement of a table or view (the main database before the temporary
  // one), the name compared exactly; empty when there is none.
  std::string create_sql(std::string_view name);
  // The same in the file's own bytes, of a table or view (a table alone with `tables_only`)
  // named in them.
  std::string stored_create_sql(std::string_view stored_name, bool tables_only = false);
  sqlite3* handle() const { return db_; }

  // What the connection knows of the encoding the texts of the open file are in: GBK until it is
  // set, and again once the file is closed. With UTF-8, SQL texts and bound texts go to the
  // engine as UTF-8, and texts read back (values of type TEXT, never BLOBs; names; stored CREATE
  // texts; the engine's error texts) come back as the programs' texts.
  const FileEncoding& file_encoding() const { return encoding_; }
  TextEncoding text_encoding() const { return encoding_.encoding(); }
  void set_text_encoding(TextEncoding encoding, bool clear = true);
  // For a file whose texts have not told their encoding yet (FileEncoding::open). Once the texts
  // its readers saw tell, settle_text_encoding sets it; a reader's caller tells by
  // text_encoding_open whether one did.
  void leave_text_encoding_open() { encoding_.leave_open(); }
  bool text_encoding_open() const { return encoding_.open(); }
  // FileEncoding's conversions with the file's encoding.
  std::string file_text(std::string_view text) const { return encoding_.file_text(text); }
  std::string program_text(std::string_view text, bool* whole = nullptr) const {
    return encoding_.program_text(text, whole);
  }
  std::string program_start(std::string_view text, size_t limit, bool* whole = nullptr) const {
    return encoding_.program_start(text, limit, whole);
  }
  // file_text of an SQL text or a value on its way into the file (FileEncoding::written).
  std::string written_text(std::string_view text) { return encoding_.written(text); }
  // The bytes the file holds a text of it in, the text given as stored_text gives it.
  size_t stored_size(std::string_view text) const;
  // Readers show the connection each text of the file they read (in the file's bytes) before
  // converting any, then settle: while the encoding is open, the texts seen may decide it. A
  // whole batch of rows is seen before it is settled, so that its strongest evidence counts.
  void saw_file_text(std::string_view text) { encoding_.saw(text); }
  void settle_text_encoding() { encoding_.settle(); }

  // Lets statements wait up to timeout_ms for a lock that another connection holds, where they
  // would fail at once with "database is locked". `waiting` is called every few milliseconds
  // meanwhile (a window keeps itself responsive there); its false ends the wait at once. Holds
  // for the connection open now and for later opens of this object.
  void wait_for_locks(int timeout_ms, std::function<bool()> waiting = {});

  // Steps a reading statement of the connection once, for a read that works long inside one
  // call of the engine, where no progress check comes (a count of a table's b-tree). While a
  // SqliteStoppable watches the connection the step runs on a worker thread and this thread
  // makes the stoppable's checks meanwhile; their stop interrupts the read, and ends a wait
  // for a lock as a lock's time-out does, without calling `waiting`. Gives the step's result.
  int step_aside(sqlite3_stmt* stmt);

 private:
  static int on_busy(void* self, int count);
  void apply_lock_wait(sqlite3* db);

  friend class SqliteStoppable;

  sqlite3* db_ = nullptr;
  SqliteStoppable* stoppable_ = nullptr;
  // While step_aside runs: set once its read is to stop.
  std::atomic<bool>* aside_stop_ = nullptr;
  FileEncoding encoding_;
  std::string open_error_;
  int lock_timeout_ms_ = 0;
  std::function<bool()> lock_waiting_;
  std::chrono::steady_clock::time_point lock_wait_start_;
};

// While it lives, the statements of a connection call `keep_going` every few thousand steps
// of the engine; its false stops the running statement, which then fails with the engine's
// "interrupted" and undoes its own changes. The engine undoes a stopped write inside a
// transaction together with the whole transaction. A write inside a transaction that was open
// already when the stoppable began (holding changes made before it) is therefore stopped only
// when `undo_transaction`, asked at that stop, agrees; otherwise it runs on, and keep_going
// should say true again until the next stop.
class SqliteStoppable {
 public:
  SqliteStoppable(SqliteDB& db, std::function<bool()> keep_going,
                  std::function<bool()> undo_transaction = {});
  ~SqliteStoppable();
  SqliteStoppable(const SqliteStoppable&) = delete;
  SqliteStoppable& operator=(const SqliteStoppable&) = delete;

  // True once a statement has been stopped.
  bool stopped() const { return stopped_; }

 private:
  friend class SqliteDB;
  static int on_progress(void* self);

  SqliteDB& db_;
  std::function<bool()> keep_going_;
  std::function<bool()> undo_transaction_;
  bool transaction_before_;
  bool stopped_ = false;
};

// True when the last statement of the connection was stopped (SqliteStoppable).
bool was_interrupted(const SqliteDB& db);

// A savepoint for work of several statements that must be all-or-nothing. It nests inside a
// transaction already open, so the caller's own uncommitted work survives either outcome.
// Whatever was done after it began is undone unless release() succeeds; the engine's error
// text should be taken before that, since the rollback replaces it.
class SqliteSavepoint {
 public:
  explicit SqliteSavepoint(SqliteDB& db);
  ~SqliteSavepoint();
  SqliteSavepoint(const SqliteSavepoint&) = delete;
  SqliteSavepoint& operator=(const SqliteSavepoint&) = delete;

  // Whether the savepoint began.
  bool ok() const { return open_; }
  // Keeps the work; false (and still open) when the engine refuses, or when a stop has ended
  // one of its statements.
  bool release();
  // Undoes the work and ends the savepoint.
  void rollback();

 private:
  SqliteDB& db_;
  bool open_ = false;
};

// Prepares one statement of the connection and binds the values; nullptr on failure.
sqlite3_stmt* prepare_bound(SqliteDB& db, std::string_view sql,
                            const std::vector<SqlValue>& params);
// The same for a statement given in the file's own bytes (names and texts as stored_text gives
// them), which goes to the engine unconverted.
sqlite3_stmt* prepare_stored(SqliteDB& db, std::string_view sql,
                             const std::vector<SqlValue>& params);

// A record set: opened on an SQL text, it reads every row as texts.
class SqliteDataset {
 public:
  explicit SqliteDataset(SqliteDB& db) : db_(db) {}

  // False when the statement fails. A statement stopped part-way (SqliteStoppable) also gives
  // false, but keeps the rows read until then and sets stopped().
  bool open(std::string_view sql, const std::vector<SqlValue>& params = {});
  void close();
  bool is_open() const { return open_; }
  bool stopped() const { return stopped_; }

  int row_count() const { return static_cast<int>(rows_.size()); }
  int column_count() const { return static_cast<int>(columns_.size()); }
  // The bytes the file holds the value of a cell (0-based) in: a text's as SqliteDB::stored_size
  // counts them, which its form in the rows may differ from.
  size_t stored_size(int row, int column) const {
    return stored_sizes_[static_cast<size_t>(row * column_count() + column)];
  }
  const std::vector<std::string>& column_names() const { return columns_; }
  // All rows, without a header row.
  const std::vector<std::vector<std::string>>& rows() const { return rows_; }

 private:
  SqliteDB& db_;
  bool open_ = false;
  bool stopped_ = false;
  std::vector<std::string> columns_;
  std::vector<std::vector<std::string>> rows_;
  std::vector<size_t> stored_sizes_;  // row by row
};

// Reads column i of the current row of a statement of the connection as text (NULL gives the
// empty text, a BLOB its bytes).
std::string column_text(const SqliteDB& db, sqlite3_stmt* stmt, int i);
// The bytes of the TEXT value in column i as the file holds them, a UTF-16 file's through the
// engine's UTF-8 conversion; valid until the statement moves on.
std::string_view stored_text(sqlite3_stmt* stmt, int i);
// The engine's name of the way it stores the file's texts when that is UTF-16 ("UTF-16le" or
// "UTF-16be"); the empty text otherwise. Such a file is read and written through the engine's
// UTF-8 conversion, as a UTF-8 file is.
std::string utf16_storage(const SqliteDB& db);
// How many bytes a text given as stored_text gives it takes in the file: as many as it has, but
// in a UTF-16 file two for each character, four for one beyond U+FFFF.
size_t stored_size(std::string_view text, bool utf16);
// The name of column i of a statement of the connection.
std::string column_name(const SqliteDB& db, sqlite3_stmt* stmt, int i);

// An identifier quoted for SQL: "name" with inner quotes doubled.
std::string quote_identifier(std::string_view name);

}  // namespace platform
