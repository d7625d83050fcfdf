/*
 * Tests the table layer on a fresh database file per test: name and schema lookups, trimmed error
 * text, building and dropping tables, opening a table or view, and reading, counting and updating
 * its rows. A table may be left read-only for one of several reasons. A stop hook can end a read
 * or a count part-way, and whatever was gathered before the stop is kept.
 */
#include "platform/sqlite_table.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "tests/support/temp_dir.h"

using namespace platform;

namespace {

class SqliteTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(db.open(dir.file("t.sdb"), true)); }
  // Members are destroyed in reverse order, so db closes its file before dir, declared first, is
  // removed.
  test_support::TempDir dir;
  SqliteDB db;
};

}  // namespace

TEST_F(SqliteTableTest, TableExistsComparesTheWholeNameIgnoringAsciiCase) {
  ASSERT_TRUE(db.execute("create table Order_1(x); create view v as select 1;"));
  EXPECT_TRUE(db.table_exists("order_1"));
  EXPECT_TRUE(db.table_exists("V"));
  // "%" and "_" would match as LIKE wildcards; here they must match literally, so both lookups
  // fail.
  EXPECT_FALSE(db.table_exists("order%"));
  EXPECT_FALSE(db.table_exists("order_"));
  EXPECT_FALSE(db.table_exists("x' OR '1'='1"));
  EXPECT_FALSE(db.table_exists(""));
}

TEST_F(SqliteTableTest, NamesAndDefinitions) {
  ASSERT_TRUE(
      db.execute("create table b(x); create table a(x); create view v as select 1;"
                 "create temp table tt(y);"));
  // The names come back sorted, not in creation order ("b" was made first). The third argument
  // lists temp tables only.
  EXPECT_EQ(db.table_names(true, false), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(db.table_names(false, true), (std::vector<std::string>{"v"}));
  EXPECT_EQ(db.table_names(true, true), (std::vector<std::string>{"a", "b", "v"}));
  EXPECT_EQ(db.table_names(true, false, true), (std::vector<std::string>{"tt"}));
  EXPECT_TRUE(db.table_names(false, false).empty());
  EXPECT_EQ(db.create_sql("a"), "CREATE TABLE a(x)");
  EXPECT_EQ(db.create_sql("tt"), "CREATE TABLE tt(y)");
  // create_sql compares names exactly, unlike table_exists, so "A" finds nothing.
  EXPECT_EQ(db.create_sql("A"), "");  // exact name
}

TEST_F(SqliteTableTest, ShortErrorTextIsCutOnACharacterBoundary) {
  EXPECT_EQ(db.short_error_text(), "");  // "not an error"
  // An odd number of ASCII bytes before the Chinese text puts byte 199 inside a character.
  std::string name = "x";
  // "no such table: x" is 16 ASCII bytes, so each double-byte character starts at an even offset
  // and offset 198 is a lead byte. Keeping whole characters drops it, giving 198 bytes; the check
  // also accepts 199.
  for (int i = 0; i < 150; ++i) name += "表"_gbk;
  EXPECT_FALSE(db.execute("select * from " + quote_identifier(name)));
  const std::string text = db.short_error_text();
  EXPECT_LE(text.size(), 199u);
  EXPECT_GE(text.size(), 198u);
  EXPECT_EQ(text.rfind("no such table: ", 0), 0u);
  // Whole characters only: the text converts back without a broken last character.
  EXPECT_EQ(utf8_to_gbk(gbk_to_utf8(text)), text);
}

TEST_F(SqliteTableTest, CreateTableBuildsTypeWords) {
  // Each field is {name, type code, size}. The expected text pairs -1 with INTEGER PRIMARY KEY, 10
  // with size 20 with TEXT(20), 0 with no type word and 99 with NONE. The field with an empty name
  // is left out, and names with spaces are quoted.
  std::vector<SqliteFieldInfo> fields = {{"id", -1, 0},   {"n", 3, 0},    {"d", 5, 0},
                                         {"t", 10, 20},   {"b", 11, 0},   {"", 10, 0},
                                         {"plain", 0, 0}, {"odd", 99, 0}, {"my col", 8, 0}};
  ASSERT_TRUE(create_table(db, "new table", fields));
  EXPECT_EQ(db.create_sql("new table"),
            "CREATE TABLE \"new table\" (\"id\" INTEGER PRIMARY KEY, \"n\" INTEGER, \"d\" NUMERIC, "
            "\"t\" TEXT(20), \"b\" BLOB, \"plain\", \"odd\" NONE, \"my col\" TEXT)");
  EXPECT_TRUE(drop_table(db, "new table"));
  EXPECT_FALSE(db.table_exists("new table"));
  // An empty table name makes create_table fail.
  EXPECT_FALSE(create_table(db, "", fields));
}

TEST_F(SqliteTableTest, OpensWithCountAndAlias) {
  // The column named _rowid_ holds text that looks like SQL, so the alias must fall back to
  // "rowid" rather than use that column.
  ASSERT_TRUE(
      db.execute("create table t(_rowid_ text, v); insert into t values('1 OR 1=1', 'a');"
                 "insert into t values('2', 'b'); create view w as select v from t;"
                 "create table k(a primary key) without rowid;"));
  SqliteTable table;
  ASSERT_TRUE(table.open(db, "t"));
  EXPECT_EQ(table.column_names(), (std::vector<std::string>{"_rowid_", "v"}));
  ASSERT_TRUE(table.count_rows());
  EXPECT_EQ(table.row_count(), 2);
  EXPECT_EQ(table.rowid_alias(), "rowid");
  ASSERT_TRUE(table.open(db, "w"));
  EXPECT_TRUE(table.is_view());
  EXPECT_FALSE(table.rows_addressable());
  ASSERT_TRUE(table.open(db, "k"));
  EXPECT_FALSE(table.rows_addressable());
  // A failed open also closes the table that was open before it.
  EXPECT_FALSE(table.open(db, "missing"));
  EXPECT_FALSE(table.is_open());
}

TEST_F(SqliteTableTest, TellsWhyRowsCannotBeWritten) {
  // The engine's column limit: every column plus the row id is one too many.
  const int limit = sqlite3_limit(db.handle(), SQLITE_LIMIT_COLUMN, -1);
  std::string columns;
  for (int i = 1; i <= limit; ++i) columns += (i > 1 ? ", c" : "c") + std::to_string(i);
  ASSERT_TRUE(db.execute("create table wide(" + columns + "); insert into wide(c1, c" +
                         std::to_string(limit) +
                         ") values('first', 'last');"
                         "create table plain(v); create view w as select 1;"
                         "create table keyed(a primary key) without rowid;"
                         "create table shadowed(rowid, _rowid_, oid);"));
  struct Case {
    const char* name;
    ReadOnly why;
  } cases[] = {{"plain", ReadOnly::kNo},
               {"w", ReadOnly::kView},
               {"keyed", ReadOnly::kWithoutRowid},
               {"shadowed", ReadOnly::kRowidShadowed},
               {"wide", ReadOnly::kTooManyColumns}};
  SqliteTable table;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(table.open(db, c.name));
    EXPECT_EQ(table.read_only(), c.why);
    // A single SqliteTable is reopened for each case, so each open must reset the read-only reason
    // it found before.
    EXPECT_EQ(table.rows_addressable(), c.why == ReadOnly::kNo);
  }
  // The wide table is still read, without its row ids.
  ASSERT_TRUE(table.open(db, "wide"));
  auto rows = table.read_first_rows(10);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->rows.size(), 1u);
  EXPECT_EQ(rows->rows[0].size(), static_cast<size_t>(limit));
  EXPECT_EQ(rows->rows[0].front(), "first");
  EXPECT_EQ(rows->rows[0].back(), "last");
  EXPECT_TRUE(rows->rowids.empty());
}

TEST_F(SqliteTableTest, AStoppedReadKeepsWhatItRead) {
  ASSERT_TRUE(
      db.execute("create view endless as with recursive n(i) as (select 1 union all select i + 1 "
                 "from n) select i from n;"
                 "create view never as select count(*) from endless;"));
  SqliteTable table;
  int calls = 0;
  // Stops a while after the first rows have come.
  SqliteStoppable stoppable(db, [&] { return ++calls < 200; });
  ASSERT_TRUE(table.open(db, "endless"));
  auto rows = table.read_first_rows(1000);
  ASSERT_TRUE(rows);
  EXPECT_FALSE(rows->stopped);
  EXPECT_EQ(rows->rows.size(), 1000u);
  // The first 1000 rows of the endless view arrive before the stop. The count then runs until it
  // is interrupted and fails.
  EXPECT_FALSE(table.count_rows());
  EXPECT_TRUE(was_interrupted(db));
  EXPECT_TRUE(stoppable.stopped());
  // The interrupted count still keeps the rows it had counted so far.
  EXPECT_GT(table.row_count(), 1000);

  // A read whose first row never comes.
  ASSERT_TRUE(table.open(db, "never"));
  // The view's only row needs the endless count, so the stop comes before any row. The result is
  // still returned, with stopped set and no rows.
  rows = table.read_first_rows(1000);
  ASSERT_TRUE(rows);
  EXPECT_TRUE(rows->stopped);
  EXPECT_TRUE(rows->rows.empty());
}

TEST_F(SqliteTableTest, ReadsOnlyTheFirstRowsInRowIdOrderAndUpdatesByRowId) {
  ASSERT_TRUE(
      db.execute("create table t(id integer primary key, v, b blob);"
                 "insert into t values(5, 'five', x'00ff'), (2, NULL, NULL), (9, 'nine', NULL);"));
  SqliteTable table;
  ASSERT_TRUE(table.open(db, "t"));
  // Rows come back in row-id order (2, 5) even though they were inserted as 5, 2, 9. NULL reads as
  // an empty string and a blob as its raw bytes.
  auto rows = table.read_first_rows(2);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->columns, (std::vector<std::string>{"id", "v", "b"}));
  EXPECT_EQ(rows->rowids, (std::vector<std::int64_t>{2, 5}));
  EXPECT_EQ(rows->rows, (std::vector<std::vector<std::string>>{
                            {"2", "", ""}, {"5", "five", std::string("\0\xff", 2)}}));
  // update_field returns the row id the row has after the write.
  EXPECT_EQ(table.update_field(5, 1, std::string("FIVE")), 5);
  EXPECT_EQ(db.query_int("select count(*) from t where v = 'FIVE'"), 1);
  // Writing the row-id column gives the row's new id.
  EXPECT_EQ(table.update_field(5, 0, std::string("7")), 7);
  // Row 5 no longer exists and column 3 is past the last column, so both updates give nullopt.
  EXPECT_EQ(table.update_field(5, 1, std::string("gone")), std::nullopt);
  EXPECT_EQ(table.update_field(7, 3, std::string("no column")), std::nullopt);
}

TEST_F(SqliteTableTest, LongTextsAreReadOnlyToTheirStartAndRealsWithEveryDigit) {
  // Row 1: a GBK text whose byte 5 is the lead byte of its third character.
  ASSERT_TRUE(db.execute("create table t(v)"));
  ASSERT_TRUE(db.execute("insert into t values(?1), ('short'), (1.0 / 3)", {"a中文bc"_gbk}));
  SqliteTable table;
  ASSERT_TRUE(table.open(db, "t"));
  // With a limit of 4 bytes, "a中文bc" (7 bytes) keeps only "a中" (3 bytes), since a fourth byte
  // would split 文. "short" keeps 4 of its 5 bytes, and the real value is not cut. Each entry in
  // cut_texts records the row index and the full byte length.
  auto rows = table.read_first_rows(10, 4);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->rows,
            (std::vector<std::vector<std::string>>{{"a中"_gbk}, {"shor"}, {"0.3333333333333333"}}));
  ASSERT_EQ(rows->cut_texts.size(), 2u);
  EXPECT_EQ(rows->cut_texts[0].row, 0u);
  EXPECT_EQ(rows->cut_texts[0].bytes, 7u);
  EXPECT_EQ(rows->cut_texts[1].row, 1u);
  EXPECT_EQ(rows->cut_texts[1].bytes, 5u);
  // A single read gives the whole value.
  EXPECT_EQ(table.read_field(1, 0), "a中文bc"_gbk);
  EXPECT_EQ(table.read_field(3, 0), "0.3333333333333333");
}
