/*
 * Tests the schema commands (renaming tables and views, redefining, dropping and creating views)
 * by scripting the replies to their boxes and checking the manager's database and grid afterwards.
 * Each test opens a fresh database through the fixture. A reply is queued with prompts.answer
 * before the command runs, and every box the command showed is read back through prompts.seen.
 * prompts.clear between steps keeps earlier boxes out of the checks, so the order is always clear,
 * then answer, then command.
 */
#include "dbmanager/schema_commands.h"
#include "dbmanager/startup.h"
#include "dbmanager/structure_tree.h"
#include "dbmanager/transactions.h"
#include "platform/text.h"
#include "tests/dbmanager/manager_fixture.h"

using namespace dunlin_test;
using platform::PromptReply;

namespace {

// An OK reply carrying the typed text. An empty optional gives no text; in the rename cases this
// ends the command with no further box and leaves the table as it was.
PromptReply typed(std::optional<std::string> text) {
  return PromptReply{platform::kAnswerOk, std::move(text)};
}

}  // namespace

class SchemaCommands : public ManagerTest {
 protected:
  // Builds a.sdb from the given SQL and starts the manager on it.
  void open(const std::string& sql) { start({make_db("a.sdb", sql)}); }
  // The text of every box seen so far, in order, so a test can compare the whole sequence or only
  // its last entry.
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const platform::Prompt& p : prompts.seen()) out.push_back(p.text);
    return out;
  }
};

// renamed_view_sql swaps the name after CREATE VIEW for the quoted new one and keeps the rest. A
// bracketed name matches regardless of case ([Recent] for recent), and IF NOT EXISTS is removed.
// It returns an empty string for an empty text, for another name, or when a line break separates
// CREATE and VIEW or follows the name.
TEST(RenamedViewSql, ReplacesOnlyTheName) {
  struct Case {
    std::string sql, old_name, expected;
  } cases[] = {
      {"CREATE VIEW recent AS SELECT * FROM orders", "recent",
       "CREATE VIEW \"latest\" AS SELECT * FROM orders"},
      {"create view recent as select 1", "recent", "create view \"latest\" as select 1"},
      {"CREATE VIEW \"my v\"(a, b) AS SELECT 1, 2", "my v",
       "CREATE VIEW \"latest\"(a, b) AS SELECT 1, 2"},
      {"CREATE VIEW [Recent] AS SELECT 1", "recent", "CREATE VIEW \"latest\" AS SELECT 1"},
      {"CREATE VIEW IF NOT EXISTS recent AS SELECT 1", "recent",
       "CREATE VIEW \"latest\" AS SELECT 1"},
      {"CREATE VIEW recent\nAS SELECT 1", "recent", ""},
      {"CREATE\nVIEW recent AS SELECT 1", "recent", ""},
      {"CREATE VIEW other AS SELECT 1", "recent", ""},
      {"", "recent", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dunlin::renamed_view_sql(c.sql, c.old_name, "latest"), c.expected) << c.sql;
}

TEST_F(SchemaCommands, RenamesATableOrSaysWhyNot) {
  struct Case {
    const char* select;  // nullptr: nothing selected
    std::optional<std::string> typed;
    std::string message;
    const char* table_after;
  } cases[] = {
      {nullptr, {}, "请先选择要改名的表！"_gbk, "t"},
      {"t", std::nullopt, "", "t"},
      {"t", "", "表名称不能为空！"_gbk, "t"},
      {"t", "t", "您输入的表名称与原名称相同！无需修改。"_gbk, "t"},
      {"t", "u",
       "修改表名称时发生错误！错误信息如下：\r\n\r\nthere is already another table or index with "
       "this name: u"_gbk,
       "t"},
      {"t", "new \"name\"", "已成功修改表名称！"_gbk, "new \"name\""},
  };
  open("create table t(x); create table u(y); insert into t values(1);");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    if (c.select) select(c.select);
    prompts.clear();
    // A reply is queued only when a box will ask for one. With nothing selected the command just
    // warns, so no reply is queued.
    if (c.typed || c.select) prompts.answer(typed(c.typed));
    dunlin::on_rename_table_menu();
    auto seen = prompts.seen();
    // With a table selected, the first box is the name input, prefilled with the old name. It is
    // removed so the remaining boxes hold only the outcome.
    if (c.select) {
      ASSERT_GE(seen.size(), 1u);
      EXPECT_EQ(seen[0].text, "请输入新的表名称："_gbk);
      EXPECT_EQ(seen[0].title, "请输入："_gbk);  // the default caption
      EXPECT_EQ(seen[0].initial, c.select);
      seen.erase(seen.begin());
    }
    if (c.message.empty()) {
      EXPECT_TRUE(seen.empty());
    } else {
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].text, c.message);
    }
    // The name is quoted, so new "name" keeps its inner quotes, and the one row inserted at open
    // is found under it.
    EXPECT_EQ(g().manager_db.query_int("select count(*) from " +
                                       platform::quote_identifier(c.table_after)),
              1);
  }
  // The renamed table is listed and shown.
  EXPECT_EQ(dunlin::selected_object_name(), "new \"name\"");
  EXPECT_EQ(w().高级表格1.cell(1, 1), "1");
}

TEST_F(SchemaCommands, RenamingAViewInsideTheUsersTransactionKeepsTheirWork) {
  open("create table t(x); create view \"my v\"(a) as select x from t;");
  // This opens the user's own transaction; the 42 inserted next is uncommitted work that both
  // renames must leave in place.
  dunlin::on_begin_menu();
  ASSERT_TRUE(g().manager_db.execute("insert into t values(42)"));
  select("my v");
  prompts.clear();
  prompts.answer(typed("renamed"));
  dunlin::on_rename_view_menu();
  EXPECT_EQ(texts().back(), "已成功修改视图名称！"_gbk);
  // A failing rename inside the same transaction undoes only itself.
  select("renamed");
  prompts.answer(typed("t"));
  dunlin::on_rename_view_menu();
  EXPECT_EQ(texts().back(),
            "修改视图名称时发生错误！错误信息如下：\r\n\r\ntable \"t\" already exists"_gbk);
  // The commit succeeds and 42 is then read through the new name, which shows that neither rename
  // ended the user's transaction.
  dunlin::on_commit_menu();
  EXPECT_EQ(texts().back(), "已成功提交事务。"_gbk);
  EXPECT_EQ(g().manager_db.query_int("select a from renamed"), 42);
  EXPECT_FALSE(g().manager_db.table_exists("my v"));
}

// A line break after the name is a shape renamed_view_sql does not match, so the rename reports an
// error with an empty detail and v keeps its name.
TEST_F(SchemaCommands, AViewTextOfAnotherShapeKeepsItsName) {
  open("create table t(x); create view v\nas select x from t;");
  select("v");
  prompts.answer(typed("w"));
  dunlin::on_rename_view_menu();
  EXPECT_EQ(texts().back(), "修改视图名称时发生错误！错误信息如下：\r\n\r\n"_gbk);
  EXPECT_TRUE(g().manager_db.table_exists("v"));
}

TEST_F(SchemaCommands, ABadDefinitionLeavesTheViewAsItWas) {
  open("create table t(x); insert into t values(5); CREATE VIEW v AS   select x from t;");
  const std::string before = g().manager_db.create_sql("v");
  select("v");
  prompts.answer(typed("select * from nothere"));
  dunlin::modify_view_by_input();
  auto seen = prompts.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].title, "修改视图"_gbk);
  // The input box offers a template, not the view's current text.
  EXPECT_EQ(seen[0].initial, "SELECT * FROM <表名>"_gbk);
  EXPECT_EQ(seen[1].text, "修改视图失败！错误信息如下：\r\n\r\nno such table: main.nothere"_gbk);
  // The failed redefinition leaves the stored statement exactly as before, including its extra
  // spaces.
  EXPECT_EQ(g().manager_db.create_sql("v"), before);

  prompts.clear();
  prompts.answer(typed("select x * 10 as y from t"));
  dunlin::modify_view_by_input();
  EXPECT_EQ(texts().back(), "视图修改成功。"_gbk);
  EXPECT_EQ(g().manager_db.query_int("select y from v"), 50);
  EXPECT_EQ(w().高级表格1.cell(1, 1), "50");  // shown anew

  select("t");
  prompts.clear();
  dunlin::modify_view_by_input();
  // With a table selected, only the warning appears and no input box is shown.
  EXPECT_EQ(texts(), std::vector<std::string>{"请先选中一个视图，然后执行修改操作！"_gbk});
}

TEST_F(SchemaCommands, DropAsksFirst) {
  open("create table a(x); create table b(y); create view v as select 1;");
  select("a");
  for (int answer : {platform::kAnswerNo, platform::kAnswerCancel}) {
    prompts.clear();
    prompts.answer(PromptReply{answer, {}});
    dunlin::on_drop_table_menu();
    EXPECT_EQ(texts(), std::vector<std::string>{"您确认要删除表 a 吗？"_gbk});
    EXPECT_EQ(prompts.seen()[0].flags, platform::kButtonsYesNoCancel | platform::kIconQuestion);
    EXPECT_TRUE(g().manager_db.table_exists("a"));
  }
  prompts.clear();
  prompts.answer(PromptReply{platform::kAnswerYes, {}});
  // Toolbar button 6, answered Yes, drops the selected table, as the menu command would.
  dunlin::on_toolbar_clicked(6);
  EXPECT_EQ(texts().back(), "已删除。"_gbk);
  EXPECT_FALSE(g().manager_db.table_exists("a"));
  // The item now at the same place is shown.
  EXPECT_EQ(dunlin::selected_object_name(), "b");
  EXPECT_EQ(w().高级表格1.cell(0, 1), "");

  // The view statement does not drop a table.
  prompts.clear();
  prompts.answer(PromptReply{platform::kAnswerYes, {}});
  // b is still selected, and a view drop on a table fails with an error icon and leaves b.
  dunlin::on_drop_view_menu();
  EXPECT_EQ(texts().back(), "删除失败！"_gbk);
  EXPECT_EQ(prompts.seen().back().flags, platform::kIconError);
  EXPECT_TRUE(g().manager_db.table_exists("b"));
}

TEST_F(SchemaCommands, NewViewRunsTheTypedText) {
  open("create table t(x);");
  prompts.answer(typed("CREATE VIEW w AS select x from t"));
  // Toolbar button 8 opens the new-view input with a template; tree_texts()[2] is the views
  // branch, now counting one.
  dunlin::on_toolbar_clicked(8);
  EXPECT_EQ(prompts.seen()[0].initial, "CREATE VIEW <视图名称> AS <select语句>"_gbk);
  EXPECT_EQ(texts().back(), "执行成功。"_gbk);
  EXPECT_EQ(tree_texts()[2], "视图 (1)"_gbk);

  prompts.clear();
  prompts.answer(typed("CREATE VIEW <视图名称> AS <select语句>"_gbk));
  // Submitting the template unchanged fails at its "<". The error text and code 1 of that attempt
  // stay available to the two show commands that follow.
  dunlin::create_view_by_input();
  EXPECT_EQ(texts().back(), "执行失败！"_gbk);
  EXPECT_EQ(prompts.seen().back().flags, platform::kIconError);
  dunlin::show_last_error_text();
  EXPECT_EQ(texts().back(), "最近一次操作的错误信息：near \"<\": syntax error"_gbk);
  EXPECT_EQ(prompts.seen().back().title, "取错误文本()："_gbk);
  dunlin::show_last_error_code();
  EXPECT_EQ(texts().back(), "最近一次操作的错误码：1"_gbk);
  EXPECT_EQ(prompts.seen().back().title, "取错误码()："_gbk);
}
