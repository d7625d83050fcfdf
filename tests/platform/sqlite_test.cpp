#include "platform/sqlite.h"

#include <gtest/gtest.h>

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
  ASSERT_TRUE(db.execute("create table t(a, b integer, c real); insert into t values(NULL, 5, 1.5);"));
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
