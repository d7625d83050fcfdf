#include <QApplication>
#include <QClipboard>
#include <QTimer>

#include "dbmanager/database_files.h"
#include "dbmanager/sql_window.h"
#include "dbmanager/startup.h"
#include "dbmanager/structure_tree.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"
#include "tests/dbmanager/manager_fixture.h"

using namespace dunlin_test;
using platform::PromptReply;
using test_support::write_file;

class SqlWindowTest : public ManagerTest {
 protected:
  void TearDown() override {
    dunlin::unload_sql_window();
    ManagerTest::TearDown();
  }
  void open(const std::string& sql = "create table t(x); create view v as select x from t;") {
    start({make_db("a.sdb", sql)});
    dunlin::load_sql_window();
  }
  dunlin::SqlWindow& s() { return dunlin::sql_window(); }
  void type(const std::string& sql) { platform::ui::set_text(s().编辑框_SQL语句, sql); }
  void run(const std::string& sql, bool query) {
    type(sql);
    (query ? s().单选框_查询类SQL : s().单选框_执行类SQL).setChecked(true);
    prompts.clear();
    s().按钮_确定.click();
  }
  std::string only_message() {
    auto seen = prompts.seen();
    EXPECT_EQ(seen.size(), 1u);
    return seen.empty() ? "(none)" : seen[0].text;
  }
};

TEST(SqlTemplates, OneTemplateALine) {
  struct Case {
    std::string file;
    std::vector<std::string> templates;
  } cases[] = {
      {"", {}},
      {"select 1", {"select 1"}},
      {"select 1\r\nselect 2\r\n", {"select 1", "select 2"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"a\nb\n", {"a\nb\n"}},  // bare line feeds do not end a line
      {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(dunlin::parse_sql_templates(c.file), c.templates) << c.file;
}

TEST_F(SqlWindowTest, ClassifiesByTheLeadingWord) {
  struct Case {
    std::string text;
    bool query_before;
    bool query_after;
  } cases[] = {
      {"  SELECT * from t", false, true},
      {"selected", false, true},
      {"Insert into t values(1)", true, false},
      {"\r\nupdate t set x = 1", true, false},
      {"dropped", true, false},
      {"\xA1\xA1"
       "create table u(y)",
       true, false},  // a full-width blank first
      {"pragma table_info(t)", true, true},
      {"pragma table_info(t)", false, false},
      {"with a as (select 1) select * from a", false, false},
      {"", true, true},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    (c.query_before ? s().单选框_查询类SQL : s().单选框_执行类SQL).setChecked(true);
    type(c.text);
    EXPECT_EQ(s().单选框_查询类SQL.isChecked(), c.query_after);
    EXPECT_NE(s().单选框_执行类SQL.isChecked(), c.query_after);
  }
}

TEST_F(SqlWindowTest, AQueryFillsTheMainGridWithoutALimit) {
  open(
      "create table t(x); with recursive n(i) as (select 1 union all select i + 1 from n "
      "where i < 5000) insert into t select i from n;");
  select("t");
  ASSERT_EQ(w().高级表格1.row_count(), 1001);
  run("select x, x * 2 as y from t", true);
  EXPECT_EQ(only_message(), "查询成功，查询结果已显示到主窗口表格中。"_gbk);
  platform::ui::DataGrid& grid = w().高级表格1;
  EXPECT_EQ(grid.row_count(), 5001);
  EXPECT_EQ(grid.column_count(), 3);
  EXPECT_EQ(grid.cell(0, 0), "序号"_gbk);
  EXPECT_EQ(grid.cell(0, 2), "y");
  EXPECT_EQ(grid.cell(5000, 0), "5000");
  EXPECT_EQ(grid.cell(5000, 2), "10000");
  EXPECT_FALSE(grid.editable());
  EXPECT_EQ(w().树型框1.currentItem(), w().树型框1.topLevelItem(0));
  EXPECT_FALSE(w().分组框_字段读写.isVisibleTo(&w().window));

  // No rows: the empty grid, and success all the same.
  run("select x from t where x < 0", true);
  EXPECT_EQ(only_message(), "查询成功，查询结果已显示到主窗口表格中。"_gbk);
  EXPECT_EQ(grid.row_count(), 1);
  EXPECT_EQ(grid.cell(0, 0), "序号"_gbk);
}

TEST_F(SqlWindowTest, AQueryShowsOnlyTheStartOfALongText) {
  // A cell holding megabytes would stall the grid's layout: it shows its start, as the table
  // view does.
  open("create table t(x); insert into t values(printf('%.*c', 3000000, 'a'));");
  run("select x, length(x) as n from t", true);
  EXPECT_EQ(only_message(), "查询成功，查询结果已显示到主窗口表格中。"_gbk);
  platform::ui::DataGrid& grid = w().高级表格1;
  ASSERT_EQ(grid.row_count(), 2);
  const std::string cell = grid.cell(1, 1);
  EXPECT_EQ(cell.rfind("<长文本 共3000000字节，只显示开头>aaa"_gbk, 0), 0u) << cell.substr(0, 80);
  EXPECT_LT(cell.size(), size_t{5000});
  EXPECT_EQ(grid.cell(1, 2), "3000000");
}

// The user attaches a file that is not there yet, named in Chinese: it is created under that
// name as the file system spells it, whichever button runs the statement, in a GBK file and in
// one whose encoding the user is asked for first, and takes the user's table.
TEST_F(SqlWindowTest, AttachCreatesTheFileItNames) {
  const std::string gbk_file = "create table t(x);" + telling_words(false);
  struct Case {
    std::string file_sql;
    bool query;
    bool asks = false;  // the file holds no text beyond ASCII
  } cases[] = {
      {"create table t(x);", false, true},
      {"create table t(x);", true, true},
      {gbk_file, false},
      {gbk_file, true},
  };
  start();
  dunlin::load_sql_window();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_sql + (c.query ? " query" : " execute"));
    const std::string name = "附加" + std::to_string(++n) + ".sdb";
    ASSERT_TRUE(dunlin::close_database());
    ASSERT_TRUE(
        dunlin::open_database_file(make_db("a" + std::to_string(n) + ".sdb", c.file_sql), false));
    if (c.asks) prompts.answer(PromptReply{platform::kAnswerOk, "GBK"});
    run("attach '"_gbk + dir.path() + "/" + platform::utf8_to_gbk(name) + "' as x1"_gbk, c.query);
    EXPECT_TRUE(platform::file_exists(dir.file(name)));
    if (!c.query) {
      run("create table x1.t(v); insert into x1.t values('值');"_gbk, false);
      EXPECT_EQ(only_message(), "SQL语句执行成功！"_gbk);
      EXPECT_EQ(sqlite_shell(dir, dir.file(name), "select v from t;"), "值\n"_gbk);
    }
  }
}

TEST_F(SqlWindowTest, AStatementUnderTheQueryButtonRunsOnce) {
  open("create table c(n); insert into c values(0);");
  run("update c set n = n + 1 returning n", true);
  EXPECT_EQ(only_message(), "查询成功，查询结果已显示到主窗口表格中。"_gbk);
  EXPECT_EQ(g().manager_db.query_int("select n from c"), 1);
  EXPECT_EQ(w().高级表格1.cell(1, 1), "1");

  run("update c set n = n + 1", true);
  EXPECT_EQ(g().manager_db.query_int("select n from c"), 2);
  EXPECT_EQ(w().高级表格1.row_count(), 1);
}

TEST_F(SqlWindowTest, FailuresShowTheEnginesText) {
  open();
  for (bool query : {true, false}) {
    SCOPED_TRACE(query);
    run("selec * from t", query);
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].text,
              "SQL语句执行失败！错误信息如下：\r\n\r\nnear \"selec\": syntax error"_gbk);
    EXPECT_EQ(prompts.seen()[0].title, "错误："_gbk);
    EXPECT_EQ(prompts.seen()[0].flags, platform::kIconError);
  }
}

TEST_F(SqlWindowTest, ExecutedStatementsReloadOnlyTheMainTree) {
  open();
  const int copied = s().树型框1.topLevelItem(0)->childCount();
  run("create table fresh(a); insert into fresh values(1);", false);
  EXPECT_EQ(only_message(), "SQL语句执行成功！"_gbk);
  EXPECT_EQ(tree_texts()[0], "表 (2)"_gbk);
  EXPECT_EQ(s().树型框1.topLevelItem(0)->childCount(), copied);
  EXPECT_EQ(g().manager_db.query_int("select count(*) from fresh"), 1);

  // A query run as an execution shows nothing and succeeds.
  run("select * from fresh", false);
  EXPECT_EQ(only_message(), "SQL语句执行成功！"_gbk);
}

TEST_F(SqlWindowTest, TemplatesComeFromTheFileBesideTheProgram) {
  write_file(program_dir + "/SQL模板.txt",
             "select 1\r\n"_gbk + "delete from t where x = '甲'\r\n"_gbk);
  open();
  platform::ui::DataGrid& list = s().高级表格1;
  EXPECT_FALSE(list.isVisibleTo(&s().window));
  s().按钮_从模板导入.click();
  EXPECT_TRUE(list.isVisibleTo(&s().window));
  ASSERT_EQ(list.row_count(), 3);
  EXPECT_EQ(list.cell(0, 1), "SQL模板"_gbk);
  EXPECT_EQ(list.cell(2, 0), "2");
  list.set_cursor(2, 1);
  dunlin::apply_selected_template();
  EXPECT_EQ(platform::ui::text_of(s().编辑框_SQL语句), "delete from t where x = '甲'"_gbk);
  EXPECT_TRUE(s().单选框_执行类SQL.isChecked());
  EXPECT_FALSE(list.isVisibleTo(&s().window));
}

TEST_F(SqlWindowTest, WithoutATemplateFileTheListIsEmpty) {
  open();
  EXPECT_EQ(s().高级表格1.row_count(), 1);
  EXPECT_EQ(s().高级表格1.cell(0, 0), "序号"_gbk);
}

TEST_F(SqlWindowTest, SqlIsLoadedFromAFileAndClassified) {
  open();
  write_file(dir.file("q.sql"), "  delete from t");
  prompts.answer(PromptReply{platform::kAnswerOk, dir.file("q.sql")});
  s().按钮_从文件导入.click();
  EXPECT_EQ(platform::ui::text_of(s().编辑框_SQL语句), "  delete from t");
  EXPECT_TRUE(s().单选框_执行类SQL.isChecked());
  s().按钮_从文件导入.click();  // cancelled
  EXPECT_EQ(platform::ui::text_of(s().编辑框_SQL语句), "  delete from t");
}

// A .sql file is read in its own encoding, as a text file loaded into the value panel is: one a
// Linux editor saved (UTF-8) and one a Windows editor saved (GBK) both go into a GBK and into a
// UTF-8 file as the text they hold.
TEST_F(SqlWindowTest, SqlFromAFileIsReadInItsOwnEncoding) {
  struct Case {
    bool sql_utf8;  // the .sql file's encoding; GBK otherwise
    bool db_utf8;   // the database file's
    const char* hex;
  } cases[] = {
      {true, false, "C0B4D7D4CEC4BCFE"},
      {false, false, "C0B4D7D4CEC4BCFE"},
      {true, true, "E69DA5E887AAE69687E4BBB6"},
      {false, true, "E69DA5E887AAE69687E4BBB6"},
  };
  const auto in = [](bool utf8, const char* text) {
    return utf8 ? std::string(text) : platform::utf8_to_gbk(text);
  };
  start();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sql_utf8 ? "UTF-8" : "GBK") + " .sql into a " +
                 (c.db_utf8 ? "UTF-8" : "GBK") + " file");
    const std::string path =
        make_db("e" + std::to_string(++n) + ".sdb", "create table t(x); insert into t values('" +
                                                        in(c.db_utf8, "中文价格说明") + "');" +
                                                        telling_words(c.db_utf8));
    ASSERT_TRUE(dunlin::close_database());
    ASSERT_TRUE(dunlin::open_database_file(path, false));
    dunlin::load_sql_window();
    write_file(dir.file("q.sql"), in(c.sql_utf8, "update t set x = '来自文件'"));
    prompts.answer(PromptReply{platform::kAnswerOk, dir.file("q.sql")});
    s().按钮_从文件导入.click();
    prompts.clear();
    s().按钮_确定.click();
    EXPECT_EQ(only_message(), "SQL语句执行成功！"_gbk);
    EXPECT_EQ(sqlite_shell(dir, path, "select hex(x) from t;"), std::string(c.hex) + "\n");
    dunlin::unload_sql_window();
  }
}

// A .sql file runs as it says, line breaks and all, or is refused before it reaches the box: a
// byte that is no character of its encoding, a zero byte, and line breaks of both kinds (which
// the box would hand on all as "\r\n") would otherwise run altered.
TEST_F(SqlWindowTest, SqlFromAFileRunsAsItSaysOrIsRefused) {
  const auto utf16le = [](const char* utf8) {
    std::string bytes;
    for (const QChar unit : QString::fromUtf8(utf8)) {
      bytes += static_cast<char>(unit.cell());
      bytes += static_cast<char>(unit.row());
    }
    return bytes;
  };
  struct Case {
    const char* what;
    std::string file;
    const char* hex;  // of x after 确定; nullptr: refused, and the box keeps its text
    std::vector<std::string> refusal;
  } cases[] = {
      {"bare LF", "update t set x = '来\n自'", "C0B40AD7D4", {}},
      {"UTF-16le without a mark", utf16le("update t set x = '中'"), "D6D0", {}},
      {"GBK with FF",
       "update t set x = '\xC0\xB4\xD7\xD4\xFF'",
       nullptr,
       {"第 1 行"_gbk, "第 23 个字节"_gbk, "FF"}},
      {"a zero byte",
       std::string("update t set x = 'a'\0; drop table t", 35),
       nullptr,
       {"第 21 个字节"_gbk, "零字节"_gbk}},
      {"both line breaks", "update t set x = '来\r\n自\n'", nullptr, {"换行"_gbk}},
  };
  const std::string path =
      make_db("a.sdb", "create table t(x); insert into t values('" +
                           platform::utf8_to_gbk("中文价格说明") + "');" + telling_words(false));
  start({path});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dunlin::load_sql_window();
    type("select 1");
    write_file(dir.file("q.sql"), c.file);
    prompts.clear();
    prompts.answer(PromptReply{platform::kAnswerOk, dir.file("q.sql")});
    s().按钮_从文件导入.click();
    if (c.hex) {
      prompts.clear();
      s().按钮_确定.click();
      EXPECT_EQ(only_message(), "SQL语句执行成功！"_gbk);
      EXPECT_EQ(sqlite_shell(dir, path, "select hex(x) from t;"), std::string(c.hex) + "\n");
    } else {
      const auto seen = prompts.seen();
      EXPECT_EQ(seen.size(), 2u);  // the file dialog, then the refusal
      for (const std::string& part : c.refusal)
        EXPECT_NE(seen.back().text.find(part), std::string::npos) << seen.back().text;
      EXPECT_EQ(platform::ui::text_of(s().编辑框_SQL语句), "select 1");
    }
    dunlin::unload_sql_window();
  }
}

TEST_F(SqlWindowTest, ANameIsPastedAtTheCursorAndTheClipboardIsLeftAlone) {
  open("create table \"my table\"(x);");
  QApplication::clipboard()->setText("the user's");
  type("select * from XX where 1");
  QTextCursor cursor = s().编辑框_SQL语句.textCursor();
  cursor.setPosition(14);
  cursor.setPosition(16, QTextCursor::KeepAnchor);  // "XX" selected
  s().编辑框_SQL语句.setTextCursor(cursor);
  QTreeWidgetItem* root = s().树型框1.topLevelItem(0);
  dunlin::on_sql_tree_double_click(root);  // a root pastes nothing
  dunlin::on_sql_tree_double_click(root->child(0));
  EXPECT_EQ(platform::ui::text_of(s().编辑框_SQL语句), "select * from my table where 1");
  EXPECT_EQ(QApplication::clipboard()->text(), "the user's");
}

TEST_F(SqlWindowTest, TheToolBarButtonOpensTheWindowUntilItIsClosed) {
  start({make_db("a.sdb", "create table t(x);")});
  dunlin::unload_sql_window();
  bool was_open = false;
  QTimer::singleShot(0, [&] {
    was_open = s().window.isVisible();
    s().按钮_关闭.click();
  });
  dunlin::on_toolbar_clicked(12);
  EXPECT_TRUE(was_open);
}

// After a failure the box says where the statements before it stand: applied, still in an
// open transaction, or undone with a transaction the failure rolled back.
TEST_F(SqlWindowTest, AFailingStatementSaysWhereTheStatementsBeforeItStand) {
  struct Case {
    std::string before;  // run first, on dunlin's own connection
    std::string sql;
    std::vector<std::string> ids_after;
    std::string message;
  } cases[] = {
      {"",
       "insert into t values(10); insert into t values(1); insert into t values(11)",
       {"1", "10"},
       "SQL语句执行失败！第 2 条语句失败：\r\ninsert into t values(1)\r\n"
       "前 1 条语句已执行并已生效。\r\n错误信息如下：\r\n\r\nUNIQUE constraint failed: t.id"_gbk},
      // Nothing applied: the box is the plain failure box.
      {"",
       "insert into t values(1); insert into t values(12)",
       {"1"},
       "SQL语句执行失败！错误信息如下：\r\n\r\nUNIQUE constraint failed: t.id"_gbk},
      // Empty statements and comments are no statements; a syntax error stops the text too.
      {"",
       "insert into t values(13);; -- note\n  selec 1; insert into t values(14)",
       {"1", "13"},
       "SQL语句执行失败！第 2 条语句失败：\r\n-- note\r\n  selec 1\r\n"
       "前 1 条语句已执行并已生效。\r\n错误信息如下：\r\n\r\nnear \"selec\": syntax error"_gbk},
      // A transaction begun in the text stays open: its statements are not yet kept.
      {"",
       "begin; insert into t values(15); insert into t values(1); commit",
       {"1", "15"},
       "SQL语句执行失败！第 3 条语句失败：\r\ninsert into t values(1)\r\n"
       "前 2 条语句已执行，仍在未提交的事务中。\r\n"
       "错误信息如下：\r\n\r\nUNIQUE constraint failed: t.id"_gbk},
      // A trigger's ROLLBACK ends the transaction: what ran in it is undone.
      {"",
       "begin; insert into t values(10); insert into t values(20)",
       {"1"},
       "SQL语句执行失败！第 3 条语句失败：\r\ninsert into t values(20)\r\n"
       "前 2 条语句已被撤销（事务已回滚）。\r\n错误信息如下：\r\n\r\nno 20"_gbk},
      {"",
       "insert into t values(16); begin; insert into t values(17); insert into t values(20)",
       {"1", "16"},
       "SQL语句执行失败！第 4 条语句失败：\r\ninsert into t values(20)\r\n"
       "前 1 条语句已执行并已生效；第 2 至 3 条语句已被撤销（事务已回滚）。\r\n"
       "错误信息如下：\r\n\r\nno 20"_gbk},
      // The user's transaction, begun before the text, goes with it.
      {"begin; insert into t values(18)",
       "insert into t values(19); insert into t values(20)",
       {"1"},
       "SQL语句执行失败！第 2 条语句失败：\r\ninsert into t values(20)\r\n"
       "前 1 条语句已被撤销，开始执行之前尚未提交的改动也已一并撤销（事务已回滚）。\r\n"
       "错误信息如下：\r\n\r\nno 20"_gbk},
      {"begin; insert into t values(18)",
       "insert into t values(20)",
       {"1"},
       "SQL语句执行失败！开始执行之前尚未提交的改动已被撤销（事务已回滚）。\r\n"
       "错误信息如下：\r\n\r\nno 20"_gbk},
  };
  open(
      "create table t(id integer primary key);"
      "create trigger no20 before insert on t when new.id = 20 begin "
      "select raise(rollback, 'no 20'); end;");
  platform::SqliteDB& db = g().manager_db;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    ASSERT_TRUE(db.execute("delete from t where id <> 1; insert or ignore into t values(1)"));
    ASSERT_TRUE(db.execute(c.before));
    run(c.sql, false);
    EXPECT_EQ(only_message(), c.message);
    std::vector<std::string> ids;
    platform::SqliteDataset rows(db);
    ASSERT_TRUE(rows.open("select id from t order by id"));
    for (const auto& row : rows.rows()) ids.push_back(row[0]);
    EXPECT_EQ(ids, c.ids_after);
    if (db.in_transaction()) db.execute("rollback");
  }
}
