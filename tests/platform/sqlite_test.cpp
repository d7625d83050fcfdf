#include "platform/sqlite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "platform/paths.h"
#include "platform/sqlite_like.h"
#include "platform/text.h"
#include "tests/support/temp_dir.h"

using namespace platform;
using test_support::TempDir;

TEST(Sqlite, OpenWithoutCreateNeverMakesAFile) {
  TempDir dir;
  SqliteDB db;
  EXPECT_FALSE(db.open(dir.file("none.sdb")));
  EXPECT_FALSE(file_exists(dir.file("none.sdb")));
  EXPECT_FALSE(db.is_open());
  EXPECT_TRUE(db.open(dir.file("new.sdb"), true));
}

// A file name is a name on disk, whatever characters it holds: none of them means more.
TEST(Sqlite, OpensAFileByItsNameAsItIs) {
  TempDir dir;
  const std::set<std::string> names = {"a b.sdb", "50%.sdb", "%41.sdb", "问?号#.sdb",
                                       "x.sdb?mode=ro"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    SqliteDB db;
    ASSERT_TRUE(db.open(dir.file(name), true)) << db.error_text();
    ASSERT_TRUE(db.execute("create table t(a)"));
    ASSERT_TRUE(db.open(dir.file(name))) << db.error_text();
    EXPECT_TRUE(db.table_exists("t"));
  }
  std::set<std::string> on_disk;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    on_disk.insert(entry.path().filename().string());
  EXPECT_EQ(on_disk, names);
}

TEST(Sqlite, AFileThatIsNoDatabaseFailsToOpen) {
  TempDir dir;
  test_support::write_file(dir.file("junk.sdb"), std::string(4096, 'j'));
  SqliteDB db;
  EXPECT_FALSE(db.open(dir.file("junk.sdb")));
  EXPECT_FALSE(db.error_text().empty());
}

// The user's ATTACH may create its file, also on a connection to a file that was opened
// without creating it. A name typed in GBK names the file as the file system spells it (UTF-8);
// the other texts of the statement stay as typed.
TEST(Sqlite, AttachCreatesItsFileNamedAsTheFileSystemSpellsIt) {
  TempDir dir;
  {
    SqliteDB maker;
    ASSERT_TRUE(maker.open(dir.file("main.sdb"), true));
    ASSERT_TRUE(maker.open(dir.file("已有.sdb"), true));
    ASSERT_TRUE(maker.execute("create table kept(a); insert into kept values(7)"));
  }
  const std::string at = dir.path() + "/";
  struct Case {
    std::string sql;      // GBK, as typed
    std::string created;  // the file's name on disk (UTF-8)
    bool query = false;   // run as a query rather than executed
  } cases[] = {
      {"attach '" + at + "new.sdb' as n1", "new.sdb"},
      {"attach '" + at + "中文.sdb' as n2"_gbk, "中文.sdb"},
      {"ATTACH DATABASE \"" + at + "双引号.sdb\" AS n3"_gbk, "双引号.sdb"},
      {"/* '" + at + "注释.sdb' */ attach '"_gbk + at + "注释.sdb' as n4"_gbk, "注释.sdb"},
      {"attach '" + at + "它''s.sdb' as \"名字\""_gbk, "它's.sdb"},
      {"attach '" + at + "查询.sdb' as n5"_gbk, "查询.sdb", true},
  };
  SqliteDB db;
  ASSERT_TRUE(db.open(dir.file("main.sdb")));
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::gbk_to_utf8(c.sql));
    if (c.query) {
      SqliteDataset set(db);
      EXPECT_TRUE(set.open(c.sql)) << db.error_text();
    } else {
      const StatementsRun run = db.execute_each(c.sql);
      EXPECT_FALSE(run.failed) << db.error_text();
    }
    EXPECT_TRUE(file_exists(dir.file(c.created)));
  }
  // A file that is there is the one attached, not a new empty one beside it.
  EXPECT_FALSE(db.execute_each("attach '" + at + "已有.sdb' as old"_gbk).failed);
  EXPECT_EQ(db.query_int("select a from old.kept"), 7);
  // Only the file name is converted: a value of the same statement's kind stays GBK.
  EXPECT_FALSE(db.execute_each("create table n1.t(v); insert into n1.t values('中文')"_gbk).failed);
  EXPECT_EQ(db.query_int("select count(*) from n1.t where v = ?", {"中文"_gbk}), 1);
  // No file was made under the GBK bytes of a name.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"main.sdb", "已有.sdb", "new.sdb", "中文.sdb",
                                          "双引号.sdb", "注释.sdb", "它's.sdb", "查询.sdb"}));
}

TEST(Sqlite, DatasetReadsRowsAsGbkTexts) {
  TempDir dir;
  SqliteDB db;
  ASSERT_TRUE(db.open(dir.file("t.sdb"), true));
  ASSERT_TRUE(
      db.execute("create table t(a, b integer, c real); insert into t values(NULL, 5, 1.5);"));
  ASSERT_TRUE(db.execute("insert into t values(?, ?, ?)",
                         {"中文'x"_gbk, std::int64_t{9007199254740993}, nullptr}));
  SqliteDataset set(db);
  ASSERT_TRUE(set.open("select * from t order by rowid"));
  ASSERT_EQ(set.row_count(), 2);
  EXPECT_EQ(set.column_names(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(set.rows()[0], (std::vector<std::string>{"", "5", "1.5"}));
  EXPECT_EQ(set.rows()[1], (std::vector<std::string>{"中文'x"_gbk, "9007199254740993", ""}));
  EXPECT_FALSE(set.open("select * from missing"));
  EXPECT_EQ(set.row_count(), 0);
}

// Whether a text of statements can change the file, told without running any of them.
TEST(Sqlite, ReadsOnlyTellsStatementsThatChangeNothing) {
  TempDir dir;
  SqliteDB db;
  ASSERT_TRUE(db.open(dir.file("t.sdb"), true));
  ASSERT_TRUE(db.execute("create table t(a)"));
  struct Case {
    std::string sql;
    bool reads_only;
  } cases[] = {
      {"select * from t where a = '中文'"_gbk, true},
      {"  select 1; -- note\n select count(*) from t;", true},
      {"with x as (select 1) select * from x", true},
      {"insert into t values('中文')"_gbk, false},
      {"select 1; delete from t", false},
      {"update t set a = 1 returning a", false},
      {"create table u(b)", false},
      {"select * from missing", false},  // cannot be told: taken as a write
  };
  for (const Case& c : cases) EXPECT_EQ(db.reads_only(c.sql), c.reads_only) << c.sql;
  EXPECT_EQ(db.query_int("select count(*) from t"), 0);
}

TEST(Sqlite, BoundValuesNeverBecomeSql) {
  TempDir dir;
  SqliteDB db;
  ASSERT_TRUE(db.open(dir.file("t.sdb"), true));
  ASSERT_TRUE(db.execute("create table t(url text)"));
  std::string hostile = "x'); drop table t;--";
  ASSERT_TRUE(db.execute("insert into t values(?)", {hostile}));
  ASSERT_TRUE(db.execute("insert into t values(?)", {hostile}));
  EXPECT_EQ(db.query_int("select count(*) from t where url=?", {hostile}), 2);
  EXPECT_EQ(db.query_int("select count(*) from missing"), std::nullopt);
  EXPECT_EQ(quote_identifier("a\"b"), "\"a\"\"b\"");
}

// What another tool's index, CHECK or view that uses LIKE holds must read the same through
// these connections as through the bare engine.
TEST(Sqlite, LikeIsTheEnginesOwn) {
  TempDir dir;
  SqliteDB db;
  ASSERT_TRUE(db.open(dir.file("t.sdb"), true));
  sqlite3* bare = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &bare), SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> close_bare(bare, sqlite3_close);
  const char* const expressions[] = {
      "cast(x'D6D0' as text) like '_'",  // GBK 中
      "cast(x'D6D0' as text) like '__'",
      "cast(x'D6D0CEC4' as text) like '%' || cast(x'D0CE' as text) || '%'",
      "like('_', cast(x'D6D0' as text))",
      "'ABC' like 'a%'",
      "'a_b' like 'a\\_b' escape '\\'",
  };
  for (const char* expression : expressions) {
    const std::string sql = std::string("select ") + expression;
    SqliteDataset set(db);
    const std::string ours = set.open(sql) ? set.rows().at(0).at(0) : "error: " + db.error_text();
    sqlite3_stmt* stmt = nullptr;
    std::string engine;
    if (sqlite3_prepare_v2(bare, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      engine = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    else
      engine = std::string("error: ") + sqlite3_errmsg(bare);
    sqlite3_finalize(stmt);
    EXPECT_EQ(ours, engine) << expression;
  }
}

TEST(Sqlite, GbkLikeComparesWholeCharacters) {
  TempDir dir;
  SqliteDB db;
  ASSERT_TRUE(db.open(dir.file("t.sdb"), true));
  install_gbk_like(db);
  struct Case {
    std::string text, pattern;
    const char* result;  // "" for NULL
  } cases[] = {
      {"a中b"_gbk, "a_b", "1"},  // "_" takes a double-byte character whole
      {"中"_gbk, "__", "0"},
      {"城市场馆"_gbk, "%市场%"_gbk, "1"},
      {"笆谐。"_gbk, "%市场%"_gbk, "0"},  // 市场's bytes straddle these characters
      {"乗"_gbk, "乢"_gbk, "0"},          // 乢's trail byte is "_"
      {"SQLite", "sql%", "1"},
  };
  for (const Case& c : cases) {
    SqliteDataset set(db);
    ASSERT_TRUE(set.open("select gbk_like(?, ?)", {c.pattern, c.text})) << db.error_text();
    EXPECT_EQ(set.rows().at(0).at(0), c.result) << gbk_to_utf8(c.pattern);
  }
  SqliteDataset set(db);
  ASSERT_TRUE(set.open("select gbk_like(NULL, 'a'), gbk_like('a', NULL)"));
  EXPECT_EQ(set.rows().at(0), (std::vector<std::string>{"", ""}));
  // The file's schema cannot come to depend on it.
  ASSERT_TRUE(db.execute("create view v as select gbk_like('a', 'a')"));
  EXPECT_FALSE(set.open("select * from v"));
  EXPECT_EQ(db.error_text(), "unsafe use of gbk_like()");
}

// A UTF-8 file's texts reach the program converted. A character the conversion cannot bring back
// shows as U+FFFD, which GB18030 holds, never as UTF-8 bytes the program would read as other
// characters; bytes that are no UTF-8 are read as the program's own text. Neither comes whole.
// The connection converts by its file's encoding, whatever the program's text is set to: a read
// that settles the encoding converts its rows before the program's text follows.
TEST(Sqlite, Utf8TextsComeBackWholeOrMarked) {
  TempDir dir;
  SqliteDB db;
  ASSERT_TRUE(db.open(dir.file("t.sdb"), true));
  db.set_text_encoding(TextEncoding::kUtf8);
  const std::string mark = "\x84\x31\xA4\x37";  // U+FFFD
  struct Case {
    std::string stored, read;
  } cases[] = {
      {"plain", "plain"},
      {"客户", "客户"_gbk},
      {"a\xF0\x9F\x98\x80"
       "b",
       "a\x94\x39\xFC\x36"
       "b"},  // beyond GBK: GB18030's 4 bytes
      {"a\xEE\x9E\x8D"
       "b",
       "a" + mark + "b"},        // a private-use character
      {"\xB0\xA1", "\xB0\xA1"},  // no UTF-8 at all
  };
  for (bool wide : {true, false}) {
    set_wide_text(wide);
    for (const Case& c : cases) {
      bool whole = false;
      EXPECT_EQ(db.program_text(c.stored, &whole), c.read) << c.stored << " wide " << wide;
      EXPECT_EQ(whole, c.read.find(mark) == std::string::npos && is_valid_utf8(c.stored))
          << c.stored << " wide " << wide;
      if (whole) {
        EXPECT_EQ(db.file_text(c.read), c.stored) << c.stored << " wide " << wide;
      }
    }
  }
  set_wide_text(false);
}

// A lock wait's time-out far beyond the suite's own: where a release or a stop is to end the
// wait, a slow machine never reaches the time-out first.
constexpr int kNoTimeLimitMs = 3600 * 1000;

TEST(Sqlite, WaitsForAnotherConnectionsLockWhenAsked) {
  TempDir dir;
  const std::string path = dir.file("t.sdb");
  SqliteDB holder;
  ASSERT_TRUE(holder.open(path, true));
  ASSERT_TRUE(holder.execute("create table t(x); insert into t values(1);"));
  struct Case {
    const char* what;
    int timeout_ms;
    int release_after_calls;  // the holder lets go after this many calls; -1: never
    int stop_after_calls;     // the waiting hook gives false after this many calls; -1: never
    bool read;
  } cases[] = {
      {"no wait: fails at once", 0, -1, -1, false},
      {"lock released while waiting", kNoTimeLimitMs, 5, -1, true},
      {"lock held past the time-out", 200, -1, -1, false},
      {"wait stopped", kNoTimeLimitMs, -1, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SqliteDB db;
    int calls = 0;
    db.wait_for_locks(c.timeout_ms, [&] {
      ++calls;
      if (calls == c.release_after_calls) {
        EXPECT_TRUE(holder.execute("COMMIT"));
      }
      return calls != c.stop_after_calls;
    });
    ASSERT_TRUE(db.open(path, false));
    ASSERT_TRUE(holder.execute("BEGIN EXCLUSIVE"));
    const auto started = std::chrono::steady_clock::now();
    auto n = db.query_int("select count(*) from t");
    const auto waited = std::chrono::steady_clock::now() - started;
    if (c.read) {
      EXPECT_EQ(n, 1);
    } else {
      EXPECT_EQ(n, std::nullopt);
      EXPECT_EQ(db.error_text(), "database is locked");
      holder.execute("COMMIT");
    }
    if (c.timeout_ms == 0) {
      EXPECT_EQ(calls, 0);
    }
    if (c.stop_after_calls > 0) {
      EXPECT_EQ(calls, c.stop_after_calls);
    }
    if (c.timeout_ms == 200) {
      EXPECT_GE(waited, std::chrono::milliseconds(200));
    }
  }
}

TEST(Sqlite, AStopNeverUndoesAnOpenTransaction) {
  TempDir dir;
  SqliteDB db;
  ASSERT_TRUE(db.open(dir.file("t.sdb"), true));
  ASSERT_TRUE(db.execute("create table t(x); begin; insert into t values(0);"));
  const std::string fill =
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) ";
  {
    SqliteStoppable stoppable(db, [] { return false; });
    // A read stops and leaves the transaction as it was.
    SqliteDataset rows(db);
    EXPECT_FALSE(rows.open(fill + "select i from n"));
    EXPECT_TRUE(rows.stopped());
    // A write inside the transaction runs on: stopping it would undo the whole transaction.
    EXPECT_TRUE(db.execute(fill + "insert into t select i from n"));
  }
  ASSERT_TRUE(db.execute("commit"));
  EXPECT_EQ(db.query_int("select count(*) from t"), 100001);
}

TEST(Sqlite, AStepAsideIsWatchedAndStoppedFromTheCallingThread) {
  TempDir dir;
  const std::string path = dir.file("t.sdb");
  SqliteDB db;
  ASSERT_TRUE(db.open(path, true));
  ASSERT_TRUE(db.execute("create table t(x); insert into t values(1), (2), (3);"));
  const std::thread::id caller = std::this_thread::get_id();
  int checks = 0, elsewhere = 0, keep_for = -1;
  SqliteStoppable stoppable(db, [&] {
    elsewhere += std::this_thread::get_id() != caller;
    return keep_for < 0 || ++checks <= keep_for;
  });
  auto step_aside = [&](const std::string& sql) {
    sqlite3_stmt* stmt = prepare_bound(db, sql, {});
    const int rc = db.step_aside(stmt);
    sqlite3_finalize(stmt);
    return rc;
  };
  EXPECT_EQ(step_aside("select count(*) from t"), SQLITE_ROW);

  // One step that never ends by itself, stopped at the first check: most likely before the
  // step has begun.
  keep_for = 0;
  EXPECT_EQ(step_aside("with recursive n(i) as (select 1 union all select i + 1 from n) "
                       "select count(*) from n"),
            SQLITE_INTERRUPT);
  EXPECT_TRUE(stoppable.stopped());

  // A wait for another connection's lock, with no time-out that could come first, ends with
  // the stop, and the hook of the lock wait is not called from the thread that steps.
  int lock_hooks = 0;
  db.wait_for_locks(kNoTimeLimitMs, [&] { return ++lock_hooks > 0; });
  SqliteDB holder;
  ASSERT_TRUE(holder.open(path));
  ASSERT_TRUE(holder.execute("begin exclusive"));
  keep_for = 3;
  checks = 0;
  EXPECT_EQ(step_aside("select count(*) from t"), SQLITE_BUSY);
  EXPECT_EQ(checks, 4);
  EXPECT_EQ(lock_hooks, 0);
  ASSERT_TRUE(holder.execute("commit"));

  EXPECT_EQ(elsewhere, 0);
  // The stops end with their steps.
  EXPECT_EQ(db.query_int("select count(*) from t"), 3);
}

// The engine undoes a stopped write together with the transaction around it: one that was open
// before the stoppable began goes only when the question agrees; one begun after it goes
// without asking; a savepoint's work stopped part-way is never kept.
TEST(Sqlite, AStoppedWriteTakesTheTransactionOnlyWhenAllowed) {
  struct Case {
    const char* name;
    const char* before;  // run before the stoppable begins
    const char* during;  // run while it lives, before the write
    bool allow;
    bool stopped;
    int asked;
    std::int64_t rows_after;  // rows of t once a transaction still open is committed
  } cases[] = {
      {"no transaction", "", "", false, true, 0, 1},
      {"one begun after", "", "begin; insert into t values(1)", false, true, 0, 1},
      {"the user's, allowed", "begin; insert into t values(1)", "", true, true, 1, 1},
      {"the user's, refused", "begin; insert into t values(1)", "", false, false, 1, 100002},
  };
  const std::string fill =
      "insert into t with recursive n(i) as (select 1 union all select i + 1 from n where "
      "i < 100000) select i from n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    SqliteDB db;
    ASSERT_TRUE(db.open(dir.file("t.sdb"), true));
    ASSERT_TRUE(db.execute("create table t(x); insert into t values(0);"));
    ASSERT_TRUE(db.execute(c.before));
    int calls = 0, asked = 0;
    {
      // The user presses stop once, a while into the write.
      SqliteStoppable stoppable(
          db, [&] { return ++calls != 20; },
          [&] {
            ++asked;
            return c.allow;
          });
      ASSERT_TRUE(db.execute(c.during));
      EXPECT_EQ(db.execute(fill), !c.stopped);
      EXPECT_EQ(stoppable.stopped(), c.stopped);
      EXPECT_EQ(db.stopped(), c.stopped);
    }
    EXPECT_FALSE(db.stopped());
    EXPECT_EQ(asked, c.asked);
    ASSERT_TRUE(!db.in_transaction() || db.execute("commit"));
    EXPECT_EQ(db.query_int("select count(*) from t"), c.rows_after);
  }
}

TEST(Sqlite, ASavepointStoppedPartWayKeepsNothing) {
  TempDir dir;
  SqliteDB db;
  ASSERT_TRUE(db.open(dir.file("t.sdb"), true));
  ASSERT_TRUE(db.execute("create table t(x)"));
  SqliteStoppable stoppable(db, [] { return false; });
  SqliteSavepoint savepoint(db);
  ASSERT_TRUE(savepoint.ok());
  ASSERT_TRUE(db.execute("insert into t values(1)"));
  // A read whose stop the work takes in its stride.
  SqliteDataset rows(db);
  EXPECT_FALSE(
      rows.open("with recursive n(i) as (select 1 union all select i + 1 from n) "
                "select i from n"));
  EXPECT_FALSE(savepoint.release());
  savepoint.rollback();
  EXPECT_FALSE(db.in_transaction());
  EXPECT_EQ(db.query_int("select count(*) from t"), 0);
}

namespace {

// A table of 2000 rows of 100 bytes: enough pages that a small cache spills into the file.
constexpr const char* kRows =
    "create table t(x);"
    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
    "insert into t select printf('%0100d', i) from n;";

// A file whose writer died in the middle of a transaction: part of its change is in the file,
// the pages it replaced in the journal beside it.
void make_hot_journal(const std::string& path) {
  const std::string live = path + ".live";
  SqliteDB db;
  ASSERT_TRUE(db.open(live, true));
  ASSERT_TRUE(db.execute(kRows));
  ASSERT_TRUE(db.execute("pragma cache_size = 2; begin; update t set x = 'changed' || x;"));
  ASSERT_TRUE(file_exists(live + "-journal"));
  std::filesystem::copy_file(live, path);
  std::filesystem::copy_file(live + "-journal", path + "-journal");
  db.execute("rollback");
}

}  // namespace

TEST(SqliteBackupFile, CopiesEveryCommittedRowAndNothingElse) {
  struct Case {
    const char* name;
    // Makes the file; may return a connection that stays open while the copy is made.
    std::function<std::unique_ptr<SqliteDB>(const std::string&)> make;
    // A file in rollback mode with nothing beside it: the copy is the file, byte for byte.
    bool same_bytes;
  } cases[] = {
      {"plain file",
       [](const std::string& path) {
         SqliteDB db;
         EXPECT_TRUE(db.open(path, true));
         EXPECT_TRUE(db.execute(kRows));
         return std::unique_ptr<SqliteDB>();
       },
       true},
      {"write-ahead log, closed",
       [](const std::string& path) {
         SqliteDB db;
         EXPECT_TRUE(db.open(path, true));
         EXPECT_TRUE(db.execute(std::string("pragma journal_mode = wal;") + kRows));
         return std::unique_ptr<SqliteDB>();
       },
       false},
      {"rows still in the write-ahead log of a running writer",
       [](const std::string& path) {
         auto db = std::make_unique<SqliteDB>();
         EXPECT_TRUE(db->open(path, true));
         EXPECT_TRUE(db->execute("pragma journal_mode = wal; pragma wal_autocheckpoint = 0;"));
         EXPECT_TRUE(db->execute(kRows));
         EXPECT_GT(std::filesystem::file_size(path + "-wal"), 0u);
         return db;
       },
       false},
      {"hot journal of a writer that died",
       [](const std::string& path) {
         make_hot_journal(path);
         return std::unique_ptr<SqliteDB>();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("a.sdb");
    const std::string copy = dir.file("copy");
    std::unique_ptr<SqliteDB> writer = c.make(path);
    test_support::write_file(copy, "an older copy");
    ASSERT_TRUE(SqliteDB::backup_file(path, copy));
    if (c.same_bytes) {
      EXPECT_TRUE(test_support::read_file(copy) == test_support::read_file(path));
    }
    // The copy is a database of its own: it needs nothing beside it.
    EXPECT_FALSE(file_exists(copy + "-wal"));
    EXPECT_FALSE(file_exists(copy + "-journal"));
    SqliteDB check;
    ASSERT_TRUE(check.open(copy));
    sqlite3_stmt* stmt = prepare_bound(check, "pragma integrity_check", {});
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(column_text(check, stmt, 0), "ok");
    sqlite3_finalize(stmt);
    EXPECT_EQ(check.query_int("select count(*) from t"), 2000);
    EXPECT_EQ(check.query_int("select count(*) from t where x like 'changed%'"), 0);
  }
}

TEST(SqliteBackupFile, FailsOnAFileThatIsNoDatabase) {
  TempDir dir;
  test_support::write_file(dir.file("junk.sdb"), std::string(4096, 'j'));
  EXPECT_FALSE(SqliteDB::backup_file(dir.file("junk.sdb"), dir.file("copy")));
  EXPECT_FALSE(SqliteDB::backup_file(dir.file("missing.sdb"), dir.file("copy")));
  EXPECT_FALSE(file_exists(dir.file("copy")));
  EXPECT_FALSE(file_exists(dir.file("missing.sdb")));
}
