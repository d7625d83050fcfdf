/*
 * Drives the table designer window through the ManagerTest fixture. Each test opens a file with
 * start() and opens the designer with load_table_designer: 1 and an empty name to create a table,
 * or 0 and a name to modify one. It fills rows through set_row, then confirms, inserts or deletes,
 * and checks the prompts recorded by the fixture, the grid cells and the designer's records. Grid
 * row 0 is the header and grid column 0 holds row numbers, so data starts at row 1, column 1.
 * Deleted records stay in design_fields with deleted set, which is why live_names filters them.
 */
#include "dbmanager/table_designer.h"

#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QTest>

#include "dbmanager/table_definition.h"
#include "dbmanager/table_rebuild.h"
#include "platform/text.h"
#include "tests/dbmanager/manager_fixture.h"
#include "tests/support/vorlan_db.h"

using namespace dunlin_test;
using platform::PromptReply;

class Designer : public ManagerTest {
 protected:
  // The designer is unloaded before the base fixture's own teardown runs, so it is closed whatever
  // state a test left it in.
  void TearDown() override {
    dunlin::unload_table_designer();
    ManagerTest::TearDown();
  }
  platform::ui::DataGrid& grid() { return dunlin::table_designer_window().高级表格1; }
  // Writes a row's cells and synchronises its record, as a finished edit does.
  void set_row(int row, const std::string& name, const std::string& type = {},
               const std::string& length = "0") {
    grid().set_cell(row, 1, name);
    grid().set_cell(row, 2, type);
    // The length defaults to "0", the value the designer itself shows for a field with no declared
    // length, as the reloaded table in CreatedTableLoadsBackTheSame shows.
    grid().set_cell(row, 3, length);
    grid().set_cursor(row, 1);
    dunlin::on_design_cell_edited(row, 1);
  }
  std::vector<std::string> column(int c) {
    std::vector<std::string> cells;
    // Starting at row 1 skips the header row, so three fields give three cells.
    for (int row = 1; row < grid().row_count(); ++row) cells.push_back(grid().cell(row, c));
    return cells;
  }
  std::vector<std::string> live_names() {
    std::vector<std::string> names;
    // A deleted field keeps its record with deleted set, so it is skipped here to get only the
    // names the grid still shows.
    for (const dunlin::DesignField& f : dunlin::designer().design_fields)
      if (!f.deleted) names.push_back(f.name);
    return names;
  }
  std::vector<std::vector<std::string>> rows(const std::string& sql) {
    platform::SqliteDataset set(g().manager_db);
    // EXPECT is used rather than ASSERT because a fatal gtest assertion cannot be used in a
    // function that returns a value; the engine's error text is attached on failure.
    EXPECT_TRUE(set.open(sql)) << g().manager_db.error_text();
    return set.rows();
  }
  std::string last_message() const {
    auto seen = prompts.seen();
    // With nothing recorded, "(none)" is returned instead of calling back() on an empty vector.
    return seen.empty() ? "(none)" : seen.back().text;
  }
  using Texts = std::vector<std::string>;
};

TEST_F(Designer, CreatedTableLoadsBackTheSame) {
  start({make_db("a.sdb", "create table other(x)")});
  ASSERT_TRUE(dunlin::load_table_designer(1, ""));
  EXPECT_EQ(platform::from_qstring(dunlin::table_designer_window().window.windowTitle()),
            "创建表"_gbk);
  // insert_design_row(false) adds an empty row below the cursor's row, so row 2 exists before
  // set_row writes into it.
  set_row(1, "id", "主键（自增字段）"_gbk);
  dunlin::insert_design_row(false);
  set_row(2, "name", "文本型"_gbk, "20");
  dunlin::insert_design_row(false);
  set_row(3, "memo", "（通用型）"_gbk);
  // The reply is queued for the name prompt that confirm_table_design shows.
  prompts.answer(PromptReply{platform::kAnswerOk, "t"});
  dunlin::confirm_table_design();
  EXPECT_EQ(last_message(), "已成功创建表“t”！"_gbk);
  EXPECT_FALSE(dunlin::table_designer_open());
  // The key type becomes INTEGER PRIMARY KEY, 文本型 with length 20 becomes TEXT(20), and （通用型） gives
  // a column with no declared type.
  EXPECT_EQ(g().manager_db.create_sql("t"),
            "CREATE TABLE \"t\" (\"id\" INTEGER PRIMARY KEY, \"name\" TEXT(20), \"memo\")");

  // Reloading for modification maps each declaration back: memo has an empty type cell, and a
  // field without a declared length shows "0".
  ASSERT_TRUE(dunlin::load_table_designer(0, "t"));
  EXPECT_EQ(column(0), (Texts{"1", "2", "3"}));
  EXPECT_EQ(column(1), (Texts{"id", "name", "memo"}));
  EXPECT_EQ(column(2), (Texts{"主键（自增字段）"_gbk, "文本型"_gbk, ""}));
  EXPECT_EQ(column(3), (Texts{"0", "20", "0"}));
  EXPECT_EQ(dunlin::designer().loaded_column_names, (Texts{"id", "name", "memo"}));
}

TEST_F(Designer, CreateChecksTheNameExactly) {
  start({make_db("a.sdb", "create table Abc(x); create table abcd(x)")});
  ASSERT_TRUE(dunlin::load_table_designer(1, ""));
  set_row(1, "a");
  // Each case answers the name prompt once. With no answer, the last message is the prompt itself.
  // A blank name is refused. "abc" collides with Abc although the case differs. "ab_" is created
  // because the check does not match "_" against abcd the way a LIKE pattern would.
  struct Case {
    std::optional<std::string> answer;
    std::string message;
    bool open_after;
  } cases[] = {
      {std::nullopt, "请输入要创建的表名称："_gbk, true},
      {"  ", "表名称不能为空！"_gbk, true},
      {"abc", "表“abc”已经存在于数据库中！"_gbk, true},
      {"ab_", "已成功创建表“ab_”！"_gbk, false},  // "_" is no wildcard
  };
  for (const Case& c : cases) {
    // Clearing the record makes last_message reflect only this case.
    prompts.clear();
    prompts.answer(PromptReply{platform::kAnswerOk, c.answer});
    dunlin::confirm_table_design();
    EXPECT_EQ(last_message(), c.message);
    EXPECT_EQ(dunlin::table_designer_open(), c.open_after) << c.message;
  }
  // Only the last case creates a table.
  EXPECT_TRUE(g().manager_db.table_exists("ab_"));
}

TEST_F(Designer, ValidationPutsTheCursorOnTheCell) {
  start({make_db("a.sdb", "create table other(x)")});
  ASSERT_TRUE(dunlin::load_table_designer(1, ""));
  set_row(1, "a");
  dunlin::insert_design_row(false);
  set_row(2, "b", "日期型"_gbk);
  // 日期型 is refused, and validation reports the first bad cell: row 2, type column 2. The cursor is
  // moved there and the designer stays open.
  dunlin::confirm_table_design();
  EXPECT_EQ(last_message(), "字段 b 的类型设置错误！请从下拉列表中选取。"_gbk);
  EXPECT_EQ(grid().cursor_row(), 2);
  EXPECT_EQ(grid().cursor_column(), 2);
  EXPECT_TRUE(dunlin::table_designer_open());
}

TEST_F(Designer, InsertDeleteAndRenumber) {
  start({make_db("a.sdb", "create table other(x)")});
  ASSERT_TRUE(dunlin::load_table_designer(1, ""));
  set_row(1, "a");
  dunlin::insert_design_row(false);
  set_row(2, "b");
  dunlin::insert_design_row(false);
  set_row(3, "c");
  // With the cursor on row 1, insert_design_row(true) inserts an empty row above it, shifting a, b
  // and c down to rows 2 to 4.
  grid().set_cursor(1, 1);
  dunlin::insert_design_row(true);
  // Pending events are run before the grid is read, so anything the insert posted has reached it.
  QCoreApplication::processEvents();
  EXPECT_EQ(column(0), (Texts{"1", "2", "3", "4"}));
  EXPECT_EQ(column(1), (Texts{"", "a", "b", "c"}));
  EXPECT_EQ(live_names(), (Texts{"", "a", "b", "c"}));

  // Row 3 holds b. The first reply, No, keeps it; the second, Yes, removes its grid row and
  // renumbers the rest.
  grid().set_cursor(3, 1);
  prompts.answer(PromptReply{platform::kAnswerNo, {}});
  dunlin::delete_design_field();
  EXPECT_EQ(last_message(), "您确认要删除字段 b 吗？"_gbk);
  EXPECT_EQ(column(1), (Texts{"", "a", "b", "c"}));
  prompts.answer(PromptReply{platform::kAnswerYes, {}});
  dunlin::delete_design_field();
  EXPECT_EQ(column(0), (Texts{"1", "2", "3"}));
  EXPECT_EQ(column(1), (Texts{"", "a", "c"}));
  EXPECT_EQ(live_names(), (Texts{"", "a", "c"}));
  EXPECT_EQ(dunlin::designer().design_fields.size(), 4u);  // the deleted record stays
  // Rows map to records by counting live records only. Grid row 3 shows c at record index 3,
  // because b's deleted record at index 2 is skipped. Row 4, past the last live row, maps to 4,
  // one past the last record.
  EXPECT_EQ(dunlin::design_row_to_record_index(dunlin::designer().design_fields, 3), 3);
  EXPECT_EQ(dunlin::design_row_to_record_index(dunlin::designer().design_fields, 4), 4);
}

TEST_F(Designer, DownAppendsAndLeavingAnEmptyLastRowDropsIt) {
  start({make_db("a.sdb", "create table other(x)")});
  ASSERT_TRUE(dunlin::load_table_designer(1, ""));
  set_row(1, "a");
  // The keys go through QTest to the focused grid, so the grid's own key handling runs.
  grid().setFocus();
  // Down on the last filled row appends row 2 and moves the cursor there.
  QTest::keyClick(&grid(), Qt::Key_Down);
  QCoreApplication::processEvents();
  EXPECT_EQ(column(0), (Texts{"1", "2"}));
  EXPECT_EQ(grid().cursor_row(), 2);
  QTest::keyClick(&grid(), Qt::Key_Down);  // on the empty row: nothing more
  QCoreApplication::processEvents();
  // row_count counts the header, so 3 means data rows 1 and 2 only.
  EXPECT_EQ(grid().row_count(), 3);
  // Up from the empty last row removes it from both the grid and the records, leaving only a.
  QTest::keyClick(&grid(), Qt::Key_Up);
  QCoreApplication::processEvents();
  EXPECT_EQ(column(1), (Texts{"a"}));
  EXPECT_EQ(live_names(), (Texts{"a"}));
  EXPECT_EQ(grid().cursor_row(), 1);
}

// The type column shows every type name whole, as its drop-down list does, and the grid still
// shows all its columns.
TEST_F(Designer, TheTypeColumnShowsEveryTypeNameWhole) {
  start({make_db("a.sdb", "create table other(x)")});
  ASSERT_TRUE(dunlin::load_table_designer(1, ""));
  platform::ui::DataGrid& g = grid();
  QCoreApplication::processEvents();
  // Each type item is written into row 1's type cell. It is checked against the width the view
  // would need for the column and against the edit field of the combo box opened on the cell.
  for (const std::string& item : dunlin::design_type_items()) {
    g.set_cell(1, 2, item);
    // What the view itself asks of the column for its cells, grid line included.
    EXPECT_LE(static_cast<const QAbstractItemView&>(g).sizeHintForColumn(1), g.columnWidth(1))
        << platform::gbk_to_utf8(item);
    // So does its drop-down editor while it is open.
    static_cast<QAbstractItemView&>(g).edit(g.model()->index(0, 1));
    QComboBox* combo = g.viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    // The style option is filled from the combo itself, so subControlRect gives the width left for
    // text inside the frame and arrow.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.currentText = combo->currentText();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo);
    EXPECT_EQ(combo->currentText(), platform::to_qstring(item));
    EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->currentText()), field.width())
        << platform::gbk_to_utf8(item);
    // Closing with RevertModelCache discards the editor's value. Running the deferred delete
    // removes the combo, so findChild finds only the next pass's editor.
    emit g.itemDelegate()->closeEditor(combo, QAbstractItemDelegate::RevertModelCache);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // All three model columns together must fit the viewport, so a wide type column must not push
  // another column out of view.
  int columns = 0;
  for (int c = 0; c < 3; ++c) columns += g.columnWidth(c);
  EXPECT_LE(columns, g.viewport()->width());
}

TEST_F(Designer, ModifyKeepsValuesAndTheMainWindowsTable) {
  start({make_db("a.sdb",
                 "create table t(a INTEGER, b TEXT NOT NULL); "
                 "insert into t values(1, 'x'), (2, 'y')")});
  // t is shown in the main window first, so the test can check it stays open through the rebuild.
  select("t");
  ASSERT_TRUE(dunlin::load_table_designer(0, "t"));
  EXPECT_TRUE(g().shown_table.is_open());
  EXPECT_EQ(platform::from_qstring(dunlin::table_designer_window().window.windowTitle()),
            "修改表 - t"_gbk);
  // Row 2 holds b, so writing c there renames b and keeps its values. Then a new integer field n
  // is inserted above a.
  set_row(2, "c", "文本型"_gbk);
  grid().set_cursor(1, 1);
  dunlin::insert_design_row(true);
  set_row(1, "n", "整数型"_gbk);
  dunlin::confirm_table_design();
  EXPECT_EQ(last_message(), "修改表 t 成功！"_gbk);
  EXPECT_FALSE(dunlin::table_designer_open());
  // n is new and so empty, while c carries b's old texts.
  EXPECT_EQ(rows("select n, a, c from t"),
            (std::vector<std::vector<std::string>>{{"", "1", "x"}, {"", "2", "y"}}));
  EXPECT_EQ(w().高级表格1.cell(0, 3), "c");  // shown again with the new layout
}

TEST_F(Designer, FailedRebuildShowsTheEngineAndStaysOpen) {
  // a holds 1 twice, so it cannot become the autoincrement key. The engine's UNIQUE error is shown
  // with the failure message, the designer stays open and both rows remain.
  start({make_db("a.sdb", "create table t(a, b); insert into t values(1, 1), (1, 2)")});
  select("t");
  ASSERT_TRUE(dunlin::load_table_designer(0, "t"));
  set_row(1, "a", "主键（自增字段）"_gbk);
  dunlin::confirm_table_design();
  EXPECT_NE(last_message().find("修改表失败！"_gbk), std::string::npos);
  EXPECT_NE(last_message().find("UNIQUE constraint failed"), std::string::npos);
  EXPECT_TRUE(dunlin::table_designer_open());
  EXPECT_EQ(rows("select count(*) from t"), (std::vector<std::vector<std::string>>{{"2"}}));
}

TEST_F(Designer, OpenersRefuseWithoutATable) {
  start({make_db("a.sdb", "create table t(a)")});
  // No table is chosen in the main window after start, so opening for modification is refused.
  dunlin::open_designer_for_modify();
  EXPECT_EQ(last_message(), "请先选中一个表，然后执行修改操作！"_gbk);
  // Loading a table the file lacks returns false, and the error box's flags are checked below.
  EXPECT_FALSE(dunlin::load_table_designer(0, "gone"));
  EXPECT_EQ(last_message(), "不存在表：gone！"_gbk);
  EXPECT_EQ(prompts.seen().back().flags, platform::kIconError);
}

// vorlan's tables, with the newest article and rule deleted: their ids never come back.
TEST_F(Designer, VorlanTablesKeepTheirCounters) {
  const std::string path = test_support::make_vorlan_db(dir);
  // Three rows go into each table and each id 3 is deleted, leaving each counter at 3 above the
  // highest remaining id, 2. Empty shell output means every statement ran.
  EXPECT_EQ(sqlite_shell(dir, path,
                         "insert into rule(name) values('r1'),('r2'),('r3');"
                         "insert into info(title, url) values('a','u1'),('b','u2'),('c','u3');"
                         "delete from rule where id = 3; delete from info where id = 3;"),
            "");
  start({path});
  // Each table is loaded and confirmed without any change to its fields.
  for (const std::string table : {"info", "rule"}) {
    ASSERT_TRUE(dunlin::load_table_designer(0, table));
    dunlin::confirm_table_design();
    EXPECT_EQ(last_message(), "修改表 "_gbk + table + " 成功！"_gbk);
  }
  // The counters stay at 3, so the next info row gets id 4, not 3, and the index info_url is made
  // again.
  EXPECT_EQ(sqlite_shell(dir, path,
                         "select name, seq from sqlite_sequence order by name;"
                         "insert into info(title) values('d'); select max(id) from info;"
                         "select name from sqlite_master where type = 'index';"),
            "info|3\nrule|3\n4\ninfo_url\n");
}

// A comment in the stored definition, and generated columns of both kinds and both forms.
TEST_F(Designer, CommentsAndGeneratedColumnsSurviveUnchangedConfirm) {
  const std::string path =
      make_db("a.sdb",
              "CREATE TABLE a(x INT -- the x\n, y TEXT /* why */);"
              "insert into a values(1, 'one'), (2, 'two');"
              "CREATE TABLE g(a INT, b INT, s AS (a + b) VIRTUAL, "
              "d INT GENERATED ALWAYS AS (a * 2) STORED, -- doubled\n"
              "e GENERATED ALWAYS AS (b * 3), f TEXT AS (a || '-' || b) STORED);"
              "insert into g(a, b) values(1, 2), (3, 4)");
  // The check reads both tables' rows and the hidden marks of g's generated columns. Its output
  // before and after the two confirms must match.
  const std::string check =
      "select * from a; select * from g;"
      "select name, hidden from pragma_table_xinfo('g') where hidden > 0;";
  const std::string before = sqlite_shell(dir, path, check);
  // The file must build as written before it can be compared later.
  ASSERT_EQ(before.find("(failed)"), std::string::npos) << before;
  start({path});
  ASSERT_TRUE(dunlin::load_table_designer(0, "a"));
  EXPECT_EQ(column(1), (Texts{"x", "y"}));
  // INT shows as 整数型 and TEXT as 文本型; the comments stay out of the names and types.
  EXPECT_EQ(column(2), (Texts{"整数型"_gbk, "文本型"_gbk}));
  dunlin::confirm_table_design();
  EXPECT_EQ(last_message(), "修改表 a 成功！"_gbk);
  ASSERT_TRUE(dunlin::load_table_designer(0, "g"));
  // Generated columns appear as ordinary designer rows in declaration order.
  EXPECT_EQ(column(1), (Texts{"a", "b", "s", "d", "e", "f"}));
  dunlin::confirm_table_design();
  EXPECT_EQ(last_message(), "修改表 g 成功！"_gbk);
  EXPECT_EQ(sqlite_shell(dir, path, check), before);
  // A fresh insert shows the expressions still compute: s = 5 + 6 = 11, d = 5 * 2 = 10, e = 6 * 3
  // = 18, f = '5-6'.
  EXPECT_EQ(
      sqlite_shell(dir, path, "insert into g(a, b) values(5, 6); select * from g where a = 5;"),
      "5|6|11|10|18|5-6\n");
}

// A character the file cannot hold is refused with a box that names the column it was typed in.
TEST_F(Designer, ARefusedCharacterNamesItsColumn) {
  // A GBK file: its own texts tell.
  start({make_db("a.sdb", telling_words(false))});
  ASSERT_TRUE(dunlin::load_table_designer(1, ""));
  // The text type with length 20 makes the length cell, column 3, a second free-text cell to try.
  set_row(1, "a", "文本型"_gbk, "20");
  struct Case {
    int column;
    const char* named;
  } cases[] = {{1, "字段名称"}, {3, "最大文本长度"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    prompts.clear();
    // Pasted past the editor's own check: the editor hands its text over as it leaves.
    grid().set_cursor(1, c.column);
    // Grid column c is model column c - 1, and grid row 1 is model row 0.
    static_cast<QAbstractItemView&>(grid()).edit(grid().model()->index(0, c.column - 1));
    QLineEdit* editor = grid().viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QString::fromUtf8("😀"));
    emit grid().itemDelegate()->commitData(editor);
    emit grid().itemDelegate()->closeEditor(editor);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Each refusal shows exactly one box. Its text starts with the column's header followed by
    // 中的字符.
    ASSERT_EQ(prompts.seen().size(), 1u);
    const std::string named = platform::utf8_to_gbk(c.named) + "中的字符"_gbk;
    EXPECT_EQ(last_message().substr(0, named.size()), named)
        << platform::gbk_to_utf8(last_message());
  }
  // Both refusals left the record as set_row wrote it.
  EXPECT_EQ(dunlin::designer().design_fields[0].name, "a");
  EXPECT_EQ(dunlin::designer().design_fields[0].length, "20");
}
