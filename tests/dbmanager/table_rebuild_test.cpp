/*
 * Tests the rebuild that turns designer records into a new table layout. The Rebuild fixture opens
 * a new file in a temporary directory. load() parses a table's stored CREATE statement into
 * untouched DesignField records, tests edit those records, and rebuild() runs validate_design and
 * then rebuild_table_layout with the deleted columns. A rebuild reports kDone, kFailed with the
 * engine's message, or kRefused with a message of its own. snapshot() captures the schema rows and
 * the table's data so failing cases can show nothing changed. Two free tests cover
 * validate_design's first-problem reporting and the temporary table name.
 */
#include "dbmanager/table_rebuild.h"

#include <gtest/gtest.h>

#include "dbmanager/table_definition.h"
#include "platform/text.h"
#include "tests/dbmanager/manager_fixture.h"
#include "tests/support/temp_dir.h"

using dunlin::DesignField;
using dunlin::RebuildResult;

namespace {

class Rebuild : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(db.open(dir.file("a.sdb"), true)); }

  // A fatal assertion in a void helper returns from the helper only; the engine's error text is
  // printed with it.
  void run(const std::string& sql) { ASSERT_TRUE(db.execute(sql)) << db.error_text(); }
  // The designer's records of a table as loaded, untouched.
  std::vector<DesignField> load(const std::string& table) {
    std::vector<DesignField> records;
    auto definition = dunlin::parse_table_definition(db.create_sql(table));
    EXPECT_TRUE(definition);
    if (!definition) return records;
    for (const dunlin::ColumnDeclaration& c : definition->columns) {
      DesignField f;
      // An untouched field has its original name, type and length equal to the current ones. The
      // numeric length is kept both as text for the length cell and as a number.
      f.name = f.original_name = c.name;
      f.type = f.original_type = c.display_type;
      f.length = std::to_string(c.length);
      f.original_length = c.length;
      records.push_back(f);
    }
    return records;
  }
  // A new field has no original name and is marked is_new, so the rebuild adds it rather than
  // copying an old column.
  static DesignField added(const std::string& name, const std::string& type) {
    DesignField f;
    f.name = name;
    f.type = type;
    f.is_new = true;
    return f;
  }
  RebuildResult rebuild(const std::string& table, const std::vector<DesignField>& records) {
    // validate_design returns either a problem or the designed fields. The EXPECT records a wrong
    // alternative, and std::get then throws bad_variant_access.
    auto fields = dunlin::validate_design(records);
    EXPECT_TRUE(std::holds_alternative<std::vector<dunlin::DesignedField>>(fields));
    return dunlin::rebuild_table_layout(db, table,
                                        std::get<std::vector<dunlin::DesignedField>>(fields),
                                        dunlin::deleted_columns(records));
  }
  std::vector<std::vector<std::string>> rows(const std::string& sql) {
    platform::SqliteDataset set(db);
    EXPECT_TRUE(set.open(sql)) << db.error_text();
    return set.rows();
  }
  // Everything of the file that a failed rebuild must leave as it was.
  std::vector<std::vector<std::string>> snapshot(const std::string& table) {
    // Schema rows are sorted by name and every data row is taken with its rowid. A changed
    // definition, a renumbered row or a leftover temporary table would make the snapshot differ.
    auto all = rows("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name");
    auto data = rows("SELECT rowid, * FROM " + platform::quote_identifier(table));
    all.insert(all.end(), data.begin(), data.end());
    return all;
  }

  test_support::TempDir dir;
  platform::SqliteDB db;
};

using Rows = std::vector<std::vector<std::string>>;

}  // namespace

TEST(DesignValidation, FirstProblemIsReported) {
  auto field = [](std::string name, std::string type, std::string length, bool deleted = false) {
    DesignField f;
    f.name = name;
    f.type = type;
    f.length = length;
    f.deleted = deleted;
    return f;
  };
  struct Case {
    std::vector<DesignField> records;
    int row, column;
    std::string message;
  } cases[] = {
      {{field("a", "", "0"), field("  ", "", "0")}, 2, 1, "字段名称不能为空！"_gbk},
      {{field("x", "", "", true), field("b", "日期", "0")},
       1,
       2,
       "字段 b 的类型设置错误！请从下拉列表中选取。"_gbk},
      {{field(" c ", "文本型"_gbk, "-3")}, 1, 3, "字段 c 的最大文本长度不能为负数！"_gbk},
      {{field("a", "", "0", true)}, 0, 0, "尚未添加任何字段！"_gbk},
      {{}, 0, 0, "尚未添加任何字段！"_gbk},
  };
  for (const Case& c : cases) {
    auto result = dunlin::validate_design(c.records);
    ASSERT_TRUE(std::holds_alternative<dunlin::DesignProblem>(result)) << c.message;
    const auto& problem = std::get<dunlin::DesignProblem>(result);
    EXPECT_EQ(problem.row, c.row);
    EXPECT_EQ(problem.column, c.column);
    EXPECT_EQ(problem.message, c.message);
  }
  // Name and type are trimmed, and only the leading whole number of the length is kept: "20.7abc"
  // gives 20.
  auto good = dunlin::validate_design({field(" a ", " 文本型 "_gbk, "20.7abc")});
  auto& fields = std::get<std::vector<dunlin::DesignedField>>(good);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].info.name, "a");
  EXPECT_EQ(fields[0].info.type, 10);
  EXPECT_EQ(fields[0].info.length, 20);
}

TEST(TemporaryTable, NameHasTheTableAndNoMinus) {
  const std::string name = dunlin::temporary_table_name("info");
  // Only the prefix, the suffix and the absence of '-' are fixed; the middle is not checked.
  EXPECT_EQ(name.rfind("__temp_info_", 0), 0u);
  EXPECT_EQ(name.substr(name.size() - 5), "_temp");
  EXPECT_EQ(name.find('-'), std::string::npos);
}

TEST_F(Rebuild, RenamedInsertedAndDeletedFields) {
  run("create table t(a INTEGER, b TEXT, gone BLOB);"
      "insert into t values(1,'x',x'00'),(2,'y',x'01')");
  auto records = load("t");
  records[1].name = "c";
  records[2].deleted = true;
  // b is renamed c, gone is deleted, and the new integer field fresh goes between a and c.
  records.insert(records.begin() + 1, added("fresh", "整数型"_gbk));
  ASSERT_EQ(rebuild("t", records).status, RebuildResult::kDone);
  // The columns are now a, fresh and c: fresh is empty and c keeps b's values.
  EXPECT_EQ(rows("select * from t"), (Rows{{"1", "", "x"}, {"2", "", "y"}}));
  EXPECT_EQ(rows("select count(*) from t where fresh is null"), (Rows{{"2"}}));
  EXPECT_EQ(rows("select name from pragma_table_info('t')"), (Rows{{"a"}, {"fresh"}, {"c"}}));
  // The escaped underscores make LIKE look for a literal __temp prefix; no such table may remain.
  EXPECT_EQ(rows("select count(*) from sqlite_master where name like '\\_\\_temp%' escape '\\'"),
            (Rows{{"0"}}));
}

TEST_F(Rebuild, ChangedTypeConvertsByAffinity) {
  // Changing to the integer type converts '12' to integer 12 by INTEGER affinity, while 'abc'
  // cannot convert and stays text.
  run("create table t(v TEXT); insert into t values('12'),('abc')");
  auto records = load("t");
  records[0].type = "整数型"_gbk;
  ASSERT_EQ(rebuild("t", records).status, RebuildResult::kDone);
  EXPECT_EQ(rows("select typeof(v), v from t"), (Rows{{"integer", "12"}, {"text", "abc"}}));
  // Only the changed declaration is rewritten, with its name quoted.
  EXPECT_EQ(db.create_sql("t"), "CREATE TABLE t(\"v\" INTEGER)");
}

TEST_F(Rebuild, RowIdsRenumberedWithoutKeyAndKeptWithOne) {
  // t has no INTEGER PRIMARY KEY, so the copied rows get new rowids 1, 2 and 3 in order. k's id is
  // its rowid and keeps 3, 7 and 9.
  run("create table t(v); insert into t(rowid, v) values(3,'a'),(7,'b'),(9,'c');"
      "create table k(id INTEGER PRIMARY KEY, v); insert into k values(3,'a'),(7,'b'),(9,'c')");
  ASSERT_EQ(rebuild("t", load("t")).status, RebuildResult::kDone);
  EXPECT_EQ(rows("select rowid, v from t"), (Rows{{"1", "a"}, {"2", "b"}, {"3", "c"}}));
  ASSERT_EQ(rebuild("k", load("k")).status, RebuildResult::kDone);
  EXPECT_EQ(rows("select rowid, v from k"), (Rows{{"3", "a"}, {"7", "b"}, {"9", "c"}}));
}

TEST_F(Rebuild, UntouchedDeclarationsAndConstraintsAreKept) {
  // Untouched declarations must come back as stored, and the table constraint UNIQUE (n, c) stays
  // at the end.
  run("create table t(id INTEGER PRIMARY KEY AUTOINCREMENT, n TEXT NOT NULL DEFAULT 'z', "
      "d DATETIME, b NUMERIC(10,2), c, UNIQUE (n, c));"
      "insert into t(n, d, b, c) values('p', '2020-01-01', 1.5, 'after b')");
  auto records = load("t");
  ASSERT_EQ(records.size(), 5u);  // the table constraint is not a field
  records[2].name = "d2";
  records.push_back(added("e", "文本型"_gbk));
  ASSERT_EQ(rebuild("t", records).status, RebuildResult::kDone);
  // Only the renamed d2 and the new e are rewritten with quoted names; the rest keep their stored
  // text.
  EXPECT_EQ(db.create_sql("t"),
            "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, n TEXT NOT NULL DEFAULT 'z', "
            "\"d2\" DATETIME, b NUMERIC(10,2), c, \"e\" TEXT, UNIQUE (n, c))");
  // The column after a NUMERIC(10,2) keeps its own values.
  EXPECT_EQ(rows("select id, n, d2, b, c, e from t"),
            (Rows{{"1", "p", "2020-01-01", "1.5", "after b", ""}}));
  // NOT NULL on n survives, so inserting NULL fails.
  EXPECT_FALSE(db.execute("insert into t(n) values(null)"));
}

// Declarations kept as stored keep their comments; a "--" one never swallows what follows it.
TEST_F(Rebuild, CommentsStayInTheirDeclarations) {
  run("create table t(a INT -- the key\n, b TEXT /* b, c */, c -- last\n); "
      "insert into t values(1, 'x', 'y')");
  auto records = load("t");
  // b's type changes, so its declaration is rewritten without the block comment it held. The "--"
  // comments of a and c keep their newline, so the comma and the new column after them are not
  // commented out.
  records[1].type = "整数型"_gbk;
  records.push_back(added("d", "文本型"_gbk));
  ASSERT_EQ(rebuild("t", records).status, RebuildResult::kDone) << db.error_text();
  EXPECT_EQ(db.create_sql("t"),
            "CREATE TABLE t(a INT -- the key\n, \"b\" INTEGER, c -- last\n, \"d\" TEXT)");
  EXPECT_EQ(rows("select a, b, c, d from t"), (Rows{{"1", "x", "y", ""}}));
}

TEST_F(Rebuild, IndexesAndTriggersMadeAgainWhereTheyApply) {
  // t_a indexes a kept column, t_b the column that is deleted.
  run("create table t(a, b); create table log(x);"
      "create index t_a on t(a); create unique index t_b on t(b);"
      "create trigger t_ins after insert on t begin insert into log values(new.a); end;"
      "insert into t values(1, 2)");
  auto records = load("t");
  records[1].deleted = true;
  RebuildResult result = rebuild("t", records);
  ASSERT_EQ(result.status, RebuildResult::kDone);
  // The index on the deleted column cannot be made again and is reported in lost; t_a and trigger
  // t_ins come back.
  EXPECT_EQ(result.lost, std::vector<std::string>{"t_b"});
  EXPECT_EQ(rows("select name from sqlite_master where tbl_name = 't' and type != 'table' "
                 "order by name"),
            (Rows{{"t_a"}, {"t_ins"}}));
  // The trigger still fires: inserting 5 logs 5 after the earlier 1.
  run("insert into t values(5)");
  EXPECT_EQ(rows("select x from log"), (Rows{{"1"}, {"5"}}));
}

TEST_F(Rebuild, NoKeptFieldRecreatesTheTable) {
  // With no field kept, the table is made from new fields only and its old rows are gone, so the
  // count is 0.
  run("create table t(a); insert into t values(1)");
  auto records = load("t");
  records[0].deleted = true;
  records.push_back(added("z", ""));
  ASSERT_EQ(rebuild("t", records).status, RebuildResult::kDone);
  EXPECT_EQ(rows("select count(*) from t"), (Rows{{"0"}}));
  EXPECT_EQ(rows("select name from pragma_table_info('t')"), (Rows{{"z"}}));
}

TEST_F(Rebuild, FailuresLeaveTheTableAsItWas) {
  run("create table t(a TEXT, b); insert into t values('x', 1), ('x', 2)");
  const auto before = snapshot("t");
  {
    auto records = load("t");
    // 'x' is no integer, so copying it into an INTEGER PRIMARY KEY fails with datatype mismatch.
    records[0].type = "主键（自增字段）"_gbk;  // 'x' twice cannot be a row id
    RebuildResult result = rebuild("t", records);
    EXPECT_EQ(result.status, RebuildResult::kFailed);
    EXPECT_EQ(result.message, "datatype mismatch");
    EXPECT_EQ(snapshot("t"), before);
  }
  {
    // With both values '5', they convert to integer 5 and then collide, giving a UNIQUE failure
    // instead.
    run("update t set a = '5'");
    const auto same_key = snapshot("t");
    auto records = load("t");
    records[0].type = "主键（自增字段）"_gbk;
    RebuildResult result = rebuild("t", records);
    EXPECT_EQ(result.status, RebuildResult::kFailed);
    EXPECT_NE(result.message.find("UNIQUE constraint failed"), std::string::npos);
    EXPECT_EQ(snapshot("t"), same_key);
  }
  {
    // The rows double with 6000-character hex texts. The file is then capped at its current page
    // count, so the copy runs out of pages and fails as a full disk.
    run("update t set a = 'x'; insert into t select hex(zeroblob(3000)), 3 from t");
    const auto full = snapshot("t");
    const auto pages = rows("pragma page_count")[0][0];
    run("pragma max_page_count = " + pages);
    auto records = load("t");
    records[1].name = "c";
    RebuildResult result = rebuild("t", records);
    EXPECT_EQ(result.status, RebuildResult::kFailed);
    EXPECT_EQ(result.message, "database or disk is full");
    // The cap is raised again before the snapshot is compared.
    run("pragma max_page_count = 1000000");
    EXPECT_EQ(snapshot("t"), full);
  }
}

TEST_F(Rebuild, KeptFieldWithoutItsColumnIsRefused) {
  run("create table t(a, b); insert into t values(1, 2)");
  const auto before = snapshot("t");
  auto records = load("t");
  // An original_name the table lacks is refused before anything changes.
  records[1].original_name = "nowhere";
  RebuildResult result = rebuild("t", records);
  EXPECT_EQ(result.status, RebuildResult::kRefused);
  EXPECT_EQ(result.message, "表 t 中没有字段 nowhere，无法修改表！"_gbk);
  EXPECT_EQ(snapshot("t"), before);
}

TEST_F(Rebuild, OpenTransactionOfTheUserSurvives) {
  run("create table t(a); create table other(x); insert into t values(1)");
  run("begin; insert into other values('mine')");
  auto records = load("t");
  records[0].name = "b";
  // The rebuild runs inside the user's own transaction: autocommit stays off, and the rollback
  // undoes both 'mine' and the rename, leaving column a.
  ASSERT_EQ(rebuild("t", records).status, RebuildResult::kDone);
  EXPECT_EQ(sqlite3_get_autocommit(db.handle()), 0);
  EXPECT_EQ(rows("select x from other"), (Rows{{"mine"}}));
  run("rollback");
  EXPECT_EQ(rows("select count(*) from other"), (Rows{{"0"}}));
  EXPECT_EQ(rows("select name from pragma_table_info('t')"), (Rows{{"a"}}));
}

TEST_F(Rebuild, ForeignKeysNeverCascade) {
  run("pragma foreign_keys = on;"
      "create table p(id INTEGER PRIMARY KEY, v);"
      "create table c(pid REFERENCES p(id) ON DELETE CASCADE);"
      "insert into p values(1, 'a'); insert into c values(1)");
  auto records = load("p");
  records[1].name = "w";
  ASSERT_EQ(rebuild("p", records).status, RebuildResult::kDone);
  EXPECT_EQ(rows("select count(*) from c"), (Rows{{"1"}}));
  EXPECT_EQ(rows("pragma foreign_keys"), (Rows{{"1"}}));

  run("begin");
  const auto before = snapshot("p");
  RebuildResult refused = rebuild("p", load("p"));
  EXPECT_EQ(refused.status, RebuildResult::kRefused);
  EXPECT_EQ(snapshot("p"), before);
  run("commit");
  EXPECT_EQ(rows("select count(*) from c"), (Rows{{"1"}}));
}

TEST_F(Rebuild, HostileNameTouchesOnlyItself) {
  // Both the table name and the new column name hold quotes and SQL text. y must survive, and the
  // column is read back under its exact name b"].
  const std::string name = "x\"; DROP TABLE y; --";
  run("create table y(k); insert into y values(1);"
      "create table " +
      platform::quote_identifier(name) +
      "(a); "
      "insert into " +
      platform::quote_identifier(name) + " values('v')");
  auto records = load(name);
  records[0].name = "b\"]";
  ASSERT_EQ(rebuild(name, records).status, RebuildResult::kDone);
  EXPECT_EQ(rows("select * from y"), (Rows{{"1"}}));
  EXPECT_EQ(rows("select \"b\"\"]\" from " + platform::quote_identifier(name)), (Rows{{"v"}}));
}

TEST_F(Rebuild, EveryColumnMustBeKeptOrDeleted) {
  run("create table t(a, b, c); insert into t values(1, 2, 3)");
  const auto before = snapshot("t");
  auto records = load("t");
  records.erase(records.begin() + 1);  // a design that lost b on the way
  // b's record is gone without being marked deleted, so the rebuild refuses rather than drop b's
  // data.
  RebuildResult result = rebuild("t", records);
  EXPECT_EQ(result.status, RebuildResult::kRefused);
  EXPECT_EQ(result.message,
            "设计器中的字段与表 t 的字段不一致，为避免丢失数据，未作任何修改！"_gbk);
  EXPECT_EQ(snapshot("t"), before);
}

TEST_F(Rebuild, RenamesReachViewsTriggersAndConstraints) {
  // a and b swap names, gone is deleted and a new field reuses its name. The view, the trigger,
  // the CHECK on b and UNIQUE (a, b) must follow the columns, not the names.
  run("create table t(a, b CHECK (b > 0), gone, UNIQUE (a, b)); create table log(x);"
      "create view v as select a, b from t where b > 0;"
      "create trigger tr after update on t begin insert into log values(new.a || new.b); end;"
      "insert into t values('p', 1, 'x')");
  auto records = load("t");
  records[0].name = "b";  // the names swap
  records[1].name = "a";
  records[2].deleted = true;
  records.push_back(added("gone", ""));  // a new field takes the deleted one's name
  ASSERT_EQ(rebuild("t", records).status, RebuildResult::kDone) << db.error_text();
  // The column once named a, holding 'p', is now b, and the one holding 1 is now a; gone is new
  // and empty.
  EXPECT_EQ(rows("select b, a, gone from t"), (Rows{{"p", "1", ""}}));
  EXPECT_EQ(rows("select * from v"), (Rows{{"p", "1"}}));
  // The trigger's new.a || new.b now reads new.b || new.a, so setting b to 'q' logs 'q' || 1 =
  // 'q1'.
  run("update t set b = 'q'");
  EXPECT_EQ(rows("select x from log"), (Rows{{"q1"}}));
  EXPECT_FALSE(db.execute("insert into t(b, a) values('r', 0)"));  // the CHECK follows a
}

// Ids handed out once are never handed out again: the counter stays where it was, or goes up
// to the highest id the copy brings back.
TEST_F(Rebuild, AutoincrementCounterNeverGoesBack) {
  struct Case {
    std::string after_five_rows;
    bool change_layout;
    std::string counter_and_next_id;
  } cases[] = {
      {"delete from t where id >= 4", false, "5\n6\n"},
      {"delete from t", false, "5\n6\n"},
      {"delete from t where id >= 4", true, "5\n6\n"},
      // A counter lowered by hand rises to the highest id there is.
      {"delete from t where id >= 4; update sqlite_sequence set seq = 2", false, "3\n4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after_five_rows);
    // The table is dropped first, so each case starts from five new rows.
    run("drop table if exists t; create table t(id integer primary key autoincrement, v);"
        "insert into t(v) values('a'),('b'),('c'),('d'),('e');" +
        c.after_five_rows);
    auto records = load("t");
    if (c.change_layout) {
      records[1].name = "w";
      records.push_back(added("x", "文本型"_gbk));
    }
    ASSERT_EQ(rebuild("t", records).status, RebuildResult::kDone) << db.error_text();
    EXPECT_EQ(dunlin_test::sqlite_shell(dir, dir.file("a.sdb"),
                                        "select seq from sqlite_sequence where name = 't';"
                                        "insert into t(id) values(null);"
                                        "select max(id) from t;"),
              c.counter_and_next_id);
  }
}

// Generated columns are never copied into; renames reach their expressions and a new type
// keeps them.
TEST_F(Rebuild, GeneratedColumnsKeepTheirExpressions) {
  // s is virtual and d is stored. a is renamed, gone is deleted and d's type changes to 小数型.
  run("create table g(a INT, b INT, gone, s AS (a + b), d INT GENERATED ALWAYS AS (a * 2) STORED);"
      "insert into g(a, b, gone) values(1, 2, 'x'), (3, 4, 'y')");
  auto records = load("g");
  records[0].name = "a2";
  records[2].deleted = true;
  records[4].type = "小数型"_gbk;
  records.push_back(added("n", "文本型"_gbk));
  ASSERT_EQ(rebuild("g", records).status, RebuildResult::kDone) << db.error_text();
  // s and d still compute from the renamed a2: 1 + 2 = 3 and 1 * 2 = 2.
  EXPECT_EQ(rows("select a2, b, s, d, n from g"),
            (Rows{{"1", "2", "3", "2", ""}, {"3", "4", "7", "6", ""}}));
  // Hidden 2 marks the virtual s and hidden 3 the stored d, whose new declared type reads NUMERIC.
  EXPECT_EQ(rows("select name, type, hidden from pragma_table_xinfo('g') where hidden > 0"),
            (Rows{{"s", "", "2"}, {"d", "NUMERIC", "3"}}));
  // Setting a2 to 10 gives s = 12 and d = 20, so the expressions follow the rename.
  run("update g set a2 = 10 where b = 2");
  EXPECT_EQ(rows("select s, d from g where b = 2"), (Rows{{"12", "20"}}));
}

// In a file of UTF-8 texts the counter of a table with a Chinese name is kept as well.
TEST_F(Rebuild, AutoincrementCounterKeptUnderAUtf8Name) {
  db.set_text_encoding(platform::TextEncoding::kUtf8);
  platform::set_wide_text(true);
  const std::string table = platform::utf8_to_gbk("客户");
  run(
      platform::utf8_to_gbk("create table 客户(编号 integer primary key autoincrement, 名称);"
                            "insert into 客户(名称) values('a'),('b'),('c'),('d'),('e');"
                            "delete from 客户 where 编号 >= 4"));
  const RebuildResult result = rebuild(table, load(table));
  // Wide text is turned off before the ASSERT, so a failure does not leave it on for later tests.
  platform::set_wide_text(false);
  ASSERT_EQ(result.status, RebuildResult::kDone) << db.error_text();
  db.close();
  // A counter of 5 and a next id of 6 show the sequence row was kept under the Chinese name.
  EXPECT_EQ(dunlin_test::sqlite_shell(dir, dir.file("a.sdb"),
                                      "select seq from sqlite_sequence where name = '客户';"
                                      "insert into 客户(编号) values(null);"
                                      "select max(编号) from 客户;"),
            "5\n6\n");
}
