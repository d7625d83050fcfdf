/*
 * Checks the record grid of the manager window as tables and views are selected. It covers three
 * things: that at most the first 1000 rows are shown under a header row, what the summary box says
 * about the count and about text cells kept from editing, and when a table, view or query result
 * may be edited in place. Tests build databases with make_db, open them with start or
 * open_database_file and pick an object with select. They then read grid cells, prompts, the
 * summary and the log's last line. fill_sql and summary keep the row-count cases and the
 * timing-free summary comparable.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <regex>

#include "dbmanager/database_files.h"
#include "dbmanager/record_grid.h"
#include "dbmanager/sql_window.h"
#include "dbmanager/structure_tree.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"
#include "tests/dbmanager/manager_fixture.h"

using namespace dunlin_test;

namespace {

// Makes table t with x running from 1 to rows through a recursive CTE. The CTE always yields its
// seed row 1, so the closing "where rows > 0" is what leaves t empty for 0: fill_sql(0) ends with
// "where 0 > 0" and inserts nothing, while fill_sql(3) inserts 1, 2 and 3.
std::string fill_sql(int rows) {
  return "create table t(x); with recursive n(i) as (select 1 union all select i + 1 from n "
         "where i < " +
         std::to_string(rows) + ") insert into t select i from n where " + std::to_string(rows) +
         " > 0;";
}

// The summary with its milliseconds replaced by "N".
std::string summary() {
  std::string text = platform::ui::text_of(dunlin::manager_window().编辑框_表基本信息);
  // The pattern goes through the same GBK conversion as the summary's text, so both are compared
  // as the same GBK bytes.
  return std::regex_replace(text, std::regex("耗时[0-9]+毫秒"_gbk), "耗时N毫秒"_gbk);
}

}  // namespace

using RecordGrid = ManagerTest;

TEST_F(RecordGrid, ShowsTheFirstThousandRowsAndTheSummary) {
  // 999 rows read as all shown. From 1000 on, the wording turns to showing the first 1000, even
  // when those 1000 are every row.
  struct Case {
    int rows;
    std::string summary;
  } cases[] = {
      {0, "共0条记录，已全部显示，耗时N毫秒。可直接修改文本字段。"_gbk},
      {999, "共999条记录，已全部显示，耗时N毫秒。可直接修改文本字段。"_gbk},
      {1000, "共1000条记录，显示前1000条，耗时N毫秒。可直接修改文本字段。"_gbk},
      {5000, "共5000条记录，显示前1000条，耗时N毫秒。可直接修改文本字段。"_gbk},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    const std::string path = make_db("rows" + std::to_string(c.rows) + ".sdb", fill_sql(c.rows));
    // Each case closes the previous file and opens a fresh one, so one window serves all four
    // cases.
    dunlin::close_database();
    ASSERT_TRUE(dunlin::open_database_file(path, false));
    select("t");
    EXPECT_EQ(summary(), c.summary);
    const int shown = std::min(c.rows, 1000);
    platform::ui::DataGrid& grid = w().高级表格1;
    // Row 0 is the header, so 5000 rows give 1001 grid rows and 0 rows leave just the header.
    EXPECT_EQ(grid.row_count(), std::max(shown + 1, 1));
    EXPECT_EQ(grid.column_count(), 2);
    EXPECT_EQ(grid.cell(0, 0), "序号"_gbk);
    // The record-number list has one entry per shown row; the field-name list holds x with nothing
    // selected.
    EXPECT_EQ(w().组合框_记录序号.count(), shown);
    EXPECT_EQ(w().组合框_字段名称.count(), 1);
    EXPECT_EQ(w().组合框_字段名称.currentIndex(), -1);
    if (shown > 0) {
      EXPECT_EQ(grid.cell(0, 1), "x");
      EXPECT_EQ(grid.cell(shown, 0), std::to_string(shown));
      EXPECT_EQ(grid.cell(shown, 1), std::to_string(shown));
    } else {
      EXPECT_EQ(grid.cell(0, 1), "");  // no column names without rows
    }
    EXPECT_TRUE(w().分组框_字段读写.isVisibleTo(&w().window));
    const std::string text = log();
    EXPECT_EQ(text.substr(text.rfind("\r\n")), "\r\n打开表：t"_gbk);
  }
}

TEST_F(RecordGrid, TheRowsArePaintedBeforeTheyAreCounted) {
  start();
  ASSERT_TRUE(dunlin::open_database_file(make_db("big.sdb", fill_sql(5000)), false));
  // The window is shown and its pending events handled before the probe exists, so later paints
  // really happen and earlier ones are not recorded.
  w().window.show();
  QCoreApplication::processEvents();
  // What the grid showed, and what the summary said, each time it was painted.
  std::vector<std::pair<int, std::string>> painted;
  platform::ui::DataGrid& grid = w().高级表格1;
  test_support::EventProbe probe(grid.viewport(), QEvent::Paint,
                                 [&] { painted.emplace_back(grid.row_count(), summary()); });
  select("t");
  // Painted with the rows while the summary still waited for the count.
  EXPECT_TRUE(std::find(painted.begin(), painted.end(),
                        std::pair<int, std::string>(1001, "正在统计记录数……"_gbk)) !=
              painted.end());
  EXPECT_EQ(summary(), "共5000条记录，显示前1000条，耗时N毫秒。可直接修改文本字段。"_gbk);
}

TEST_F(RecordGrid, TheCornerShowsItsHeadingAndTheEmptyGridItsNoteWhole) {
  start();
  ASSERT_TRUE(dunlin::open_database_file(make_db("corner.sdb", fill_sql(3)), false));
  select("t");
  w().window.show();
  QCoreApplication::processEvents();
  platform::ui::DataGrid& grid = w().高级表格1;
  // The corner is taken as the first QAbstractButton child the grid has.
  auto* corner = grid.findChild<QAbstractButton*>();
  ASSERT_NE(corner, nullptr);
  ASSERT_TRUE(corner->isVisible());
  // The corner is drawn with its cell's text: without the text it looks different.
  const QImage heading = corner->grab().toImage();
  grid.set_cell(0, 0, "");
  EXPECT_NE(corner->grab().toImage(), heading);

  dunlin::clear_table_view();
  QCoreApplication::processEvents();
  EXPECT_EQ(grid.cell(0, 0), "无数据"_gbk);
  // Room for the text and the cell's margins, so it is not cut to "…".
  EXPECT_GE(grid.columnWidth(0), grid.fontMetrics().horizontalAdvance(QString("无数据")) + 8);
}

TEST_F(RecordGrid, ShowsAViewReadOnly) {
  std::string path = make_db("a.sdb", fill_sql(12) + "create view v as select x * 2 as y from t;");
  start({path});
  select("v");
  EXPECT_EQ(summary(), "共12条记录，已全部显示，耗时N毫秒。"_gbk);
  // The definition box shows the CREATE VIEW text as the engine stores it; with x up to 12, row 12
  // of y reads 24.
  EXPECT_EQ(platform::ui::text_of(w().编辑框_表或视图定义),
            "CREATE VIEW v as select x * 2 as y from t");
  EXPECT_EQ(w().高级表格1.cell(12, 1), "24");
  EXPECT_FALSE(w().高级表格1.editable());
  EXPECT_FALSE(w().分组框_字段读写.isVisibleTo(&w().window));
  const std::string text = log();
  EXPECT_EQ(text.substr(text.rfind("\r\n")), "\r\n打开视图：v"_gbk);
}

TEST_F(RecordGrid, NamesThatNeedQuotingAreShownAndEdited) {
  start({make_db("a.sdb", "")});
  // Each name needs quoting for a different reason: a keyword, a space, an embedded double quote
  // and a GBK name. reload_structure runs first so that select can find the new table.
  for (const std::string& name :
       {std::string("order"), std::string("my table"), std::string("a\"b"), "表一"_gbk}) {
    SCOPED_TRACE(name);
    const std::string table = platform::quote_identifier(name);
    const std::string column = platform::quote_identifier("值"_gbk);
    ASSERT_TRUE(g().manager_db.execute("create table " + table + "(" + column +
                                       ", \"from\"); insert into " + table + " values('x', 'f');"));
    dunlin::reload_structure();
    select(name);
    EXPECT_EQ(w().高级表格1.cell(1, 1), "x");
    edit_cell(1, 1, "y");
    // gtest evaluates the streamed message only when the expectation fails, so front() is read
    // only when seen() is non-empty.
    EXPECT_TRUE(prompts.seen().empty()) << prompts.seen().front().text;
    EXPECT_EQ(
        g().manager_db.query_int("select count(*) from " + table + " where " + column + " = 'y'"),
        1);
    const std::string text = log();
    EXPECT_EQ(text.substr(text.rfind("\r\n")), "\r\n已修改 值 字段值：y"_gbk);
  }
}

TEST_F(RecordGrid, EditsLandInTheRowTheyWereMadeIn) {
  std::string path = make_db("a.sdb",
                             "create table t(id integer primary key, v text);"
                             "insert into t values(30, 'c'); insert into t values(10, 'a');"
                             "insert into t values(20, 'b'); insert into t values(40, 'd');"
                             "delete from t where id = 20;");
  start({path});
  select("t");
  platform::ui::DataGrid& grid = w().高级表格1;
  // Row ids 30, 10 and 40 remain after the delete, and the grid lists them in row-id order 10, 30,
  // 40. So grid row 2 is id 30, though it was inserted first.
  ASSERT_EQ(grid.cell(2, 1), "30");
  edit_cell(2, 2, "changed");
  EXPECT_EQ(g().manager_db.query_int("select id from t where v = 'changed'"), 30);

  // Writing the row-id column moves the record; the grid follows it.
  edit_cell(1, 1, "50");
  EXPECT_EQ(grid.cell(1, 1), "30");
  EXPECT_EQ(grid.cell(3, 1), "50");
  edit_cell(3, 2, "last");
  EXPECT_EQ(g().manager_db.query_int("select id from t where v = 'last'"), 50);
  EXPECT_EQ(g().manager_db.query_int("select count(*) from t"), 3);

  // Leaving a cell as it was writes nothing.
  const std::string before = log();
  // Row 2 is id 40, whose v is already "d", so the log must not grow.
  edit_cell(2, 2, "d");
  EXPECT_EQ(log(), before);
}

TEST_F(RecordGrid, AShadowedRowIdColumnCausesNoMassUpdate) {
  // _rowid_ is an ordinary text column here that hides the alias, and row 1 holds text shaped like
  // an SQL condition. Each edit must still reach only its own row, which the untouched "c" and the
  // order by the real rowid show.
  std::string path = make_db("a.sdb",
                             "create table t(_rowid_ text, v text);"
                             "insert into t values('1 OR 1=1', 'a'), ('2', 'b'), ('3', 'c');");
  start({path});
  select("t");
  ASSERT_TRUE(w().高级表格1.editable());
  edit_cell(1, 2, "A");
  edit_cell(2, 2, "B");
  platform::SqliteDataset rows(g().manager_db);
  ASSERT_TRUE(rows.open("select v from t order by rowid"));
  EXPECT_EQ(rows.rows(), (std::vector<std::vector<std::string>>{{"A"}, {"B"}, {"c"}}));
}

TEST_F(RecordGrid, TableWithoutUsableRowIdsIsReadOnly) {
  // shadowed names all three row-id aliases as columns, so none of them reaches the real row id;
  // keyed has no row id at all. Both get a summary without the editing note.
  std::string path =
      make_db("a.sdb",
              "create table shadowed(rowid, _rowid_, oid, v); insert into shadowed "
              "values(1, 2, 3, 4);"
              "create table keyed(k primary key, v) without rowid; insert into keyed "
              "values(1, 2);");
  start({path});
  for (const char* name : {"shadowed", "keyed"}) {
    SCOPED_TRACE(name);
    select(name);
    EXPECT_FALSE(w().高级表格1.editable());
    EXPECT_EQ(summary(), "共1条记录，已全部显示，耗时N毫秒。"_gbk);
  }
}

TEST_F(RecordGrid, FailedWriteShowsTheEnginesText) {
  // b is a NOT NULL generated column equal to nullif(a, ''), so writing "" into a makes b null and
  // the engine refuses. One error prompt carries the engine's text, and a stays "x" in the file.
  std::string path = make_db(
      "a.sdb",
      "create table t(a text, b text not null as (nullif(a, ''))); insert into t(a) values('x');");
  start({path});
  select("t");
  edit_cell(1, 1, "");
  ASSERT_EQ(prompts.seen().size(), 1u);
  EXPECT_EQ(prompts.seen()[0].text,
            "修改字段值失败！错误信息如下：\r\n\r\nNOT NULL constraint failed: t.b"_gbk);
  EXPECT_EQ(prompts.seen()[0].title, "错误："_gbk);
  EXPECT_EQ(prompts.seen()[0].flags, platform::kIconError);
  EXPECT_EQ(w().高级表格1.cell(1, 1), "");
  EXPECT_EQ(g().manager_db.query_int("select count(*) from t where a = 'x'"), 1);
}

TEST_F(RecordGrid, OpenFailuresShowTheEnginesTextAndClearTheView) {
  const std::string path =
      make_db("a.sdb",
              "create table good(x); insert into good values(1); create table bad(x);"
              "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
              "insert into bad select hex(randomblob(50)) from n;"
              "create table gone(x); create view orphan as select * from gone; drop table gone;"
              // Its first rows read well; the count meets the error further on.
              "create view late as with recursive n(i) as (select 1 union all select i + 1 "
              "from n where i < 2000) select i from n where i < 1500 or json('x');");
  {
    // Garbage over the root page of table bad.
    platform::SqliteDB db;
    ASSERT_TRUE(db.open(path));
    const auto root = db.query_int("select rootpage from sqlite_master where name = 'bad'");
    const auto page_size = db.query_int("pragma page_size");
    ASSERT_TRUE(root && page_size);
    db.close();
    std::string bytes = test_support::read_file(path);
    // Page numbers start at 1, so page N begins at (N - 1) * page_size bytes. For example, root 2
    // with 4096-byte pages is overwritten with 0xff from byte 4096 for 4096 bytes.
    bytes.replace(static_cast<size_t>((*root - 1) * *page_size), static_cast<size_t>(*page_size),
                  static_cast<size_t>(*page_size), '\xff');
    test_support::write_file(path, bytes);
  }
  struct Case {
    std::string name;
    std::string message;
  } cases[] = {
      {"bad", "打开表失败：bad错误信息如下：\r\n\r\ndatabase disk image is malformed"_gbk},
      {"orphan", "打开视图失败：orphan错误信息如下：\r\n\r\nno such table: main.gone"_gbk},
      {"late", "打开视图失败：late错误信息如下：\r\n\r\nmalformed JSON"_gbk},
  };
  start({path});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // good is opened first each time, so an empty summary afterwards shows that the failure
    // cleared it, not that it was never filled.
    select("good");
    ASSERT_FALSE(summary().empty());
    prompts.clear();
    select(c.name);
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].text, c.message);
    EXPECT_EQ(prompts.seen()[0].flags, platform::kIconError);
    EXPECT_EQ(summary(), "");
    // Only the header row remains, with the corner's note, and the record-number list is emptied.
    EXPECT_EQ(w().高级表格1.row_count(), 1);
    EXPECT_EQ(w().高级表格1.cell(0, 0), "无数据"_gbk);
    EXPECT_EQ(w().组合框_记录序号.count(), 0);
    EXPECT_FALSE(w().分组框_字段读写.isVisibleTo(&w().window));
    // The stored definition still shows what failed.
    EXPECT_EQ(platform::ui::text_of(w().编辑框_表或视图定义), g().manager_db.create_sql(c.name));
    const std::string text = log();
    EXPECT_EQ(
        text.substr(text.rfind("\r\n")),
        "\r\n[×]打开"_gbk + (c.name == "bad" ? "表"_gbk : "视图"_gbk) + "失败！"_gbk + c.name);
  }
}

TEST_F(RecordGrid, ATableOfTwoThousandColumnsIsShownReadOnly) {
  std::string columns;
  // Builds "c1, c2, ..., c2000"; only the first and last columns get values.
  for (int i = 1; i <= 2000; ++i) columns += (i > 1 ? ", c" : "c") + std::to_string(i);
  start({make_db("a.sdb", "create table wide(" + columns +
                              "); insert into wide(c1, c2000) values('first', 'last');")});
  select("wide");
  EXPECT_TRUE(prompts.seen().empty());
  platform::ui::DataGrid& grid = w().高级表格1;
  // 2001 columns are the row-number column plus 2000 fields. No prompt is shown; the reason goes
  // to the log instead.
  EXPECT_EQ(grid.column_count(), 2001);
  EXPECT_EQ(grid.cell(0, 2000), "c2000");
  EXPECT_EQ(grid.cell(1, 1), "first");
  EXPECT_EQ(grid.cell(1, 2000), "last");
  EXPECT_FALSE(grid.editable());
  EXPECT_FALSE(w().分组框_字段读写.isVisibleTo(&w().window));
  EXPECT_EQ(summary(), "共1条记录，已全部显示，耗时N毫秒。"_gbk);
  const std::string text = log();
  EXPECT_EQ(text.substr(text.rfind("\r\n")),
            "\r\n表 wide 有2000个字段，再加上行号就超出了一次能读出的列数，其记录只能查看。"_gbk);
}

// A cell the grid keeps from editing says why, once for each try (a double click, F2, a
// character typed), and where it is edited instead; so does each cell of a grid that only shows
// rows.
TEST_F(RecordGrid, ACellKeptFromEditingSaysWhy) {
  // Row 2 holds 5000 "a"s and row 3 holds 1,200,000, since hex doubles zeroblob's length. Rows 6,
  // 7, 9 and 10 hold a lone CR, mixed CRLF and LF, U+2028 and U+2029, which char() builds from
  // code points. Row 8 is plain UTF-8 text and has no case below.
  start({make_db("a.sdb",
                 "create table t(id integer primary key, v);"
                 "insert into t values(1, x'0102');"
                 "insert into t values(2, replace(hex(zeroblob(2500)), '0', 'a'));"
                 "insert into t values(3, replace(hex(zeroblob(600000)), '0', 'a'));"
                 "insert into t values(4, 'a' || char(13, 10) || 'b');"
                 "insert into t values(5, 'a' || char(9) || 'b');"
                 "insert into t values(6, 'a' || char(13) || 'b');"
                 "insert into t values(7, 'a' || char(13, 10) || 'b' || char(10) || 'c');"
                 "insert into t values(8, '中文价格说明');"  // a UTF-8 file
                 "insert into t values(9, 'a' || char(8232) || 'b');"
                 "insert into t values(10, 'a' || char(8233) || 'b');"
                 "create view v as select id from t;"
                 "create table keyed(k primary key, v) without rowid;"
                 "insert into keyed values(1, 2);")});
  const std::string text_page = "请在右侧“字段读写”的“文本型”页中修改。"_gbk;
  const std::string unshowable =
      "该字段值含有编辑框会当作换行的字符（单独的回车符、行分隔符或段分隔符）或两种换行，"
      "无法原样显示，为保留原值，不能在此修改；可在SQL窗口中用UPDATE语句修改。"_gbk;
  struct Case {
    std::function<void()> show;
    int row;
    int column;
    std::string why;
  };
  // Each show fills the grid before the cell is tried. The last one runs a query in the SQL
  // window, so the grid holds a result set.
  const Case cases[] = {
      {[&] { select("t"); }, 1, 2,
       "该字段值是二进制数据，不能在表格中修改，请在右侧“字段读写”的“字节集型”页中修改。"_gbk},
      {[&] { select("t"); }, 2, 2,
       "该字段值是长文本，表格中只显示开头，不能在此修改，"_gbk + text_page},
      {[&] { select("t"); }, 3, 2,
       "该字段值是长文本，表格和“文本型”页都只显示开头，不能直接修改；请在右侧“字段读写”的"
       "“文本型”页中用“写到文件”存出，修改后用“从文件读”读入，再点“写入”。"_gbk},
      {[&] { select("t"); }, 4, 2,
       "该字段值含有换行符等控制字符，不能在表格中修改，"_gbk + text_page},
      {[&] { select("t"); }, 5, 2,
       "该字段值含有换行符等控制字符，不能在表格中修改，"_gbk + text_page},
      {[&] { select("t"); }, 6, 2, unshowable},
      {[&] { select("t"); }, 7, 2, unshowable},
      {[&] { select("t"); }, 9, 2, unshowable},
      {[&] { select("t"); }, 10, 2, unshowable},
      {[&] { select("v"); }, 1, 1,
       "视图的记录只能查看，不能在此修改；请到视图所依据的表中修改。"_gbk},
      {[&] { select("keyed"); }, 1, 2,
       "表 keyed 没有行号（WITHOUT ROWID），其记录不能逐条定位，只能查看。"
       "可在SQL窗口中用UPDATE语句修改。"_gbk},
      {[&] {
         dunlin::load_sql_window();
         dunlin::SqlWindow& s = dunlin::sql_window();
         platform::ui::set_text(s.编辑框_SQL语句, "select id from t");
         s.单选框_查询类SQL.setChecked(true);
         s.按钮_确定.click();
         dunlin::unload_sql_window();
       },
       1, 1,
       "查询结果只能查看，不能在此修改；要修改记录，请在左侧选择其表，或在SQL窗口中执行UPDATE"
       "语句。"_gbk},
  };
  platform::ui::DataGrid& grid = w().高级表格1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + ", " + std::to_string(c.column));
    c.show();
    grid.set_cursor(c.row, c.column);
    ASSERT_FALSE(grid.cell_editable(c.row, c.column));
    prompts.clear();
    // Grid rows and columns count from 1 after the header, while the model's index counts from 0,
    // hence the minus ones.
    const QPoint at = grid.visualRect(grid.model()->index(c.row - 1, c.column - 1)).center();
    // A press followed by a double-click event is how a real double-click reaches the viewport.
    // The double-click, F2 and X each raise one prompt, three in all.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}) {
      QMouseEvent click(type, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        {});
      QApplication::sendEvent(grid.viewport(), &click);
    }
    QTest::keyClick(&grid, Qt::Key_F2);
    QTest::keyClick(&grid, Qt::Key_X);
    const auto seen = prompts.seen();
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& prompt : seen) EXPECT_EQ(prompt.text, c.why);
  }
  // Nothing shown, nothing to say.
  dunlin::clear_table_view();
  prompts.clear();
  // The cleared grid has only its header, so the cursor sits on cell 0, 0 and F2 must stay silent.
  grid.set_cursor(0, 0);
  QTest::keyClick(&grid, Qt::Key_F2);
  EXPECT_TRUE(prompts.seen().empty());
}

// The summary's ending names the text cells shown that cannot be edited in place, whatever the
// reason; a BLOB is no text field.
TEST_F(RecordGrid, TheSummaryNamesTheTextCellsItKeepsFromEditing) {
  // Each table but mixed holds a single kind of cell, so each summary ending is tied to one
  // reason; unreadable holds raw bytes cast to text.
  start({make_db("a.sdb",
                 "create table plain(v); insert into plain values('中文价格说明');"
                 "create table blob(v); insert into blob values(x'0102');"
                 "create table cut(v); insert into cut values(replace(hex(zeroblob(2500)), '0', "
                 "'a'));"
                 "create table lines(v); insert into lines values('a' || char(13, 10) || 'b');"
                 "create table separators(v); insert into separators values('a' || char(8232) || "
                 "'b');"
                 "create table unreadable(v); insert into unreadable values(cast(x'61FF62' as "
                 "text));"
                 "create table mixed(v); insert into mixed values('a' || char(9) || 'b'), "
                 "(replace(hex(zeroblob(2500)), '0', 'a'));")});
  struct Case {
    const char* table;
    const char* ending;  // after "可直接修改文本字段"
  } cases[] = {
      {"plain", "。"},
      {"blob", "。"},
      {"cut", "（只显示开头的字段值除外）。"},
      {"lines", "（含换行符等控制字符的字段值除外）。"},
      {"separators", "（换行无法原样显示的字段值除外）。"},
      {"unreadable", "（含无法读出字节的字段值除外）。"},
      {"mixed", "（只显示开头的、含换行符等控制字符的字段值除外）。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    select(c.table);
    // mixed holds two rows, one with a tab and one long text, and its ending names both reasons in
    // one bracket. The UTF-8 endings are converted to GBK before comparing.
    const std::string rows = c.table == std::string("mixed") ? "2" : "1";
    EXPECT_EQ(summary(), "共"_gbk + rows + "条记录，已全部显示，耗时N毫秒。可直接修改文本字段"_gbk +
                             platform::utf8_to_gbk(c.ending));
  }
}
