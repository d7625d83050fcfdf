#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>
#include <bit>
#include <cerrno>

#include "dbmanager/operation_log.h"
#include "dbmanager/value_panel.h"
#include "platform/sqlite.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"
#include "tests/dbmanager/manager_fixture.h"
#include "tests/support/failing_files.h"

using namespace dunlin_test;
using platform::PromptReply;
using test_support::read_file;
using test_support::write_file;

namespace {

enum Page { kText = 0, kInteger = 1, kDecimal = 2, kBytes = 3 };

std::string picture(const char* format) {
  QImage image(300, 200, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes.toStdString();
}

}  // namespace

class ValuePanel : public ManagerTest {
 protected:
  // A table of one column v whose rows are the given SQL values, shown in the grid.
  void show(const std::vector<std::string>& values) {
    std::string sql = "create table t(v);";
    for (const std::string& value : values) sql += "insert into t values(" + value + ");";
    start({make_db("a.sdb", sql)});
    select("t");
    ASSERT_TRUE(w().分组框_字段读写.isVisibleTo(&w().window));
  }
  // Chooses a page, a record and the field as the user does; each choice reads anew.
  void choose(Page page, int record) {
    w().高级选择夹1.setCurrentIndex(page);
    w().组合框_字段名称.setCurrentIndex(0);
    w().组合框_记录序号.setCurrentIndex(record - 1);
  }
  std::string stored(int rowid, const char* expression = "quote(v)") {
    platform::SqliteDataset rows(g().manager_db);
    EXPECT_TRUE(rows.open(std::string("select ") + expression + " from t where rowid = ?1",
                          {std::int64_t{rowid}}));
    return rows.rows().empty() ? "(no row)" : rows.rows()[0][0];
  }
  std::string editor(Page page) const {
    QWidget* editors[] = {&dunlin::manager_window().编辑框_文本字段值,
                          &dunlin::manager_window().编辑框_整数字段值,
                          &dunlin::manager_window().编辑框_小数字段值};
    return platform::ui::text_of(*editors[page]);
  }
  std::string last_message() const {
    auto seen = prompts.seen();
    return seen.empty() ? "(none)" : seen.back().text;
  }
};

TEST_F(ValuePanel, ReadsEveryKindAsStored) {
  struct Case {
    std::string sql;
    std::string text;  // what each text page shows
  } cases[] = {
      {"null", ""},
      {"'abc'", "abc"},
      {"12", "12"},
      {"1.5", "1.5"},
      {"'" + "中文"_gbk + "'", "中文"_gbk},
  };
  std::vector<std::string> values;
  for (const Case& c : cases) values.push_back(c.sql);
  show(values);
  for (Page page : {kText, kInteger, kDecimal}) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].sql + " on page " + std::to_string(page));
      choose(page, static_cast<int>(i) + 1);
      EXPECT_EQ(editor(page), cases[i].text);
    }
  }
  EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(ValuePanel, TheGridCursorReadsTheFieldUnderIt) {
  show({"'first'", "'second'"});
  platform::ui::DataGrid& grid = w().高级表格1;
  grid.set_cursor(2, 1);
  EXPECT_EQ(w().组合框_记录序号.currentIndex(), 1);
  EXPECT_EQ(w().组合框_字段名称.currentIndex(), 0);
  EXPECT_EQ(editor(kText), "second");
  // Switching the page reads the same field into the new page.
  w().高级选择夹1.setCurrentIndex(kInteger);
  EXPECT_EQ(editor(kInteger), "second");
  EXPECT_EQ(editor(kText), "");
  EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(ValuePanel, AllFourPagesStayInViewOnEveryPage) {
  show({"1"});
  w().window.show();
  QTabWidget& pages = w().高级选择夹1;
  for (Page page : {kBytes, kText, kDecimal}) {
    pages.setCurrentIndex(page);
    QCoreApplication::processEvents();
    const QTabBar& bar = *pages.tabBar();
    ASSERT_EQ(bar.count(), 4);
    for (int i = 0; i < bar.count(); ++i)
      EXPECT_TRUE(pages.rect().contains(bar.tabRect(i).translated(bar.pos()))) << page << i;
  }
}

TEST_F(ValuePanel, ReadWithoutAChoiceEmptiesTheEditorsSilently) {
  show({"'x'"});
  choose(kText, 1);
  ASSERT_EQ(editor(kText), "x");
  w().组合框_记录序号.setCurrentIndex(-1);
  w().按钮_读文本字段值.click();
  EXPECT_EQ(editor(kText), "");
  EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(ValuePanel, AVanishedRowFailsToRead) {
  show({"'x'", "'y'"});
  ASSERT_TRUE(g().manager_db.execute("delete from t where rowid = 2"));
  choose(kText, 2);
  EXPECT_EQ(last_message(), "读字段值失败！"_gbk);
  EXPECT_EQ(editor(kText), "");
}

TEST_F(ValuePanel, NumberPagesStoreWholeNumbersExactly) {
  struct Case {
    Page page;
    std::string typed;
    std::string stored;  // quote(v)
  } cases[] = {
      {kInteger, "12abc", "12"},    {kInteger, "abc", "0"},
      {kInteger, "1.5", "1.5"},     {kInteger, "9007199254740993", "9007199254740993"},
      {kInteger, " -42", "-42"},    {kInteger, "99999999999999999999", "1.0e+20"},
      {kDecimal, "2.25kg", "2.25"}, {kDecimal, "3", "3.0"},
      {kDecimal, "", "0.0"},
  };
  show({"'old'"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    prompts.clear();
    choose(c.page, 1);
    QLineEdit& box = c.page == kInteger ? w().编辑框_整数字段值 : w().编辑框_小数字段值;
    platform::ui::set_text(box, c.typed);
    (c.page == kInteger ? w().按钮_写整数字段值 : w().按钮_写小数字段值).click();
    EXPECT_EQ(last_message(), "已成功写入字段值！"_gbk);
    EXPECT_EQ(stored(1), c.stored);
  }
}

// 读取 and then 写入 without typing leaves the stored value as it was: its type, and for a
// REAL every bit of it.
TEST_F(ValuePanel, ReadThenWriteKeepsTheStoredValue) {
  struct Case {
    std::string sql;
    Page page;
    std::string said = "已成功写入字段值！"_gbk;  // else why 写入 leaves the text alone
  } cases[] = {
      {"1.0 / 3", kDecimal},
      {"1.0 / 3", kInteger},
      {"0.1", kDecimal},
      {"1e308", kDecimal},
      {"1e999", kDecimal},  // the engine's infinity
      {"-1e999", kDecimal},
      {"-0.0", kDecimal},
      {"3.0", kInteger},  // a whole REAL stays a REAL
      {"9007199254740993", kInteger},
      {"9223372036854775807", kInteger},
      {"'a text'", kText},
      // bytes no editor can hand back
      {"CAST(X'636166E920E280A2' AS TEXT)", kText,
       "该字段值含有本文件编码（GBK）无法读出的字节，为保留原值，不能在此修改。"_gbk},
      // breaks the editor would change
      {"'line' || char(10) || 'feed' || char(13)", kText,
       "该字段值含有编辑框会当作换行的字符（单独的回车符、行分隔符或段分隔符）或两种换行，"
       "无法原样显示，为保留原值，不能在此修改；可在SQL窗口中用UPDATE语句修改。"_gbk},
  };
  std::vector<std::string> values;
  for (const Case& c : cases) values.push_back(c.sql);
  show(values);
  // The type, the engine's quote() and, for a REAL, its bits.
  auto stored_value = [&](int rowid) {
    std::string value = stored(rowid, "typeof(v) || ' ' || quote(v)");
    sqlite3_stmt* stmt = platform::prepare_bound(g().manager_db, "select v from t where rowid = ?1",
                                                 {std::int64_t{rowid}});
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_FLOAT)
      value +=
          " bits " + std::to_string(std::bit_cast<std::uint64_t>(sqlite3_column_double(stmt, 0)));
    sqlite3_finalize(stmt);
    return value;
  };
  QPushButton* write[] = {&w().按钮_写文本字段值, &w().按钮_写整数字段值, &w().按钮_写小数字段值};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.sql + " on page " + std::to_string(c.page));
    const int rowid = static_cast<int>(i) + 1;
    const std::string before = stored_value(rowid);
    prompts.clear();
    choose(c.page, rowid);
    write[c.page]->click();
    EXPECT_EQ(last_message(), c.said);
    EXPECT_EQ(stored_value(rowid), before) << "shown as " << editor(c.page);
  }
}

TEST_F(ValuePanel, TextPageWritesTheTextAsItIs) {
  show({"'old'", "'other'"});
  // The file holds no text beyond ASCII yet: its new texts are to be GBK.
  prompts.answer(PromptReply{platform::kAnswerOk, "GBK"});
  for (const std::string& text : {"中文\r\n第二行"_gbk, std::string()}) {
    choose(kText, 1);
    platform::ui::set_text(w().编辑框_文本字段值, text);
    w().按钮_写文本字段值.click();
    EXPECT_EQ(last_message(), "已成功写入字段值！"_gbk);
    EXPECT_EQ(stored(1, "typeof(v)"), "text");  // the empty text stays a text, not NULL
    EXPECT_EQ(stored(1, "v"), text);
  }
  EXPECT_EQ(stored(2, "v"), "other");
  // The grid keeps showing what it read until the table is shown again.
  EXPECT_EQ(w().高级表格1.cell(1, 1), "old");
}

// Wrapping a line takes time that grows with the square of its length: a text with a very
// long line is shown whole and editable, but unwrapped.
TEST_F(ValuePanel, ALongLineIsShownUnwrapped) {
  show({"'short\nlines'", "hex(zeroblob(32768))"});
  QPlainTextEdit& box = w().编辑框_文本字段值;
  choose(kText, 2);
  EXPECT_EQ(editor(kText), std::string(65536, '0'));
  EXPECT_EQ(box.lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_FALSE(box.isReadOnly());
  choose(kText, 1);
  EXPECT_EQ(box.lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

// Leaving a long line never lays it out again: moving from it to a short cell costs about what
// a move between two short cells does.
TEST_F(ValuePanel, MovingOffALongLineCostsWhatAShortMoveDoes) {
  show({"'a'", "'b'", "hex(zeroblob(32768))"});
  w().window.show();
  platform::ui::DataGrid& grid = w().高级表格1;
  choose(kText, 1);
  QElapsedTimer clock;
  // A move to the row, with what the window then paints.
  auto move_ns = [&](int row) {
    clock.start();
    grid.set_cursor(row, 1);
    QCoreApplication::processEvents();
    return clock.nsecsElapsed();
  };
  qint64 short_ns = 0, long_ns = 0;
  constexpr int kMoves = 3;
  for (int i = 0; i < kMoves; ++i) {
    short_ns += move_ns(2);
    short_ns += move_ns(1);
    move_ns(3);
    ASSERT_EQ(editor(kText).size(), 65536u);
    long_ns += move_ns(1);
    ASSERT_EQ(editor(kText), "a");
  }
  // Both take milliseconds; laying the long line out again, wrapped, took a second and more.
  const double short_ms = short_ns / (2e6 * kMoves), long_ms = long_ns / (1e6 * kMoves);
  EXPECT_LT(long_ms, 10 * short_ms) << long_ms << " ms against " << short_ms << " ms";
}

// A number page shows only the start of a text too long for its editor: the leading number
// it writes is there.
TEST_F(ValuePanel, ANumberPageWritesTheLeadingNumberOfALongText) {
  show({"'12 ' || hex(zeroblob(600000))"});
  choose(kInteger, 1);
  EXPECT_EQ(editor(kInteger), "12 " + std::string(3997, '0') + "……"_gbk);
  w().按钮_写整数字段值.click();
  EXPECT_EQ(last_message(), "已成功写入字段值！"_gbk);
  EXPECT_EQ(stored(1), "12");
}

TEST_F(ValuePanel, AFailedWriteSaysSoAndKeepsTheValue) {
  start({make_db("a.sdb", "create table t(v not null); insert into t values('keep');")});
  select("t");
  choose(kBytes, 1);
  prompts.answer(PromptReply{platform::kAnswerYes, {}});
  w().按钮_清除字节集字段.click();  // a blob is not NULL: this one goes through
  EXPECT_EQ(last_message(), "已成功写入字段值！"_gbk);
  ASSERT_TRUE(
      g().manager_db.execute("create trigger no_change before update on t begin "
                             "select raise(abort, 'read only'); end;"));
  prompts.clear();
  choose(kText, 1);
  platform::ui::set_text(w().编辑框_文本字段值, "new");
  w().按钮_写文本字段值.click();
  ASSERT_EQ(prompts.seen().size(), 1u);
  EXPECT_EQ(prompts.seen()[0].text, "写字段值失败！"_gbk);
  EXPECT_EQ(prompts.seen()[0].flags, platform::kIconError);
  EXPECT_EQ(stored(1, "typeof(v)"), "blob");
}

TEST_F(ValuePanel, ClearAsksFirstAndStoresAnEmptyBlob) {
  show({"'data'"});
  choose(kBytes, 1);
  for (int answer : {platform::kAnswerNo, platform::kAnswerCancel}) {
    prompts.clear();
    prompts.answer(PromptReply{answer, {}});
    w().按钮_清除字节集字段.click();
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].text, "本操作将清除字段 [v] 中的现有数据，确认要继续吗？"_gbk);
    EXPECT_EQ(prompts.seen()[0].flags, platform::kButtonsYesNoCancel | platform::kIconQuestion);
    EXPECT_EQ(stored(1), "'data'");
  }
  prompts.clear();
  prompts.answer(PromptReply{platform::kAnswerYes, {}});
  w().按钮_清除字节集字段.click();
  EXPECT_EQ(last_message(), "已成功写入字段值！"_gbk);
  EXPECT_EQ(stored(1), "X''");
}

TEST_F(ValuePanel, ByteSetsGoToAndFromFilesByteForByte) {
  show({"null"});
  choose(kBytes, 1);
  const std::string bytes("\0\x01\xff\0abc\0", 8);
  const std::string in = dir.file("in.bin"), out = dir.file("out.bin");
  write_file(in, bytes);

  prompts.answer(PromptReply{platform::kAnswerOk, in});
  w().按钮_从文件写到字节集字段.click();
  EXPECT_EQ(last_message(), "已成功写入字段值！"_gbk);
  EXPECT_EQ(stored(1, "typeof(v)"), "blob");
  EXPECT_EQ(stored(1, "v"), bytes);

  prompts.clear();
  prompts.answer(PromptReply{platform::kAnswerOk, out});
  w().按钮_写字节集字段值到文件.click();
  EXPECT_EQ(last_message(), "已成功写入文件 "_gbk + out);
  EXPECT_EQ(read_file(out), bytes);
  EXPECT_EQ(platform::ui::picture_of(w().图片框_字节集预览), bytes);
  EXPECT_TRUE(w().图片框_字节集预览.pixmap().isNull());

  // A cancelled dialog and a file that cannot be read write nothing.
  struct Case {
    std::optional<std::string> chosen;
    std::string message;
    int flags;
  } cases[] = {
      {std::nullopt, "写字段值失败！"_gbk, 0},
      {dir.file("missing"),
       "读取文件失败："_gbk + dir.file("missing") + "\r\n" + test_support::reason_of(ENOENT),
       platform::kIconError},
  };
  for (const Case& c : cases) {
    prompts.clear();
    prompts.answer(PromptReply{platform::kAnswerOk, c.chosen});
    w().按钮_从文件写到字节集字段.click();
    ASSERT_EQ(prompts.seen().size(), 2u);
    EXPECT_EQ(prompts.seen()[1].text, c.message);
    EXPECT_EQ(prompts.seen()[1].flags, c.flags);
    EXPECT_EQ(stored(1, "v"), bytes);
  }

  // Saving to a place that cannot be written says so.
  prompts.clear();
  prompts.answer(PromptReply{platform::kAnswerOk, dir.file("no/such/dir/x.bin")});
  w().按钮_写字节集字段值到文件.click();
  EXPECT_EQ(last_message(), "写入文件失败："_gbk + dir.file("no/such/dir/x.bin") + "\r\n" +
                                test_support::reason_of(ENOENT));
}

TEST_F(ValuePanel, PicturesArePreviewedAndTheAutomaticReadAsksForNoFile) {
  const std::string png = picture("PNG"), jpeg = picture("JPEG");
  start({make_db("a.sdb", "create table t(v)")});
  ASSERT_TRUE(g().manager_db.execute(
      "insert into t values(?1), (?2), (?3)",
      {platform::Blob{png}, platform::Blob{jpeg}, platform::Blob{"\x89PNG\r\n\x1a\n garbage"}}));
  select("t");
  QLabel& preview = w().图片框_字节集预览;
  for (int record : {1, 2}) {
    SCOPED_TRACE(record);
    choose(kBytes, record);
    ASSERT_FALSE(preview.pixmap().isNull());
    EXPECT_LE(preview.pixmap().width(), preview.contentsRect().width());
    EXPECT_LE(preview.pixmap().height(), preview.contentsRect().height());
  }
  choose(kBytes, 3);
  EXPECT_TRUE(preview.pixmap().isNull());
  EXPECT_EQ(platform::ui::picture_of(preview), "\x89PNG\r\n\x1a\n garbage");
  EXPECT_TRUE(prompts.seen().empty());
}

// A file holding a zero byte is refused (FileEncoding.ALoadedTextFileKeepsWhatItSaysOrIsRefused).
TEST_F(ValuePanel, TextFilesLoadAndSaveAsTyped) {
  show({"'x'"});
  choose(kText, 1);
  const std::string in = dir.file("in.txt"), out = dir.file("out.txt");
  write_file(in, "ab\r\ncd");
  prompts.answer(PromptReply{platform::kAnswerOk, in});
  w().按钮_从文件读入文本.click();
  EXPECT_EQ(editor(kText), "ab\r\ncd");
  EXPECT_EQ(stored(1), "'x'");  // nothing is written until "写入"

  std::string opened;
  dunlin::set_text_file_opener([&](const std::string& path) { opened = path; });
  prompts.clear();
  prompts.answer(PromptReply{platform::kAnswerOk, out});
  w().按钮_写文本到文件.click();
  dunlin::set_text_file_opener({});
  EXPECT_EQ(last_message(), "已成功写入文件 "_gbk + out);
  EXPECT_EQ(read_file(out), "ab\r\ncd");
  EXPECT_EQ(opened, out);

  // A cancelled dialog changes nothing.
  prompts.clear();
  w().按钮_从文件读入文本.click();
  EXPECT_EQ(editor(kText), "ab\r\ncd");
  EXPECT_EQ(prompts.seen().size(), 1u);
}

TEST_F(ValuePanel, WritingTheRowIdKeepsThePanelOnItsRecord) {
  start({make_db("a.sdb",
                 "create table t(id integer primary key, v); insert into t values(1, 'a');"
                 "insert into t values(2, 'b');")});
  select("t");
  choose(kInteger, 1);  // field 1: id
  platform::ui::set_text(w().编辑框_整数字段值, "99");
  w().按钮_写整数字段值.click();
  w().组合框_字段名称.setCurrentIndex(1);
  w().高级选择夹1.setCurrentIndex(kText);
  EXPECT_EQ(editor(kText), "a");
  platform::ui::set_text(w().编辑框_文本字段值, "moved");
  w().按钮_写文本字段值.click();
  EXPECT_EQ(last_message(), "已成功写入字段值！"_gbk);
  EXPECT_EQ(stored(99, "v"), "moved");
  EXPECT_EQ(stored(2, "v"), "b");
}
