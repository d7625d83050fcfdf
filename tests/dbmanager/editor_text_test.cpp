// The three multi-line editors that write texts into the file (the value panel's text page,
// the insert window's text page and the SQL window) hand on exactly what they show: no-break
// spaces stay, a character the file cannot hold is refused, and a text they cannot show whole is
// read-only and keeps its bytes. What was stored is read with the engine's own shell.
#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include "dbmanager/database_files.h"
#include "dbmanager/insert_record.h"
#include "dbmanager/sql_window.h"
#include "dbmanager/typed_text.h"
#include "platform/text.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/widgets.h"
#include "tests/dbmanager/manager_fixture.h"

using namespace dunlin_test;

namespace {

enum Editor { kPanel, kInsert, kSql };

// How the text comes into the editor.
enum Start {
  kPasted,    // pasted into the empty editor
  kShown,     // shown by the program (read from the cell, an earlier assignment, a loaded SQL
              // text) and written unchanged
  kZAtStart,  // shown by the program, then "Z" typed at its start
  kShiftEnterAfterFirst,  // pasted, then Shift+Enter typed after its first character
  kDropped,               // dragged from elsewhere and dropped into the empty editor
};

const char* const kEditorNames[] = {"value panel", "insert window", "SQL window"};
const char* const kStartNames[] = {"pasted", "shown", "Z typed at its start",
                                   "Shift+Enter typed after its first character", "dropped"};

struct Case {
  Editor editor;
  bool utf8;  // the file's encoding; GBK otherwise
  Start start;
  const char* text;  // UTF-8
  // hex() of the text stored afterwards; the row keeps what it held when the text is refused.
  const char* hex;
  const char* refused = nullptr;  // the character the refusal names (UTF-8)
  // A text the editor cannot show whole: it is read-only and shows this.
  const char* read_only_shows = nullptr;
};

constexpr const char* kNbsp = "价格\u00A0100\u00A0元";
constexpr const char* kNbspHex = "E4BBB7E6A0BCC2A0313030C2A0E58583";
constexpr const char* kZNbspHex = "5AE4BBB7E6A0BCC2A0313030C2A0E58583";
constexpr const char* kMixed = "😀\u00A0\uE000e\u0301";
constexpr const char* kMixedHex = "F09F9880C2A0EE808065CC81";
constexpr const char* kSeparators = "a\u2028b\u2029c";

const Case kCases[] = {
    // No-break spaces stay in a UTF-8 file, wherever they were.
    {kPanel, true, kZAtStart, kNbsp, kZNbspHex},
    {kInsert, true, kZAtStart, kNbsp, kZNbspHex},
    {kSql, true, kZAtStart, kNbsp, kZNbspHex},
    {kPanel, true, kShown, kNbsp, kNbspHex},
    {kInsert, true, kShown, kNbsp, kNbspHex},
    {kSql, true, kShown, kNbsp, kNbspHex},
    {kPanel, true, kPasted, kMixed, kMixedHex},
    {kInsert, true, kPasted, kMixed, kMixedHex},
    {kSql, true, kPasted, kMixed, kMixedHex},
    // A GBK file cannot hold one: refused as in the grid, nothing written.
    {kPanel, false, kPasted, "好\u00A0好", "", "U+00A0（不换行空格）"},
    {kInsert, false, kPasted, "好\u00A0好", "", "U+00A0（不换行空格）"},
    {kSql, false, kPasted, "好\u00A0好", "", "U+00A0（不换行空格）"},
    {kPanel, false, kShown, "好 好", "BAC320BAC3"},
    {kInsert, false, kShown, "好 好", "BAC320BAC3"},
    {kSql, false, kShown, "好 好", "BAC320BAC3"},
    // Line and paragraph separators show as the editor's own line breaks: a stored text that
    // holds them cannot be told apart from one with line breaks, and stays as it is; a pasted
    // one is refused whole, and Shift+Enter types the same line break as Enter.
    {kPanel, true, kShown, kSeparators, "61E280A862E280A963", nullptr, "a\uFFFDb\uFFFDc"},
    {kPanel, true, kPasted, kSeparators, "", "U+2028（行分隔符）"},
    {kInsert, true, kPasted, kSeparators, "", "U+2028（行分隔符）"},
    {kSql, true, kPasted, kSeparators, "", "U+2028（行分隔符）"},
    {kPanel, false, kPasted, kSeparators, "", "U+2028（行分隔符）"},
    {kInsert, false, kPasted, kSeparators, "", "U+2028（行分隔符）"},
    {kSql, false, kPasted, kSeparators, "", "U+2028（行分隔符）"},
    {kPanel, true, kPasted, "a\u2029b", "", "U+2029（段分隔符）"},
    {kPanel, true, kDropped, kSeparators, "", "U+2028（行分隔符）"},
    {kPanel, true, kDropped, kMixed, kMixedHex},
    {kPanel, true, kShiftEnterAfterFirst, "ab", "610D0A62"},
    {kInsert, true, kShiftEnterAfterFirst, "ab", "610D0A62"},
    {kSql, true, kShiftEnterAfterFirst, "ab", "610D0A62"},
    // A stored text keeps its own line breaks; a carriage return alone, which the editor would
    // show as one, or line breaks of both kinds, cannot be shown whole.
    {kPanel, true, kZAtStart, "甲\n乙", "5AE794B20AE4B999"},
    {kPanel, false, kZAtStart, "甲\n乙", "5ABCD70AD2D2"},
    {kPanel, true, kZAtStart, "甲\r\n乙", "5AE794B20D0AE4B999"},
    {kPanel, true, kShown, "a\rb", "610D62", nullptr, "a\uFFFDb"},
    {kPanel, false, kShown, "a\r\nb\nc", "610D0A620A63", nullptr, "a\nb\nc"},
};

class EditorText : public ManagerTest {
 protected:
  void TearDown() override {
    dunlin::unload_insert_record_window();
    dunlin::unload_sql_window();
    ManagerTest::TearDown();
  }

  // The text as the file holds it.
  static std::string stored(const Case& c, const char* utf8) {
    return c.utf8 ? std::string(utf8) : platform::utf8_to_gbk(utf8);
  }

  static void paste(QPlainTextEdit& box, const char* utf8) {
    box.clear();
    QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8));
    box.paste();
  }
  static void drop(QPlainTextEdit& box, const char* utf8) {
    box.clear();
    QMimeData data;
    data.setText(QString::fromUtf8(utf8));
    const QPoint at = box.viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box.viewport(), &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box.viewport(), &dropped);
    QCoreApplication::processEvents();  // a refusal is said once the drag is over
  }
  static void put_caret(QPlainTextEdit& box, int position) {
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(position);
    box.setTextCursor(cursor);
  }
  static void type_z_at(QPlainTextEdit& box, int position) {
    put_caret(box, position);
    QTest::keyClicks(&box, "Z");
  }
  static void shift_enter_at(QPlainTextEdit& box, int position) {
    put_caret(box, position);
    QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
  }
};

}  // namespace

TEST_F(EditorText, EditorsHandOnWhatTheyShow) {
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(kEditorNames[c.editor]) +
                 (c.utf8 ? ", UTF-8 file, " : ", GBK file, ") + kStartNames[c.start] + ", text " +
                 hex(c.text));
    // Row 1 and the table of words tell the file's encoding; row 2 holds the text shown, or
    // nothing.
    const std::string evidence = "中文价格说明";
    const bool pasted =
        c.start == kPasted || c.start == kShiftEnterAfterFirst || c.start == kDropped;
    const std::string kept = pasted ? std::string() : stored(c, c.text);
    const std::string path =
        make_db("f" + std::to_string(++n) + ".sdb",
                "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);"
                "INSERT INTO t VALUES(1, '" +
                    stored(c, evidence.c_str()) +
                    "');"
                    "INSERT INTO t VALUES(2, CAST(X'" +
                    hex(c.editor == kPanel ? kept : "") + "' AS TEXT));" + telling_words(c.utf8));
    const std::string file_before = test_support::read_file(path);
    start({path});
    select("t");
    prompts.clear();
    QPlainTextEdit* box = nullptr;
    switch (c.editor) {
      case kPanel: {
        w().高级选择夹1.setCurrentIndex(0);
        w().高级表格1.set_cursor(2, 2);
        box = &w().编辑框_文本字段值;
        if (c.read_only_shows) {
          EXPECT_TRUE(box->isReadOnly());
          EXPECT_EQ(box->toPlainText(), QString::fromUtf8(c.read_only_shows));
        } else {
          EXPECT_FALSE(box->isReadOnly());
        }
        if (c.start == kDropped)
          drop(*box, c.text);
        else if (pasted)
          paste(*box, c.text);
        if (c.start == kZAtStart) type_z_at(*box, 0);
        if (c.start == kShiftEnterAfterFirst) shift_enter_at(*box, 1);
        w().按钮_写文本字段值.click();
        break;
      }
      case kInsert: {
        ASSERT_TRUE(dunlin::load_insert_record_window());
        dunlin::InsertRecordWindow& u = dunlin::insert_record_window();
        u.高级表格1.set_cursor(1, 0);
        u.高级选择夹1.setCurrentIndex(0);
        box = &u.编辑框_文本字段值;
        paste(*box, c.text);
        if (c.start == kShiftEnterAfterFirst) shift_enter_at(*box, 1);
        // A refused paste leaves nothing to assign.
        if (!box->toPlainText().isEmpty()) u.按钮_写文本字段值.click();
        if (!pasted) {
          // Back on the field, the editor shows the text assigned.
          u.高级表格1.set_cursor(0, 0);
          u.高级表格1.set_cursor(1, 0);
          if (c.start == kZAtStart) type_z_at(*box, 0);
          u.按钮_写文本字段值.click();
        }
        u.按钮_确定.click();
        break;
      }
      case kSql: {
        dunlin::load_sql_window();
        dunlin::SqlWindow& s = dunlin::sql_window();
        box = &s.编辑框_SQL语句;
        const std::string statement = std::string("UPDATE t SET v = '") + c.text + "' WHERE id = 2";
        if (pasted)
          paste(*box, statement.c_str());
        else
          platform::ui::set_text(*box, program(statement.c_str()));  // as loaded from a file
        if (c.start == kZAtStart) type_z_at(*box, box->toPlainText().indexOf('\'') + 1);
        if (c.start == kShiftEnterAfterFirst)
          shift_enter_at(*box, box->toPlainText().indexOf('\'') + 2);
        s.按钮_确定.click();
        break;
      }
    }
    // A refusal comes first, before anything else the editor's window says.
    const std::string said = prompts.seen().empty() ? "(none)" : prompts.seen()[0].text;
    const QString text = QString::fromUtf8(c.text);
    const std::string how = c.start == kDropped ? "拖入"_gbk : "粘贴"_gbk;
    if (pasted && (text.contains(QChar::LineSeparator) || text.contains(QChar::ParagraphSeparator)))
      EXPECT_EQ(said, how + "的文本中的字符 "_gbk + platform::utf8_to_gbk(c.refused) +
                          " 会被编辑框当作换行，无法原样保留，未"_gbk + how + "。"_gbk);
    else if (c.refused)
      EXPECT_NE(said.find(platform::utf8_to_gbk(c.refused)), std::string::npos) << said;
    else
      EXPECT_EQ(said.find("U+"), std::string::npos) << said;
    // A text shown read-only says why it is kept.
    if (c.read_only_shows) {
      EXPECT_EQ(said,
                "该字段值含有编辑框会当作换行的字符（单独的回车符、行分隔符或段分隔符）或两种换行，"
                "无法原样显示，为保留原值，不能在此修改；可在SQL窗口中用UPDATE语句修改。"_gbk);
    }
    dunlin::unload_insert_record_window();
    dunlin::unload_sql_window();
    ASSERT_TRUE(dunlin::close_database());
    EXPECT_EQ(
        sqlite_shell(dir, path, "SELECT hex(v) FROM t WHERE id > 1 ORDER BY id DESC LIMIT 1;"),
        std::string(c.hex) + "\n");
    EXPECT_EQ(sqlite_shell(dir, path, "SELECT count(*) FROM t;"),
              c.editor == kInsert && !c.refused ? "3\n" : "2\n");
    if (c.refused) {
      EXPECT_TRUE(test_support::read_file(path) == file_before) << "the file has changed";
    }
    dunlin::unload_manager_window();
  }
}

// A character the user cannot see is named as well as numbered: the box would otherwise speak of
// what looks like a space, or of nothing.
TEST_F(EditorText, ARefusedCharacterIsNamedAsWellAsNumbered) {
  struct Case {
    char32_t character;
    const char* named;  // as the box says it
  } cases[] = {
      {0x00A0, "U+00A0（不换行空格）"},     {0x200B, "U+200B（零宽空格）"},
      {0xFEFF, "U+FEFF（零宽不换行空格）"}, {0x2003, "U+2003（空格）"},
      {0x0085, "U+0085（控制字符）"},       {0x1F600, "U+1F600"},
  };
  start({make_db("gbk.sdb", "CREATE TABLE t(v TEXT); INSERT INTO t VALUES('" +
                                platform::utf8_to_gbk("中文价格说明") + "');" +
                                telling_words(false))});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    prompts.clear();
    // Not first: a text that starts with U+FEFF loses it on the way in, as a byte-order mark.
    const char32_t typed[] = {U'好', c.character};
    EXPECT_FALSE(dunlin::file_can_hold(QString::fromUcs4(typed, 2), "字段值"_gbk, "未写入。"_gbk));
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].text,
              "字段值中的字符 "_gbk + platform::utf8_to_gbk(c.named) +
                  " 无法保存到本数据库文件（文本编码：GBK）中，未写入。"_gbk);
  }
}

// The grid's editor shows a line or paragraph separator as a space, and a cell holding one could
// not be edited again: a text typed or pasted there with one is refused, the cell keeping what
// it held, as in the multi-line editors.
TEST_F(EditorText, TheGridRefusesALineSeparator) {
  struct Case {
    bool utf8;
    const char* typed;  // UTF-8
    const char* named;
  } cases[] = {
      {true, "甲\u2028乙", "U+2028（行分隔符）"},
      {true, "甲\u2029乙", "U+2029（段分隔符）"},
      {false, "甲\u2028乙", "U+2028（行分隔符）"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.utf8 ? "UTF-8 file, " : "GBK file, ") + c.named);
    const std::string kept = c.utf8 ? "中文价格说明" : platform::utf8_to_gbk("中文价格说明");
    const std::string path = make_db(
        "grid" + std::to_string(++n) + ".sdb",
        "CREATE TABLE t(v TEXT); INSERT INTO t VALUES('" + kept + "');" + telling_words(c.utf8));
    const std::string file_before = test_support::read_file(path);
    start({path});
    select("t");
    prompts.clear();
    dunlin_test::type_into_cell(w().高级表格1, 1, 1, QString::fromUtf8(c.typed));
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_NE(prompts.seen()[0].text.find(platform::utf8_to_gbk(c.named)), std::string::npos)
        << prompts.seen()[0].text;
    EXPECT_EQ(w().高级表格1.cell(1, 1), platform::utf8_to_gbk("中文价格说明"));
    ASSERT_TRUE(dunlin::close_database());
    EXPECT_TRUE(test_support::read_file(path) == file_before) << "the file has changed";
    dunlin::unload_manager_window();
  }
}
