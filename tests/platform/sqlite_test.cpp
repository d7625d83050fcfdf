#include "platform/sqlite.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/paths.h"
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

TEST(Sqlite, AFileThatIsNoDatabaseFailsToOpen) {
  TempDir dir;
  test_support::write_file(dir.file("junk.sdb"), std::string(4096, 'j'));
  SqliteDB db;
  EXPECT_FALSE(db.open(dir.file("junk.sdb")));
  EXPECT_FALSE(db.error_text().empty());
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

TEST(Sqlite, LikeKeepsItsEscapeAndNulls) {
  TempDir dir;
  SqliteDB db;
  ASSERT_TRUE(db.open(dir.file("t.sdb"), true));
  struct Case {
    std::string text, pattern, escape;
    const char* result;  // "" for NULL
  } cases[] = {
      {"100%", "100\\%", "\\", "1"},
      {"1000", "100\\%", "\\", "0"},
      {"a_b", "a\\_b", "\\", "1"},
      {"a中b"_gbk, "a\\_b", "\\", "0"},
      // A double-byte escape character whose trail byte is no ASCII character.
      {"%价格"_gbk, "＼%%"_gbk, "＼"_gbk, "1"},
      {"价格"_gbk, "＼%%"_gbk, "＼"_gbk, "0"},
      {"ABC", "a%", "", "1"},
  };
  for (const Case& c : cases) {
    SqliteDataset set(db);
    const bool escaped = !c.escape.empty();
    ASSERT_TRUE(escaped ? set.open("select ?1 like ?2 escape ?3", {c.text, c.pattern, c.escape})
                        : set.open("select ?1 like ?2", {c.text, c.pattern}))
        << db.error_text();
    EXPECT_EQ(set.rows().at(0).at(0), c.result) << c.pattern;
  }
  SqliteDataset set(db);
  ASSERT_TRUE(set.open("select NULL like 'a', 'a' like NULL, 'a' like 'a' escape NULL"));
  EXPECT_EQ(set.rows().at(0), (std::vector<std::string>{"", "", ""}));
  EXPECT_FALSE(set.open("select 'a' like 'a' escape 'ab'"));
  EXPECT_EQ(db.error_text(), "ESCAPE expression must be a single character");
}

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
      {"lock released while waiting", 5000, 5, -1, true},
      {"lock held past the time-out", 200, -1, -1, false},
      {"wait stopped", 5000, -1, 3, false},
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
