// dunlin on a file as other SQLite tools leave them (made by Python's sqlite3 module): UTF-8
// texts in the rows and in the schema, a PNG picture in a BLOB, a view and a trigger over a
// table, and a write-ahead log holding the last committed rows. The engine's own shell dumps
// the file before and after, so nothing is compared through dunlin's eyes alone.
#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <filesystem>

#include "dbmanager/database_files.h"
#include "dbmanager/operation_log.h"
#include "dbmanager/startup.h"
#include "dbmanager/structure_tree.h"
#include "dbmanager/table_designer.h"
#include "dbmanager/table_rebuild.h"
#include "dbmanager/transactions.h"
#include "platform/sqlite.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"
#include "tests/dbmanager/manager_fixture.h"

using namespace dunlin_test;
using platform::PromptReply;
using Rows = std::vector<std::vector<std::string>>;

namespace {

namespace fs = std::filesystem;

class RealFile : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    path = dir.file("files/real.sdb");
    fs::create_directories(dir.file("files"));
    const std::string command =
        std::string(PYTHON3) + " '" + REAL_FILE_SCRIPT + "' '" + dir.file("files") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_TRUE(fs::exists(path + "-wal"));
  }
  void TearDown() override {
    dunlin::unload_table_designer();
    ManagerTest::TearDown();
  }

  // The engine shell's dump of the file, its log included, taken from a copy so that the shell
  // never folds the log into the file itself.
  std::string dump() const {
    const std::string copy = dir.file("dump.sdb");
    fs::remove(copy + "-wal");
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    if (fs::exists(path + "-wal")) fs::copy_file(path + "-wal", copy + "-wal");
    return shell(copy, ".dump");
  }
  // What the engine's shell prints for a command on a file.
  static std::string shell(const std::string& file, const std::string& command) {
    std::string text;
    FILE* out =
        popen((std::string(SQLITE3_SHELL) + " '" + file + "' \"" + command + "\"").c_str(), "r");
    if (!out) return "(no shell)";
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    pclose(out);
    return text;
  }
  // The first line where two dumps differ; empty when they are the same.
  static std::string first_difference(const std::string& before, const std::string& after) {
    if (before == after) return {};
    size_t line = 0;
    while (line < before.size() && line < after.size()) {
      const size_t end = before.find('\n', line);
      if (end == std::string::npos) break;
      if (before.compare(line, end - line + 1, after, line, end - line + 1) != 0) break;
      line = end + 1;
    }
    return "before: " + before.substr(line, before.find('\n', line) - line) +
           "\nafter:  " + after.substr(line, after.find('\n', line) - line);
  }
  Rows rows(const std::string& sql) {
    platform::SqliteDataset set(g().manager_db);
    EXPECT_TRUE(set.open(sql)) << sql << ": " << g().manager_db.error_text();
    return set.rows();
  }
  std::string last_message() const {
    auto seen = prompts.seen();
    return seen.empty() ? "(none)" : seen.back().text;
  }
  platform::ui::DataGrid& grid() { return w().高级表格1; }
  platform::ui::DataGrid& design() { return dunlin::table_designer_window().高级表格1; }
  void set_design_row(int row, const std::string& name, const std::string& type,
                      const std::string& length = "0") {
    design().set_cell(row, 1, name);
    design().set_cell(row, 2, type);
    design().set_cell(row, 3, length);
    design().set_cursor(row, 1);
    dunlin::on_design_cell_edited(row, 1);
  }
  // Opens the cell's editor as a double-click does and leaves it unchanged, by Enter or by
  // clicking another cell; false when no editor opens.
  bool leave_editor_unchanged(int row, int column, bool by_enter) {
    grid().set_cursor(row, column);
    QModelIndex index = grid().model()->index(row - 1, column - 1);
    static_cast<QAbstractItemView&>(grid()).edit(index);
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid().viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    if (!editor) return false;
    if (by_enter)
      QTest::keyClick(editor, Qt::Key_Return);
    else
      grid().set_cursor(row == 1 ? 2 : 1, column);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
  }

  std::string path;
};

}  // namespace

TEST_F(RealFile, CellsLeftUnchangedAreNeverWritten) {
  const std::string before = dump();
  start({path});
  select("plan");
  const std::string picture_size = rows("select length(pic) from plan where id = 1")[0][0];
  EXPECT_EQ(grid().cell(1, 5), "<二进制数据 "_gbk + picture_size + " 字节>"_gbk);
  EXPECT_EQ(grid().cell(3, 2), "中文"_gbk);
  struct Cell {
    int row, column;
    bool editable;
  } cells[] = {
      {1, 2, true},   // UTF-8 text: the file's texts are mostly UTF-8
      {1, 4, true},   // ASCII
      {1, 5, false},  // picture
      {2, 2, true},   // ASCII
      {2, 4, true},   // UTF-8 text
      {3, 2, false},  // GBK text: shown, but a UTF-8 editor cannot hand its bytes back
      {2, 5, true},   // NULL
  };
  bool by_enter = true;
  for (const Cell& c : cells) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
    EXPECT_EQ(grid().cell_editable(c.row, c.column), c.editable);
    EXPECT_EQ(leave_editor_unchanged(c.row, c.column, by_enter = !by_enter), c.editable);
  }
  EXPECT_NE(platform::ui::text_of(w().编辑框_表基本信息)
                .find("可直接修改文本字段（含无法读出字节的字段值除外）。"_gbk),
            std::string::npos);
  select("u8b");
  for (int column = 1; column < grid().column_count(); ++column)
    leave_editor_unchanged(1, column, true);
  EXPECT_EQ(log().find("已修改"_gbk), std::string::npos);
  EXPECT_EQ(first_difference(before, dump()), "");
}

TEST_F(RealFile, DesignerConfirmedUnchangedKeepsEveryColumnAndRow) {
  start({path});
  for (const char* table : {"u8b", "plan"}) {
    SCOPED_TRACE(table);
    const std::string info = std::string("select * from pragma_table_info('") + table + "')";
    const std::string data = std::string("select * from ") + table;
    const Rows columns = rows(info), values = rows(data);
    ASSERT_TRUE(dunlin::load_table_designer(0, table));
    ASSERT_EQ(design().row_count(), static_cast<int>(columns.size()) + 1);
    for (size_t i = 0; i < columns.size(); ++i)
      EXPECT_EQ(design().cell(static_cast<int>(i) + 1, 1), columns[i][1]);
    dunlin::confirm_table_design();
    EXPECT_EQ(last_message(), "修改表 "_gbk + table + " 成功！"_gbk);
    EXPECT_EQ(rows(info), columns);
    EXPECT_EQ(rows(data), values);
  }
  // The view still reads the table and the trigger still fires.
  EXPECT_EQ(rows("select count(*) from plan_names"), (Rows{{"3"}}));
  ASSERT_TRUE(g().manager_db.execute("insert into plan(planname, note) values('p', 'n')"));
  EXPECT_EQ(rows("select what from log order by rowid desc limit 1"), (Rows{{"p/n"}}));
}

TEST_F(RealFile, TypeChangeKeepsTheRestOfTheDeclaration) {
  start({path});
  ASSERT_TRUE(dunlin::load_table_designer(0, "plan"));
  set_design_row(2, "planname", "文本型"_gbk, "40");
  set_design_row(3, "issoucang", "小数型"_gbk);
  set_design_row(4, "note", "整数型"_gbk);
  dunlin::confirm_table_design();
  ASSERT_EQ(last_message(), "修改表 plan 成功！"_gbk);
  EXPECT_EQ(g().manager_db.create_sql("plan"),
            "CREATE TABLE plan(id INTEGER PRIMARY KEY, \"planname\" TEXT(40) NOT NULL, "
            "\"issoucang\" NUMERIC DEFAULT 0, \"note\" INTEGER COLLATE NOCASE, pic BLOB)");
  EXPECT_FALSE(g().manager_db.execute("insert into plan(id) values(9)"));  // NOT NULL kept
  ASSERT_TRUE(g().manager_db.execute("insert into plan(id, planname) values(9, 'z')"));
  EXPECT_EQ(rows("select issoucang from plan where id = 9"), (Rows{{"0"}}));
  EXPECT_EQ(rows("select count(*) from plan where pic is not null"), (Rows{{"1"}}));
}

TEST_F(RealFile, RenamesReachViewsAndTriggersOrTheRebuildIsUndone) {
  start({path});
  ASSERT_TRUE(dunlin::load_table_designer(0, "plan"));
  set_design_row(2, "title", "文本型"_gbk, "20");
  set_design_row(4, "memo", "文本型"_gbk);
  dunlin::confirm_table_design();
  ASSERT_EQ(last_message(), "修改表 plan 成功！"_gbk);
  // The engine's rename names the view's columns anew as well.
  EXPECT_EQ(rows("select title, memo from plan_names where id = 2"), (Rows{{"plain", "备注"_gbk}}));
  ASSERT_TRUE(g().manager_db.execute("insert into plan(title, memo) values('t', 'm')"));
  EXPECT_EQ(rows("select what from log order by rowid desc limit 1"), (Rows{{"t/m"}}));

  // Deleting a field the view reads cannot be carried into it: nothing changes.
  const std::string before = dump();
  ASSERT_TRUE(dunlin::load_table_designer(0, "plan"));
  design().set_cursor(4, 1);
  prompts.answer(PromptReply{platform::kAnswerYes, {}});
  dunlin::delete_design_field();
  dunlin::confirm_table_design();
  EXPECT_NE(last_message().find("plan_names"), std::string::npos)
      << platform::gbk_to_utf8(last_message());
  EXPECT_NE(last_message().find("已撤销修改"_gbk), std::string::npos);
  EXPECT_TRUE(dunlin::table_designer_open());
  EXPECT_EQ(first_difference(before, dump()), "");
}

TEST_F(RealFile, BackupAtOpeningHoldsEveryCommittedRow) {
  start({path});
  const std::string copy = program_dir + "/数据库备份/real.sdb__2017年9月18日10时5分3秒";
  EXPECT_NE(log().find("已将数据库文件备份到："_gbk + platform::utf8_to_gbk(copy)),
            std::string::npos);
  platform::SqliteDB backup;
  ASSERT_TRUE(backup.open(copy));
  EXPECT_EQ(backup.query_int("select count(*) from recent"), 1000);
  EXPECT_EQ(backup.query_int("select count(*) from plan"), 3);

  // A copy that cannot be made is logged as a failure, never as done.
  const std::string junk = dir.file("files/junk.sdb");
  test_support::write_file(junk, "no database in here");
  ASSERT_TRUE(dunlin::close_database());
  dunlin::open_database_file(junk, false);
  EXPECT_NE(log().find("[×]备份数据库失败！["_gbk), std::string::npos);
  EXPECT_EQ(log().find("已将数据库文件备份到："_gbk + platform::utf8_to_gbk(program_dir) +
                       "/数据库备份/junk"_gbk),
            std::string::npos);
}

TEST_F(RealFile, LeavingWithAnOpenTransactionAsks) {
  enum Way { kCloseMenu, kExitMenu, kTitleBar };
  struct Case {
    Way way;
    int answer;
    const char* stored;  // planname of row 2 afterwards
    std::string log_line;
    bool stays;
  } cases[] = {
      {kCloseMenu, platform::kAnswerYes, "edited", "已提交事务。"_gbk, false},
      {kExitMenu, platform::kAnswerNo, "plain", "已回滚事务，其中的修改已放弃。"_gbk, false},
      {kCloseMenu, platform::kAnswerCancel, "edited", "", true},
      {kTitleBar, platform::kAnswerCancel, "edited", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(&c - cases));
    {
      platform::SqliteDB file;
      ASSERT_TRUE(file.open(path));
      ASSERT_TRUE(file.execute("update plan set planname = 'plain' where id = 2"));
    }
    start({path});
    select("plan");
    dunlin::on_begin_menu();
    edit_cell(2, 2, "edited");
    prompts.clear();
    prompts.answer(PromptReply{c.answer, {}});
    if (c.way == kCloseMenu) dunlin::on_close_database_menu();
    if (c.way == kExitMenu) dunlin::on_exit_menu();
    if (c.way == kTitleBar) w().window.close();
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_NE(prompts.seen()[0].text.find("尚未提交的事务"_gbk), std::string::npos);
    EXPECT_EQ(prompts.seen()[0].flags, platform::kButtonsYesNoCancel | platform::kIconQuestion);
    EXPECT_EQ(g().manager_db.is_open(), c.stays);
    EXPECT_EQ(w().window.isVisible(), c.way == kCloseMenu || c.stays);
    if (!c.log_line.empty()) {
      EXPECT_EQ(log().substr(log().rfind("\r\n") + 2), c.log_line);
    }
    if (c.stays) {
      EXPECT_TRUE(g().manager_db.in_transaction());
      EXPECT_EQ(rows("select planname from plan where id = 2"), (Rows{{c.stored}}));
      ASSERT_TRUE(g().manager_db.execute("ROLLBACK"));
    } else {
      platform::SqliteDB file;
      ASSERT_TRUE(file.open(path));
      platform::SqliteDataset stored(file);
      ASSERT_TRUE(stored.open("select planname from plan where id = 2"));
      EXPECT_EQ(stored.rows(), (Rows{{c.stored}}));
    }
    dunlin::unload_manager_window();
  }
}

TEST_F(RealFile, ValuePanelShowsWhatIsStoredAfterEveryWrite) {
  start({path});
  select("plan");
  w().高级选择夹1.setCurrentIndex(0);
  grid().set_cursor(2, 2);
  EXPECT_EQ(platform::ui::text_of(w().编辑框_文本字段值), "plain");
  edit_cell(2, 2, "新值"_gbk);
  EXPECT_EQ(platform::ui::text_of(w().编辑框_文本字段值), "新值"_gbk);

  // The number page shows the number the engine kept, not the text typed.
  w().高级选择夹1.setCurrentIndex(1);
  grid().set_cursor(2, 3);
  platform::ui::set_text(w().编辑框_整数字段值, "12abc");
  w().按钮_写整数字段值.click();
  EXPECT_EQ(last_message(), "已成功写入字段值！"_gbk);
  EXPECT_EQ(platform::ui::text_of(w().编辑框_整数字段值), "12");

  // A picture written from a file is previewed at once.
  w().高级选择夹1.setCurrentIndex(3);
  grid().set_cursor(2, 5);
  EXPECT_TRUE(w().图片框_字节集预览.pixmap().isNull());
  platform::SqliteDataset picture(g().manager_db);
  ASSERT_TRUE(picture.open("select pic from plan where id = 1"));
  const std::string png = picture.rows()[0][0], file = dir.file("picture.png");
  test_support::write_file(file, png);
  prompts.answer(PromptReply{platform::kAnswerOk, file});
  w().按钮_从文件写到字节集字段.click();
  EXPECT_EQ(last_message(), "已成功写入字段值！"_gbk);
  EXPECT_EQ(platform::ui::picture_of(w().图片框_字节集预览), png);
  EXPECT_FALSE(w().图片框_字节集预览.pixmap().isNull());

  // SQL run in the SQL window shows through: the structure is reloaded, on the same cell.
  w().高级选择夹1.setCurrentIndex(0);
  grid().set_cursor(2, 2);
  ASSERT_TRUE(g().manager_db.execute("update plan set planname = 'by sql' where id = 2"));
  dunlin::reload_structure();
  EXPECT_EQ(platform::ui::text_of(w().编辑框_文本字段值), "by sql");
}

// With foreign keys on, a rebuild cannot run inside the user's transaction: the same question
// comes first, and staying changes nothing.
TEST_F(RealFile, RebuildOutsideTheTransactionAsksFirst) {
  start({path});
  ASSERT_TRUE(g().manager_db.execute("PRAGMA foreign_keys = ON"));
  select("plan");
  dunlin::on_begin_menu();
  edit_cell(2, 2, "edited");
  ASSERT_TRUE(dunlin::load_table_designer(0, "plan"));
  set_design_row(2, "title", "文本型"_gbk, "20");
  prompts.clear();
  prompts.answer(PromptReply{platform::kAnswerCancel, {}});
  dunlin::confirm_table_design();
  ASSERT_EQ(prompts.seen().size(), 1u);
  EXPECT_NE(prompts.seen()[0].text.find("尚未提交的事务"_gbk), std::string::npos);
  EXPECT_TRUE(dunlin::table_designer_open());
  EXPECT_TRUE(g().manager_db.in_transaction());
  EXPECT_EQ(rows("select name from pragma_table_info('plan') where cid = 1"), (Rows{{"planname"}}));

  prompts.answer(PromptReply{platform::kAnswerYes, {}});
  dunlin::confirm_table_design();
  EXPECT_EQ(last_message(), "修改表 plan 成功！"_gbk);
  EXPECT_NE(log().find("已提交事务。"_gbk), std::string::npos);
  EXPECT_EQ(rows("select title from plan where id = 2"), (Rows{{"edited"}}));
}

// A text of 50 MB: the grid shows its start, cut between characters and marked, and keeps it
// from in-place editing; the value panel reads and writes the whole of it, and its text page
// shows the start read-only, since laying out the whole would keep the window from answering.
TEST_F(RealFile, ALongTextShowsItsStartAndThePanelKeepsItWhole) {
  const std::string command =
      std::string(PYTHON3) + " '" + REAL_FILE_SCRIPT + "' '" + dir.file("files") + "' long";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string file = dir.file("files/long.sdb"), whole_file = dir.file("files/long.txt");
  const std::string whole = test_support::read_file(whole_file);
  ASSERT_EQ(sqlite_shell(dir, file, telling_words(false)), "");
  start({file});
  select("notes");
  // "x" and then double-byte characters: byte 4000 is a lead byte, so 3999 bytes are shown.
  const std::string cell = grid().cell(1, 3);
  ASSERT_LT(cell.size(), 5000u) << "the whole text is in the grid";
  EXPECT_EQ(cell, "<长文本 共52428804字节，只显示开头>"_gbk + whole.substr(0, 3999) + "……"_gbk);
  EXPECT_FALSE(grid().cell_editable(1, 3));
  EXPECT_TRUE(grid().cell_editable(1, 2));
  EXPECT_TRUE(grid().cell_editable(2, 3));

  QPlainTextEdit& editor = w().编辑框_文本字段值;
  w().高级选择夹1.setCurrentIndex(0);
  grid().set_cursor(1, 3);
  EXPECT_EQ(platform::ui::text_of(editor), cell);
  EXPECT_TRUE(editor.isReadOnly());
  const std::string stored_is_file = "select typeof(body), readfile('" + whole_file +
                                     "') = cast(body as blob) from notes where id = 1";
  prompts.clear();
  w().按钮_写文本字段值.click();
  EXPECT_EQ(last_message(), "已成功写入字段值！"_gbk);
  EXPECT_EQ(shell(file, stored_is_file), "text|1\n");

  // Saved to a file whole; a changed text comes in from a file and is written whole.
  const std::string saved = dir.file("saved.txt");
  dunlin::set_text_file_opener([](const std::string&) {});
  prompts.answer(PromptReply{platform::kAnswerOk, saved});
  w().按钮_写文本到文件.click();
  dunlin::set_text_file_opener({});
  EXPECT_TRUE(test_support::read_file(saved) == whole);
  test_support::write_file(whole_file, "y" + whole);
  prompts.answer(PromptReply{platform::kAnswerOk, whole_file});
  w().按钮_从文件读入文本.click();
  EXPECT_EQ(platform::ui::text_of(editor),
            "<长文本 共52428805字节，只显示开头>y"_gbk + whole.substr(0, 3999) + "……"_gbk);
  w().按钮_写文本字段值.click();
  EXPECT_EQ(shell(file, stored_is_file), "text|1\n");

  // A short text makes the editor editable again.
  grid().set_cursor(2, 3);
  EXPECT_EQ(platform::ui::text_of(editor), "a short body");
  EXPECT_FALSE(editor.isReadOnly());
}

// Another tool's index that uses LIKE: dunlin's writes must keep it as the engine's own LIKE
// builds it, which reads GBK's 中 as two characters, or every other tool finds the index
// broken, and a later write through it fails.
TEST_F(ManagerTest, WritesKeepAnIndexThatUsesTheEnginesLike) {
  const std::string path = dir.file("indexed.sdb");
  ASSERT_EQ(sqlite_shell(dir, path,
                         "create table t(x);"
                         "create index i on t(x) where x like '_';"
                         "insert into t values(cast(x'D6D0' as text)), ('a');" +
                             telling_words(false)),
            "");
  start({path});
  select("t");
  prompts.clear();
  edit_cell(2, 1, "中"_gbk);
  edit_cell(1, 1, "b");
  for (const auto& prompt : prompts.seen()) ADD_FAILURE() << platform::gbk_to_utf8(prompt.text);
  EXPECT_NE(log().find("已修改 x 字段值：中"_gbk), std::string::npos);
  EXPECT_NE(log().find("已修改 x 字段值：b"_gbk), std::string::npos);
  EXPECT_EQ(sqlite_shell(dir, path, "pragma integrity_check;"), "ok\n");
}
