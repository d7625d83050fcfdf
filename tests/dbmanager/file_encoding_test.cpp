// dunlin on files whose texts are UTF-8 (as Python's sqlite3 module and the engine's shell leave
// them) and on GBK files: each is read and written in its own encoding. What was stored is
// checked with the engine's own shell, never through dunlin's eyes alone.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "dbmanager/database_files.h"
#include "dbmanager/insert_record.h"
#include "dbmanager/operation_log.h"
#include "dbmanager/record_commands.h"
#include "dbmanager/record_grid.h"
#include "dbmanager/schema_commands.h"
#include "dbmanager/sql_window.h"
#include "dbmanager/structure_tree.h"
#include "dbmanager/table_designer.h"
#include "dbmanager/table_rebuild.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"
#include "platform/ui/widgets.h"
#include "tests/dbmanager/file_encoding_fixture.h"

using namespace dunlin_test;
using platform::PromptReply;
using platform::ui::set_text;
using platform::ui::text_of;
namespace fs = std::filesystem;

TEST_F(FileEncoding, Utf8FileReadsRightEverywhere) {
  const std::string path = file("utf8.sdb");
  start({path});
  EXPECT_NE(log().find("\r\n打开数据库："_gbk + path + "\r\n文本编码：UTF-8"_gbk),
            std::string::npos);
  EXPECT_EQ(tree_texts(), (std::vector<std::string>{"表 (1)"_gbk, program("客户"), "视图 (1)"_gbk,
                                                    program("慢视图")}));
  select(program("客户"));
  EXPECT_EQ(
      text_of(w().编辑框_表或视图定义),
      program("CREATE TABLE 客户(编号 INTEGER PRIMARY KEY, 名称 TEXT, 备注 TEXT, 照片 BLOB)"));
  const char* const heads[] = {"编号", "名称", "备注", "照片"};
  for (int column = 1; column <= 4; ++column)
    EXPECT_EQ(grid().cell(0, column), program(heads[column - 1]));
  EXPECT_EQ(platform::from_qstring(w().组合框_字段名称.itemText(1)), program("名称"));
  EXPECT_EQ(grid().cell(1, 2), program("张三"));
  EXPECT_EQ(grid().cell(1, 4), "<二进制数据 6 字节>"_gbk);
  // A character GBK lacks survives, and so its cell can be edited.
  EXPECT_EQ(platform::to_qstring(grid().cell(2, 2)), QString::fromUtf8("李四😀"));
  EXPECT_TRUE(grid().cell_editable(2, 2));
  w().高级选择夹1.setCurrentIndex(0);
  grid().set_cursor(2, 2);
  EXPECT_EQ(platform::to_qstring(text_of(w().编辑框_文本字段值)), QString::fromUtf8("李四😀"));
  EXPECT_NE(log().find("打开表："_gbk + program("客户")), std::string::npos);

  // The view's LIKE compares UTF-8 characters.
  select(program("慢视图"));
  EXPECT_EQ(grid().row_count(), 2);
  EXPECT_EQ(grid().cell(1, 1), program("张三"));

  EXPECT_FALSE(g().manager_db.execute(program("select * from 无此表")));
  EXPECT_EQ(g().manager_db.short_error_text(), program("no such table: 无此表"));
}

TEST_F(FileEncoding, EveryWriteKeepsTheFilesEncoding) {
  struct Case {
    const char* file;
    bool utf8;
  } cases[] = {{"utf8.sdb", true}, {"gbk.sdb", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = file(c.file);
    start({path});
    auto stored = [&](const char* utf8) {
      return c.utf8 ? std::string(utf8) : platform::utf8_to_gbk(utf8);
    };
    select(program("客户"));

    edit_cell(3, 2, program("王五"));
    EXPECT_NE(log().find("已修改 "_gbk + program("名称") + " 字段值："_gbk + program("王五")),
              std::string::npos);

    w().高级选择夹1.setCurrentIndex(0);
    grid().set_cursor(3, 3);
    set_text(w().编辑框_文本字段值, program("很重要"));
    w().按钮_写文本字段值.click();
    EXPECT_EQ(last_message(), "已成功写入字段值！"_gbk);

    // Text files beside the file are in its encoding too.
    const std::string out = dir.file("out.txt"), in = dir.file("in.txt");
    dunlin::set_text_file_opener([](const std::string&) {});
    prompts.answer(PromptReply{platform::kAnswerOk, out});
    w().按钮_写文本到文件.click();
    EXPECT_EQ(test_support::read_file(out), stored("很重要"));
    test_support::write_file(in, stored("来自文件"));
    prompts.answer(PromptReply{platform::kAnswerOk, in});
    w().按钮_从文件读入文本.click();
    EXPECT_EQ(text_of(w().编辑框_文本字段值), program("来自文件"));

    ASSERT_TRUE(dunlin::load_insert_record_window());
    dunlin::InsertRecordWindow& u = dunlin::insert_record_window();
    u.高级表格1.set_cursor(1, 0);
    u.高级选择夹1.setCurrentIndex(0);
    set_text(u.编辑框_文本字段值, program("赵六"));
    u.按钮_写文本字段值.click();
    u.按钮_确定.click();
    EXPECT_EQ(last_message(), "已成功插入记录！"_gbk);

    ASSERT_TRUE(dunlin::load_table_designer(0, program("客户")));
    set_design_row(3, program("说明"), "文本型"_gbk);
    dunlin::confirm_table_design();
    EXPECT_EQ(last_message(), "修改表 "_gbk + program("客户") + " 成功！"_gbk);

    ASSERT_TRUE(dunlin::load_table_designer(1, ""));
    set_design_row(1, program("名字"), "文本型"_gbk);
    prompts.answer(PromptReply{platform::kAnswerOk, program("新表")});
    dunlin::confirm_table_design();
    EXPECT_EQ(last_message(), "已成功创建表“"_gbk + program("新表") + "”！"_gbk);

    prompts.answer(PromptReply{platform::kAnswerOk, dir.file("log.txt")});
    dunlin::save_log_to_file();
    const std::string saved_log = test_support::read_file(dir.file("log.txt"));
    EXPECT_NE(saved_log.find(stored("已修改 名称 字段值：王五")), std::string::npos);
    dunlin::set_text_file_opener({});

    ASSERT_TRUE(dunlin::close_database());
    const std::string text = dump(path);
    for (const char* written : {"'王五'", "'很重要'", "'赵六'", "\"说明\"", "\"新表\"", "\"名字\""})
      EXPECT_NE(text.find(stored(written)), std::string::npos) << written;
    if (c.utf8) {
      EXPECT_TRUE(platform::is_valid_utf8(text));
      EXPECT_TRUE(platform::is_valid_utf8(saved_log));
      EXPECT_NE(text.find("'李四😀'"), std::string::npos);
    } else {
      EXPECT_EQ(text.find("王五"), std::string::npos);
    }
    dunlin::unload_manager_window();
  }
}

TEST_F(FileEncoding, AFilesEncodingLastsWhileItIsOpen) {
  struct Case {
    const char* file;
    bool utf8;
    const char* logged;
  } cases[] = {
      {"utf8.sdb", true, "UTF-8"},
      {"mixed.sdb", true, "UTF-8"},  // one GBK text among UTF-8 names and texts
      {"ascii.sdb", false, "未定（还没有读到非ASCII文本，写入非ASCII文本前会先确定）"},
      {"gbk.sdb", false, "GBK"},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = file(c.file);
    ASSERT_TRUE(dunlin::open_database_file(path, false));
    EXPECT_EQ(log().substr(log().rfind("\r\n")), "\r\n文本编码："_gbk + program(c.logged));
    EXPECT_EQ(g().manager_db.text_encoding(),
              c.utf8 ? platform::TextEncoding::kUtf8 : platform::TextEncoding::kGbk);
    EXPECT_EQ(platform::wide_text(), c.utf8);
    ASSERT_TRUE(dunlin::close_database());
    EXPECT_FALSE(platform::wide_text());
    EXPECT_EQ(g().manager_db.text_encoding(), platform::TextEncoding::kGbk);
    EXPECT_FALSE(g().manager_db.text_encoding_open());
  }

  // In a mixed file the UTF-8 cells are edited in place; the GBK one shows as GBK, and since a
  // UTF-8 editor cannot hand its bytes back, it is read-only.
  ASSERT_TRUE(dunlin::open_database_file(file("mixed.sdb"), false));
  w().树型框1.setCurrentItem(w().树型框1.topLevelItem(0)->child(0));  // its name is UTF-8
  EXPECT_EQ(grid().cell(3, 2), program("王五"));
  EXPECT_FALSE(grid().cell_editable(3, 2));
  EXPECT_EQ(grid().cell(1, 3), program("重要客户"));
  EXPECT_TRUE(grid().cell_editable(1, 3));
}

// Texts the program's text cannot carry whole: a character the conversion cannot bring back,
// bytes that are no text of the file's encoding (read as GBK, the program's own text). They show
// what can be read with "\uFFFD" in place of the rest, cannot be edited, and a write without a
// change keeps their bytes.
TEST_F(FileEncoding, TextsTheProgramCannotCarryShowAMarkAndKeepTheirBytes) {
  struct Case {
    const char* file;
    const char* hex;
    QString shown;
  } cases[] = {
      {"utf8.sdb", "E4B8ADE69687EE9E8D62", QString::fromUtf8("中文\uFFFDb")},  // U+E78D
      {"utf8.sdb", "61EE9E8D62", QString::fromUtf8("a\uFFFDb")},
      {"utf8.sdb", "FFFE41", QString::fromUtf8("\uFFFD\uFA0D")},    // FE41 is a GBK character
      {"utf8.sdb", "D6D0CEC481", QString::fromUtf8("中文\uFFFD")},  // a lead byte alone
      {"utf8.sdb", "C4ACC8CF", QString::fromUtf8("默认")},          // another program's GBK, whole
      {"gbk.sdb", "D6D0CEC481", QString::fromUtf8("中文\uFFFD")},   // a lead byte alone
  };
  for (const char* name : {"utf8.sdb", "gbk.sdb"}) {
    SCOPED_TRACE(name);
    start({file(name)});
    // Another program wrote them after dunlin decided the file's encoding.
    std::string sql = "CREATE TABLE odd(v);";
    for (const Case& c : cases)
      if (std::string(c.file) == name)
        sql += std::string("INSERT INTO odd VALUES(CAST(X'") + c.hex + "' AS TEXT));";
    ASSERT_TRUE(g().manager_db.execute(sql));
    dunlin::reload_structure();
    select("odd");
    const std::string summary = text_of(w().编辑框_表基本信息);
    EXPECT_NE(summary.find("可直接修改文本字段（含无法读出字节的字段值除外）。"_gbk),
              std::string::npos)
        << summary;
    const std::string why = "该字段值含有本文件编码（"_gbk +
                            (std::string(name) == "utf8.sdb" ? "UTF-8" : "GBK") +
                            "）无法读出的字节，为保留原值，不能在此修改。"_gbk;
    int row = 0;
    for (const Case& c : cases) {
      if (std::string(c.file) != name) continue;
      ++row;
      SCOPED_TRACE(c.hex);
      EXPECT_EQ(platform::to_qstring(grid().cell(row, 1)), c.shown);
      EXPECT_FALSE(grid().cell_editable(row, 1));
      w().高级选择夹1.setCurrentIndex(0);
      grid().set_cursor(row, 1);
      EXPECT_EQ(w().编辑框_文本字段值.toPlainText(), c.shown);
      EXPECT_TRUE(w().编辑框_文本字段值.isReadOnly());
      // Neither the page's 写入, nor a double click or a key typed on the cell changes it; each
      // says why, once.
      prompts.clear();
      w().按钮_写文本字段值.click();
      const QModelIndex cell = grid().model()->index(row - 1, 0);
      const QPoint at = grid().visualRect(cell).center();
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}) {
        QMouseEvent click(type, at, grid().viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, {});
        QApplication::sendEvent(grid().viewport(), &click);
      }
      QTest::keyClick(&grid(), Qt::Key_X);
      const auto seen = prompts.seen();
      ASSERT_EQ(seen.size(), 3u) << last_message();
      for (const auto& prompt : seen) EXPECT_EQ(prompt.text, why);
      const std::string rowid = std::to_string(row);
      EXPECT_EQ(rows("SELECT typeof(v), hex(v) FROM odd WHERE rowid = " + rowid),
                (std::vector<std::vector<std::string>>{{"text", c.hex}}));
      // Saved to a file, it is the bytes the file holds.
      const std::string out = dir.file("odd" + rowid + ".txt");
      dunlin::set_text_file_opener([](const std::string&) {});
      prompts.answer(PromptReply{platform::kAnswerOk, out});
      w().按钮_写文本到文件.click();
      dunlin::set_text_file_opener({});
      EXPECT_EQ(QByteArray::fromStdString(test_support::read_file(out)).toHex().toUpper(),
                QByteArray(c.hex));
    }
    dunlin::unload_manager_window();
  }
}

// A character the open file cannot hold is refused wherever it is typed, with a box that names
// it; nothing stored changes. (Beyond GBK for a GBK file; for a UTF-8 file the few
// private-use characters the conversion cannot bring back.)
TEST_F(FileEncoding, ACharacterTheFileCannotHoldIsRefusedWhereverItIsTyped) {
  struct Case {
    const char* file;
    QString character;
    std::string named;
  } cases[] = {
      {"gbk.sdb", QString::fromUtf8("😀"), "U+1F600"},
      {"utf8.sdb", QString::fromUtf8("\uE78D"), "U+E78D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = file(c.file);
    start({path});
    select(program("客户"));
    const QString typed = QString::fromUtf8("好") + c.character;
    const std::string contents = program("SELECT hex(名称), hex(备注), hex(照片) FROM 客户");
    const auto before = rows(contents);
    ASSERT_EQ(before.size(), 3u);
    auto refused = [&](const char* where) {
      SCOPED_TRACE(where);
      const auto seen = prompts.seen();
      ASSERT_EQ(seen.size(), 1u) << last_message();
      EXPECT_NE(seen[0].text.find(c.named), std::string::npos) << seen[0].text;
      EXPECT_EQ(rows(contents), before);
      EXPECT_EQ(rows(program("SELECT count(*) FROM 客户")),
                (std::vector<std::vector<std::string>>{{"3"}}));
      prompts.clear();
    };
    prompts.clear();

    type_into_cell(grid(), 1, 2, typed);
    refused("grid");
    EXPECT_EQ(grid().cell(1, 2), program("张三"));

    w().高级选择夹1.setCurrentIndex(0);
    grid().set_cursor(1, 3);
    prompts.clear();
    w().编辑框_文本字段值.setPlainText(typed);
    w().按钮_写文本字段值.click();
    refused("text page");

    ASSERT_TRUE(dunlin::load_insert_record_window());
    dunlin::InsertRecordWindow& u = dunlin::insert_record_window();
    u.高级表格1.set_cursor(1, 0);
    u.高级选择夹1.setCurrentIndex(0);
    u.编辑框_文本字段值.setPlainText(typed);
    u.按钮_写文本字段值.click();
    refused("insert window, text page");
    u.高级选择夹1.setCurrentIndex(1);
    u.编辑框_整数字段值.setText(QString("12") + typed);
    u.按钮_写整数字段值.click();
    refused("insert window, integer page");
    u.按钮_确定.click();  // nothing was assigned
    EXPECT_EQ(last_message().substr(0, ("插入记录失败！"_gbk).size()), "插入记录失败！"_gbk);
    prompts.clear();
    dunlin::unload_insert_record_window();

    ASSERT_TRUE(dunlin::load_table_designer(0, program("客户")));
    platform::ui::DataGrid& design = dunlin::table_designer_window().高级表格1;
    type_into_cell(design, 2, 1, typed);
    refused("designer");
    EXPECT_EQ(design.cell(2, 1), program("名称"));
    EXPECT_EQ(dunlin::designer().design_fields[1].name, program("名称"));
    dunlin::unload_table_designer();

    dunlin::load_sql_window();
    dunlin::SqlWindow& s = dunlin::sql_window();
    s.编辑框_SQL语句.setPlainText(QString::fromUtf8("UPDATE 客户 SET 名称 = '") + typed + "'");
    s.单选框_执行类SQL.setChecked(true);
    s.按钮_确定.click();
    refused("SQL window");
    dunlin::unload_sql_window();
    dunlin::unload_manager_window();
  }
}

// The name of a new table is typed into an input box: the real box, so that what is typed
// reaches the check whole. A refused name leaves the box open to be corrected.
TEST_F(FileEncoding, ATableNameTheFileCannotHoldIsRefused) {
  start({file("gbk.sdb")});
  ASSERT_TRUE(dunlin::load_table_designer(1, ""));
  set_design_row(1, "a", "文本型"_gbk);
  platform::set_prompt_responder({});
  platform::ui::install_prompt_windows();
  QStringList messages;
  int inputs = 0;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* input = qobject_cast<QInputDialog*>(modal)) {
      // First a name with a character beyond GBK, then, asked again, give up.
      if (inputs++ == 0) {
        input->setTextValue(QString::fromUtf8("表😀"));
        input->accept();
      } else {
        input->reject();
      }
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      messages << box->text();
      box->accept();
    }
  });
  answer.start(10);
  dunlin::confirm_table_design();
  answer.stop();
  // Nothing more shows a real box.
  platform::set_prompt_responder([](const platform::Prompt&) { return PromptReply{}; });
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("U+1F600")) << messages[0].toStdString();
  EXPECT_EQ(inputs, 2);
  EXPECT_EQ(rows("SELECT count(*) FROM sqlite_master WHERE type = 'table'"),
            (std::vector<std::vector<std::string>>{{"1"}}));
}

// Before the first text beyond ASCII is written on little evidence, the whole file is searched:
// every table is read by the names the file stores, whatever the program's text makes of them
// (columns named in UTF-8 Chinese, a table another program named in GBK). The sample at
// opening weighs seven GBK texts in that table against about as many UTF-8 ones that it sees;
// rows 50 to 69 of 客户, where it does not look, tip the balance.
TEST_F(FileEncoding, TheWholeFileSearchReadsEveryTableByItsOwnNames) {
  const std::string path = dir.file("search.sdb");
  ASSERT_EQ(sqlite_shell(dir, path,
                         "CREATE TABLE 客户(编号 INTEGER PRIMARY KEY, 名称 TEXT, 备注 TEXT);"
                         "INSERT INTO 客户 VALUES(1, '张三', '重要客户'), (2, '李四😀', 'ok'), "
                         "(3, '王五', '普通');"
                         "WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 300) INSERT INTO 客户 SELECT i, CASE WHEN i BETWEEN 50 AND 69 "
                         "THEN '客户' || i ELSE 'x' END, 'ok' FROM n;"
                         "CREATE TABLE \"\xB1\xED\xB8\xF1\"(a, b TEXT);"
                         "INSERT INTO \"\xB1\xED\xB8\xF1\" VALUES(1, '你好'), (2, 'x');"
                         "WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 10) INSERT INTO \"\xB1\xED\xB8\xF1\" "
                         "SELECT i, CAST(X'C4E3BAC3' AS TEXT) FROM n;"),
            "");
  start({path});
  ASSERT_TRUE(logged_reading("UTF-8"));
  select(program("客户"));
  w().高级选择夹1.setCurrentIndex(0);
  grid().set_cursor(1, 3);
  set_text(w().编辑框_文本字段值, program("很重要"));
  w().按钮_写文本字段值.click();
  EXPECT_EQ(last_message(), "已成功写入字段值！"_gbk);
  EXPECT_EQ(log().substr(log().rfind("\r\n")),
            "\r\n文本编码：UTF-8（已查遍全文件的非ASCII文本）"_gbk);
  EXPECT_EQ(sqlite_shell(dir, path, "SELECT hex(备注) FROM 客户 WHERE 编号 = 1;"),
            hex("很重要") + "\n");
}

// A long text's length is told in the bytes the file holds it in, by the grid, the value panel
// and the SQL window's query alike, and so is the length of a text typed into the insert window.
TEST_F(FileEncoding, LengthsCountTheBytesTheFileHolds) {
  struct Case {
    const char* file;
    size_t per_character;
    const char* with_emoji;  // the length of 好😀: counted, or why there is none
    const char* with_nbsp;   // the same of 好\u00A0好
  } cases[] = {{"utf8.sdb", 3, "7", "8"},
               {"gbk.sdb", 2, "含无法保存的字符", "含无法保存的字符"},
               {"utf16_customers.sdb", 2, "6", "6"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    start({file(c.file)});
    // Longer than the value panel's editor holds whole, in either encoding.
    constexpr size_t kCharacters = 600000;
    ASSERT_TRUE(g().manager_db.execute(program("UPDATE 客户 SET 备注 = replace(hex(zeroblob(") +
                                       std::to_string(kCharacters / 2) +
                                       program(")), '00', '中中') WHERE 编号 = 3")));
    select(program("客户"));
    const std::string bytes = std::to_string(kCharacters * c.per_character);
    const std::string mark = "<长文本 共"_gbk + bytes + "字节，只显示开头>"_gbk;
    EXPECT_EQ(grid().cell(3, 3).substr(0, mark.size()), mark);
    w().高级选择夹1.setCurrentIndex(0);
    grid().set_cursor(3, 3);
    EXPECT_EQ(text_of(w().编辑框_文本字段值).substr(0, mark.size()), mark);

    ASSERT_TRUE(dunlin::load_insert_record_window());
    dunlin::InsertRecordWindow& u = dunlin::insert_record_window();
    set_text(u.编辑框_文本字段值, program("中文"));
    EXPECT_EQ(text_of(u.标签_文本长度),
              "文本长度(字符数)："_gbk + std::to_string(2 * c.per_character));
    u.编辑框_文本字段值.setPlainText(QString::fromUtf8("好😀"));
    EXPECT_EQ(text_of(u.标签_文本长度), "文本长度(字符数)："_gbk + program(c.with_emoji));
    u.编辑框_文本字段值.setPlainText(QString::fromUtf8("好\u00A0好"));
    EXPECT_EQ(text_of(u.标签_文本长度), "文本长度(字符数)："_gbk + program(c.with_nbsp));
    dunlin::unload_insert_record_window();

    dunlin::load_sql_window();
    dunlin::SqlWindow& s = dunlin::sql_window();
    set_text(s.编辑框_SQL语句, program("SELECT 备注 FROM 客户 WHERE 编号 = 3"));
    s.单选框_查询类SQL.setChecked(true);
    s.按钮_确定.click();
    EXPECT_EQ(grid().cell(1, 1).substr(0, mark.size()), mark);
    dunlin::unload_sql_window();
    dunlin::unload_manager_window();
  }
}

// Many GBK words are valid UTF-8 too; a file's encoding follows what its texts say, and what
// an edit stores tells which one dunlin took. Before the first text beyond ASCII is written into
// a file whose encoding rests on few texts or none, the whole file is searched; only a file
// without any text beyond ASCII asks.
TEST_F(FileEncoding, TheTextsEvidenceDecidesWhatAnEditStores) {
  const std::string later = "未定（还没有读到非ASCII文本，写入非ASCII文本前会先确定）";
  struct Cell {
    int row;
    int column;
  };
  struct Case {
    const char* file;
    const char* table;  // UTF-8
    std::string at_open;
    const char* on_show;  // the encoding the rows shown decide, or nullptr
    Cell shown;
    const char* text;  // UTF-8, nullptr: not looked at
    Cell edited;
    const char* column;  // the edited one's name, UTF-8
    const char* stored;  // hex of the edited cell afterwards
    // The encoding the edit decides, by searching the whole file or by the user's answer to the
    // question (the caption of the button pressed; nullptr: not asked), which shows the file's
    // texts where it has any; nullptr when none is decided.
    const char* on_write = nullptr;
    const char* answer = nullptr;
    const char* typed = "中文";  // UTF-8
  } cases[] = {
      {"gbk_thanks.sdb",
       "t",
       "GBK",
       nullptr,
       {2, 1},
       "谢谢",
       {1, 1},
       "a",
       "D6D0CEC4",
       "GBK",
       "GBK"},
      // Two words whose UTF-8 readings are odd letters tell their encoding clearly.
      {"gbk_words.sdb", "t", "GBK", nullptr, {3, 1}, "职业", {1, 1}, "a", "D6D0CEC4"},
      // Rules named in GBK, two of them no UTF-8 at all.
      {"vorlan_gbk.sdb", "rule", "GBK", nullptr, {2, 4}, "谢谢", {1, 5}, "url", "D6D0CEC4"},
      {"utf8.sdb", "客户", "UTF-8", nullptr, {1, 2}, "张三", {3, 2}, "名称", "E4B8ADE69687"},
      {"utf8_tail.sdb", "t", "UTF-8", nullptr, {200, 1}, "第200行", {1, 1}, "a", "E4B8ADE69687"},
      {"utf8_middle.sdb", "t", later, "UTF-8", {131, 1}, "第131行", {1, 1}, "a", "E4B8ADE69687"},
      {"utf8_emoji.sdb",
       "t",
       "UTF-8",
       nullptr,
       {2, 1},
       "😀",
       {1, 1},
       "a",
       "E4B8ADE69687",
       "UTF-8",
       "UTF-8"},
      {"utf8_private.sdb",
       "t",
       "UTF-8",
       nullptr,
       {2, 1},
       nullptr,
       {1, 1},
       "a",
       "E4B8ADE69687",
       "UTF-8",
       "UTF-8"},
      {"utf8_31_gbk_16.sdb",
       "t",
       "UTF-8",
       nullptr,
       {2, 1},
       "第2行",
       {1, 1},
       "a",
       "E694B9",
       nullptr,
       nullptr,
       "改"},
      {"latin_utf8.sdb",
       "t",
       "UTF-8",
       nullptr,
       {2, 1},
       "café",
       {2, 1},
       "a",
       "6372C3A86D65",
       nullptr,
       nullptr,
       "crème"},
      {"rows_10000.sdb",
       "t",
       later,
       nullptr,
       {1, 2},
       "ascii row 1",
       {1, 2},
       "a",
       "E4B8ADE69687",
       "UTF-8"},
      {"ascii.sdb", "t", later, nullptr, {1, 1}, "abc", {1, 1}, "a", "D6D0CEC4", "GBK", "GBK"},
      {"ascii_b.sdb",
       "t",
       later,
       nullptr,
       {1, 1},
       "abc",
       {1, 1},
       "a",
       "E4B8ADE69687",
       "UTF-8",
       "UTF-8"},
      {"ascii_c.sdb", "t", later, nullptr, {1, 1}, "abc", {1, 1}, "a", "616263", nullptr, "取消"},
      {"gbk_after_six_utf8.sdb",
       "t",
       later,
       nullptr,
       {1, 1},
       "abc",
       {1, 1},
       "a",
       "B8C4",
       "GBK",
       nullptr,
       "改"},
      {"utf8_after_generated.sdb",
       "t",
       "UTF-8",
       nullptr,
       {2, 3},
       "第2行",
       {1, 1},
       "a",
       "E4B8ADE69687"},
      {"utf16_ascii.sdb", "t", "UTF-16le", nullptr, {2, 1}, "def", {1, 1}, "a", "2D4E8765"},
      {"utf16.sdb", "t", "UTF-16le", nullptr, {2, 1}, "中文字", {1, 1}, "a", "2D4E8765"},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = file(c.file);
    prompts.clear();
    ASSERT_TRUE(dunlin::open_database_file(path, false));
    const size_t opened = log().size();
    // A file that will be asked about is not yet decided, whatever its texts lean to.
    const std::string at_open = c.answer && c.at_open != later
                                    ? "未定（已读到的非ASCII文本不足以判断，暂按" + c.at_open +
                                          "显示，写入非ASCII文本前会先确定）"
                                    : c.at_open;
    EXPECT_EQ(log().substr(log().rfind("\r\n")), "\r\n文本编码："_gbk + program(at_open.c_str()));

    select(program(c.table));
    const std::string decided = log().substr(opened);
    EXPECT_EQ(decided.find("文本编码："_gbk) != std::string::npos, c.on_show != nullptr) << decided;
    if (c.on_show) {
      EXPECT_NE(decided.find("\r\n文本编码："_gbk + c.on_show), std::string::npos) << decided;
    }
    if (c.text) {
      EXPECT_EQ(platform::to_qstring(grid().cell(c.shown.row, c.shown.column)),
                QString::fromUtf8(c.text));
    }

    const size_t shown = log().size();
    if (c.answer) prompts.answer(PromptReply{platform::kAnswerOk, program(c.answer)});
    edit_cell(c.edited.row, c.edited.column, program(c.typed));
    const auto seen = prompts.seen();
    const bool no_texts = c.at_open == later && !c.on_show;
    ASSERT_EQ(seen.size(), c.answer ? 1u : 0u) << last_message();
    if (c.answer) {
      EXPECT_EQ(seen[0].kind, platform::PromptKind::Choice);
      EXPECT_EQ(seen[0].buttons, encoding_buttons());
      EXPECT_EQ(seen[0].text.rfind("本数据库文件中还没有非ASCII文本"_gbk, 0) == 0, no_texts)
          << seen[0].text;
    }
    const std::string written = log().substr(shown);
    if (c.on_write) {
      const std::string how = !c.answer ? "（已查遍全文件的非ASCII文本）"
                              : no_texts ? "（文件中没有非ASCII文本，新文本按您的选择写入）"
                                         : "（全文件的非ASCII文本不足以判断，按您的选择）";
      EXPECT_NE(written.find("\r\n文本编码："_gbk + c.on_write + program(how.c_str())),
                std::string::npos)
          << written;
    } else {
      EXPECT_EQ(written.find("文本编码："_gbk), std::string::npos) << written;
    }
    // Reading back its own write tells nothing of the file.
    const size_t edited = log().size();
    dunlin::refresh_current_object();
    EXPECT_EQ(log().substr(edited).find("文本编码："_gbk), std::string::npos);
    ASSERT_TRUE(dunlin::close_database());
    EXPECT_EQ(sqlite_shell(dir, path,
                           std::string("SELECT hex(\"") + c.column + "\") FROM \"" + c.table +
                               "\" WHERE rowid = " + std::to_string(c.edited.row) + ";"),
              std::string(c.stored) + "\n");
  }
}

// Where no text beyond ASCII is written, the file's encoding is not asked about, even where it
// rests on a single doubtful text: an edit that changes nothing, and the designer's type labels,
// which are written as the engine's own type words.
TEST_F(FileEncoding, WhereNoTextBeyondAsciiIsWrittenNothingIsAsked) {
  const std::string typed_cell = "café", typed_name = "né";
  // A type picked from the designer's drop-down list, as the user leaves the cell: where it
  // stands, or with Tab to the next one.
  auto pick_type = [](int row, const char* label, bool tab = false) {
    platform::ui::DataGrid& design = dunlin::table_designer_window().高级表格1;
    design.set_cursor(row, 2);
    static_cast<QAbstractItemView&>(design).edit(design.model()->index(row - 1, 1));
    QComboBox* combo = design.viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    combo->setCurrentText(QString::fromUtf8(label));
    if (tab) {
      QTest::keyClick(combo, Qt::Key_Tab);
    } else {
      emit design.itemDelegate()->commitData(combo);
      emit design.itemDelegate()->closeEditor(combo);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  struct Case {
    const char* what;
    std::function<void()> edit;
    std::function<void()> check;
  } cases[] = {
      {"a cell edited to what it held",
       [&] {
         select("t");
         edit_cell(1, 1, program(typed_cell.c_str()));
       },
       [&] { EXPECT_EQ(grid().cell(1, 1), program(typed_cell.c_str())); }},
      {"a field name edited to what it was",
       [&] {
         ASSERT_TRUE(dunlin::load_table_designer(0, "t"));
         type_into_cell(dunlin::table_designer_window().高级表格1, 1, 1,
                        QString::fromUtf8(typed_name));
       },
       [&] { EXPECT_EQ(dunlin::designer().design_fields[0].name, program(typed_name.c_str())); }},
      {"a type label picked",
       [&] {
         ASSERT_TRUE(dunlin::load_table_designer(0, "t"));
         pick_type(2, "整数型");
       },
       [&] { EXPECT_EQ(dunlin::designer().design_fields[1].type, program("整数型")); }},
      {"a type label picked and left with Tab",
       [&] {
         ASSERT_TRUE(dunlin::load_table_designer(0, "t"));
         pick_type(1, "整数型", true);
       },
       [&] {
         EXPECT_EQ(dunlin::designer().design_fields[0].type, program("整数型"));
         EXPECT_EQ(dunlin::designer().design_fields[0].length, "0");
       }},
      {"a type label passed through",
       [&] {
         ASSERT_TRUE(dunlin::load_table_designer(0, "t"));
         pick_type(1, "文本型");
       },
       [&] { EXPECT_EQ(dunlin::designer().design_fields[0].type, program("文本型")); }},
  };
  const std::string path = dir.file("doubtful_one.sdb");
  ASSERT_EQ(sqlite_shell(dir, path,
                         "CREATE TABLE t(né TEXT, b TEXT); INSERT INTO t VALUES('café', 'x');"),
            "");
  const std::string before = dump(path);
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.clear();
    ASSERT_TRUE(dunlin::open_database_file(path, false));
    prompts.answer(PromptReply{platform::kAnswerOk, "取消"_gbk});
    c.edit();
    EXPECT_TRUE(prompts.seen().empty()) << last_message();
    c.check();
    dunlin::unload_table_designer();
    ASSERT_TRUE(dunlin::close_database());
    EXPECT_EQ(dump(path), before);
  }
}

// A table's or view's name confirmed as it was asks nothing about a doubtful file's encoding and
// writes nothing, whatever encoding the file leans to: the rename box's own check passes it, and
// nothing is renamed. Another program's GBK name in a file whose texts lean to UTF-8 is no
// exception: written anew, its bytes would change in an encoding nobody chose. A name typed anew
// is asked about before anything is written. The real box, whose check sees what is typed.
TEST_F(FileEncoding, ANameConfirmedAsItWasAsksNothingAndWritesNothing) {
  const std::string gbk_name = "\xBF\xCD\xBB\xA7";  // 客户
  struct Case {
    const char* what;
    std::string sql;
    bool is_table;
    const char* name;  // UTF-8, as the tree and the box show it
    // UTF-8, typed in place of the name shown (nullptr: confirmed as shown); the question it
    // brings is cancelled.
    const char* typed = nullptr;
  } cases[] = {
      {"a name beyond ASCII in a file of one doubtful text",
       "CREATE TABLE né(a TEXT); INSERT INTO né VALUES('abc');", true, "né"},
      {"a GBK table name beside one UTF-8 text",
       "CREATE TABLE " + gbk_name + "(a TEXT); INSERT INTO " + gbk_name + " VALUES('中文内容');",
       true, "客户"},
      {"a GBK table name beside two UTF-8 texts",
       "CREATE TABLE " + gbk_name + "(a TEXT); INSERT INTO " + gbk_name +
           " VALUES('中文内容'), ('你好世界');",
       true, "客户"},
      {"a GBK view name beside two UTF-8 texts",
       "CREATE TABLE t(a TEXT); INSERT INTO t VALUES('中文内容'), ('你好世界');"
       "CREATE VIEW " +
           gbk_name + " AS SELECT a FROM t;",
       false, "客户"},
      {"a name typed anew in a file of one doubtful text",
       "CREATE TABLE né(a TEXT); INSERT INTO né VALUES('abc');", true, "né", "nè"},
      {"a GBK view's name typed anew",
       "CREATE TABLE t(a TEXT); INSERT INTO t VALUES('中文内容'), ('你好世界');"
       "CREATE VIEW " +
           gbk_name + " AS SELECT a FROM t;",
       false, "客户", "客户表"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.file("doubtful_name.sdb");
    fs::remove(path);
    ASSERT_EQ(sqlite_shell(dir, path, c.sql), "");
    const std::string before = dump(path);
    start({path});
    select(program(c.name));
    w().window.show();
    platform::set_prompt_responder({});  // the real boxes answer from here on
    platform::ui::install_prompt_windows();
    std::vector<QString> shown;
    // Each box as it opens: the rename box is confirmed with the name it shows or the one typed
    // (cancelled where it is still open after another box); any other is noted and closed.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible()) return;
      if (auto* input = qobject_cast<QInputDialog*>(modal)) {
        if (!shown.empty()) return input->reject();
        EXPECT_EQ(input->textValue(), QString::fromUtf8(c.name));
        if (c.typed) input->setTextValue(QString::fromUtf8(c.typed));
        input->accept();
      } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        shown.push_back(box->text());
        box->reject();
      }
    });
    poll.start();
    dunlin::rename_object(c.is_table);
    poll.stop();
    platform::set_prompt_display({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains(
        QString::fromUtf8(c.typed ? "新写入的文本将采用它的编码。" : "与原名称相同！无需修改。")))
        << shown[0].toStdString();
    ASSERT_TRUE(dunlin::close_database());
    EXPECT_EQ(dump(path), before);
  }
}

// A table the engine cannot read is left out of the search, with a line in the log that names
// it; the rest of the file decides, and the edit is written.
TEST_F(FileEncoding, ATableTheEngineCannotReadIsLeftOutOfTheSearch) {
  const std::string path = file("one_table_corrupt.sdb");
  start({path});
  select("t");
  const size_t shown = log().size();
  edit_cell(1, 1, "中文"_gbk);
  EXPECT_EQ(prompts.seen().size(), 0u) << last_message();
  const std::string written = log().substr(shown);
  EXPECT_NE(
      written.find("\r\n文本编码：查找时略过了表 broken（database disk image is malformed）"_gbk),
      std::string::npos)
      << written;
  EXPECT_NE(written.find("\r\n文本编码：UTF-8（已查遍其余各表的非ASCII文本）"_gbk),
            std::string::npos)
      << written;
  ASSERT_TRUE(dunlin::close_database());
  EXPECT_EQ(sqlite_shell(dir, path, "SELECT hex(a) FROM t WHERE rowid = 1;"), "E4B8ADE69687\n");

  // Where the table left out held the only texts beyond ASCII, the question does not say the
  // file has none.
  sqlite_shell(dir, path, "UPDATE t SET a = 'x';");
  ASSERT_TRUE(dunlin::open_database_file(path, false));
  select("t");
  prompts.clear();
  prompts.answer(PromptReply{platform::kAnswerOk, "GBK"});
  edit_cell(1, 1, "中文"_gbk);
  ASSERT_FALSE(prompts.seen().empty());
  EXPECT_EQ(prompts.seen()[0].kind, platform::PromptKind::Choice);
  EXPECT_EQ(prompts.seen()[0].text.find("本数据库文件中能读出的表里没有非ASCII文本"_gbk), 0u)
      << prompts.seen()[0].text;
  EXPECT_NE(
      log().find("\r\n文本编码：GBK（能读出的表里没有非ASCII文本，新文本按您的选择写入）"_gbk),
      std::string::npos)
      << log();
  ASSERT_TRUE(dunlin::close_database());
  EXPECT_EQ(sqlite_shell(dir, path, "SELECT hex(a) FROM t WHERE rowid = 1;"), "D6D0CEC4\n");
}

// Once a text beyond ASCII is written after the whole file was searched, the file leans to its
// encoding when it is opened again, and its own texts read right.
TEST_F(FileEncoding, AFileSearchedBeforeItsFirstEditReadsRightWhenOpenedAgain) {
  const std::string path = file("rows_10000.sdb");
  start({path});
  select("t");
  edit_cell(1, 2, "中文"_gbk);
  ASSERT_TRUE(dunlin::close_database());
  ASSERT_TRUE(dunlin::open_database_file(path, false));
  EXPECT_TRUE(logged_reading("UTF-8"));
  select("t");
  EXPECT_EQ(grid().cell(1, 2), "中文"_gbk);
  EXPECT_TRUE(grid().cell_editable(1, 2));
  EXPECT_EQ(rows("SELECT a FROM t WHERE id = 5001"),
            (std::vector<std::vector<std::string>>{{"中文行5001"_gbk}}));
}

// Where the whole file leaves its encoding in doubt (two equal halves, each text clear on its
// own), the first text beyond ASCII written asks which reading of the file's texts is right, each
// shown as GBK and as UTF-8 read it. The answer holds while the file is open, and the texts
// written then tell the next opening.
TEST_F(FileEncoding, ADoubtfulFileAsksWhichReadingIsRight) {
  struct Case {
    const char* answer;   // the caption pressed, UTF-8
    const char* stored;   // hex() of rows 1 and 22 afterwards
    const char* decided;  // nullptr: nothing decided, nothing written
  } cases[] = {
      {"GBK", "D6D0CEC4|CEC4D7D6", "GBK"},
      {"UTF-8", "E4B8ADE69687|E69687E5AD97", "UTF-8"},
      {"取消", "616263|646566", nullptr},
  };
  start();
  const std::string doubtful = file("doubtful.sdb");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::string path = dir.file("asked.sdb");
    fs::copy_file(doubtful, path, fs::copy_options::overwrite_existing);
    prompts.clear();
    ASSERT_TRUE(dunlin::open_database_file(path, false));
    select("t");
    const size_t shown = log().size();
    prompts.answer(PromptReply{platform::kAnswerOk, program(c.answer)});
    edit_cell(1, 1, program("中文"));
    const auto seen = prompts.seen();
    ASSERT_EQ(seen.size(), 1u) << last_message();
    EXPECT_EQ(seen[0].kind, platform::PromptKind::Choice);
    EXPECT_EQ(seen[0].buttons, encoding_buttons());
    const QString question = QString::fromStdString(platform::gb18030_to_utf8(seen[0].text));
    EXPECT_TRUE(question.contains(QString::fromUtf8("？"))) << question.toStdString();
    EXPECT_FALSE(question.startsWith(QString::fromUtf8("本数据库文件中还没有非ASCII文本")));
    // Each reading of both kinds of text: 中文 where it reads right, UTF-8 read as GBK, and a
    // mark for each GBK byte that is no UTF-8.
    EXPECT_TRUE(question.contains(QString::fromUtf8("中文"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QString::fromUtf8("涓�枃"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QString::fromUtf8("����"))) << question.toStdString();
    EXPECT_EQ(grid().cell(1, 1), c.decided ? program("中文") : "abc");

    // The answer holds: the next text asks nothing.
    edit_cell(22, 1, program("文字"));
    EXPECT_EQ(prompts.seen().size(), c.decided ? 1u : 2u) << last_message();
    const std::string written = log().substr(shown);
    EXPECT_EQ(
        written.find("\r\n文本编码："_gbk + (c.decided ? c.decided : "")) != std::string::npos,
        c.decided != nullptr)
        << written;
    ASSERT_TRUE(dunlin::close_database());
    EXPECT_EQ(
        sqlite_shell(dir, path, "SELECT group_concat(hex(a), '|') FROM t WHERE rowid IN (1, 22);"),
        std::string(c.stored) + "\n");
    if (!c.decided) continue;
    ASSERT_TRUE(dunlin::open_database_file(path, false));
    EXPECT_TRUE(logged_reading(c.decided));
    ASSERT_TRUE(dunlin::close_database());
  }
}

// A file whose texts at opening leave its encoding to be asked is logged as undecided, not as
// the encoding its texts only lean to.
TEST_F(FileEncoding, AFileLeftToBeAskedIsLoggedAsUndecided) {
  const char* const fillings[] = {
      "INSERT INTO t VALUES('abc'), ('café');",
      // As many UTF-8 texts as GBK ones, of the same words.
      "INSERT INTO t VALUES('abc'), ('中文'), ('中文'), (CAST(X'D6D0CEC4' AS TEXT)), "
      "(CAST(X'D6D0CEC4' AS TEXT));",
  };
  start();
  for (const char* filling : fillings) {
    SCOPED_TRACE(filling);
    const std::string path = dir.file("undecided.sdb");
    fs::remove(path);
    ASSERT_EQ(sqlite_shell(dir, path, std::string("CREATE TABLE t(a TEXT);") + filling), "");
    prompts.clear();
    ASSERT_TRUE(dunlin::open_database_file(path, false));
    const std::string line = log().substr(log().rfind("\r\n"));
    EXPECT_EQ(line.rfind("\r\n文本编码：未定（"_gbk, 0), 0u) << platform::gbk_to_utf8(line);
    select("t");
    prompts.answer(PromptReply{platform::kAnswerOk, "取消"_gbk});
    edit_cell(1, 1, program("改"));
    ASSERT_EQ(prompts.seen().size(), 1u) << last_message();
    EXPECT_EQ(prompts.seen()[0].kind, platform::PromptKind::Choice);
    ASSERT_TRUE(dunlin::close_database());
  }
}

// The question shows each reading of a long text in two lines at most, cut with "…", and stays
// within 60% of the screen's height, its question and buttons on it.
TEST_F(FileEncoding, TheQuestionFitsTheScreen) {
  const std::string path = dir.file("long.sdb");
  ASSERT_EQ(sqlite_shell(dir, path,
                         "CREATE TABLE t(a TEXT);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 500), w(x) AS (SELECT group_concat('中文内容', '') FROM n), "
                         "l(x) AS (SELECT group_concat('café', ' ') FROM n) "
                         "INSERT INTO t SELECT 'abc' UNION ALL SELECT x FROM w UNION ALL "
                         "SELECT CAST(X'D6D0CEC4' AS TEXT) || substr(x, 3) FROM l UNION ALL "
                         "SELECT x FROM l;"),
            "");
  ASSERT_EQ(sqlite_shell(dir, path, "SELECT min(length(a)) FROM t WHERE rowid > 1;"), "2000\n");
  start({path});
  select("t");
  w().window.show();
  platform::set_prompt_responder({});  // the real boxes answer from here on
  platform::ui::install_prompt_windows();
  bool seen = false;
  // The question opens once the whole file has been searched, through a wait of its own.
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->buttons().size() != 3) return;
    poll.stop();
    seen = true;
    const QRect area = platform::ui::available_area(*box);
    const QRect frame = box->frameGeometry();
    EXPECT_LE(frame.height(), area.height() * 6 / 10) << frame.height() << " of " << area.height();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y();
    ASSERT_EQ(box->buttons().size(), 3);
    for (QAbstractButton* button : box->buttons()) {
      const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
      EXPECT_TRUE(area.contains(at)) << button->text().toStdString();
    }
    auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    // A reading cut to two lines ends its first with a break of its own.
    const QStringList lines = label->text().split('\n');
    const QFontMetrics metrics = label->fontMetrics();
    auto laid_lines = [&](const QString& line) {
      return metrics
                 .boundingRect(QRect(0, 0, label->contentsRect().width(), 100000), Qt::TextWordWrap,
                               line)
                 .height() /
             metrics.lineSpacing();
    };
    int readings = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (!lines[i].startsWith(QString::fromUtf8("按"))) continue;
      ++readings;
      QString reading = lines[i];
      int taken = laid_lines(lines[i]);
      if (!reading.endsWith(QString::fromUtf8("…")) && i + 1 < lines.size()) {
        reading += lines[++i];
        taken += laid_lines(lines[i]);
      }
      EXPECT_LE(taken, 2) << reading.toStdString();
      EXPECT_TRUE(reading.endsWith(QString::fromUtf8("…"))) << reading.toStdString();
    }
    EXPECT_EQ(readings, 6);
    box->reject();
  });
  poll.start();
  edit_cell(1, 1, program("改"));
  EXPECT_TRUE(seen);
  EXPECT_EQ(grid().cell(1, 1), "abc");
  platform::set_prompt_display({});
}

// Where the file's few texts lean one way, Enter takes that reading; where they tell nothing,
// GBK, the programs' own.
TEST_F(FileEncoding, TheQuestionsEnterTakesTheReadingTheTextsLeanTo) {
  struct Case {
    const char* texts;      // SQL filling t(a)
    const char* preferred;  // the caption Enter chooses
  } cases[] = {
      {"INSERT INTO t VALUES('中文内容');", "UTF-8"},
      {"INSERT INTO t VALUES(CAST(X'D6D0CEC4C4DAC8DD' AS TEXT));", "GBK"},
      {"INSERT INTO t VALUES('abc');", ""},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts);
    const std::string path = dir.file("leaning.sdb");
    fs::remove(path);
    ASSERT_EQ(sqlite_shell(dir, path, std::string("CREATE TABLE t(a TEXT);") + c.texts), "");
    prompts.clear();
    ASSERT_TRUE(dunlin::open_database_file(path, false));
    select("t");
    prompts.answer(PromptReply{platform::kAnswerOk, "取消"_gbk});
    edit_cell(1, 1, program("改"));
    const auto seen = prompts.seen();
    ASSERT_EQ(seen.size(), 1u) << last_message();
    EXPECT_EQ(seen[0].kind, platform::PromptKind::Choice);
    EXPECT_EQ(seen[0].initial, c.preferred);
    ASSERT_TRUE(dunlin::close_database());
  }
}

// A file whose only text beyond ASCII is a table's name has texts: it is asked about them, never
// told that it has none.
TEST_F(FileEncoding, AFileWhoseOnlyTextIsANameIsNotToldItHasNone) {
  const std::string path = dir.file("named.sdb");
  ASSERT_EQ(sqlite_shell(dir, path, "CREATE TABLE 客户(a TEXT); INSERT INTO 客户 VALUES('abc');"),
            "");
  start({path});
  select(program("客户"));
  prompts.answer(PromptReply{platform::kAnswerOk, "UTF-8"});
  edit_cell(1, 1, program("中文"));
  ASSERT_EQ(prompts.seen().size(), 1u) << last_message();
  const QString question =
      QString::fromStdString(platform::gb18030_to_utf8(prompts.seen()[0].text));
  EXPECT_TRUE(question.startsWith(QString::fromUtf8("本数据库文件中的非ASCII文本不足以判断")))
      << question.toStdString();
  EXPECT_TRUE(question.contains(QString::fromUtf8("？"))) << question.toStdString();
  ASSERT_TRUE(dunlin::close_database());
  EXPECT_EQ(sqlite_shell(dir, path, "SELECT hex(a) FROM 客户;"), "E4B8ADE69687\n");
}

// Before a statement that only reads, the question speaks of reading, not of writing; after 取消
// the SQL window says the statement did not run. An answer holds for the statements after it.
TEST_F(FileEncoding, BeforeAStatementThatOnlyReadsTheQuestionSpeaksOfReading) {
  struct Case {
    const char* file;
    const char* count;  // of 中文 in t once UTF-8 is answered
  } cases[] = {{"doubtful.sdb", "10"}, {"ascii.sdb", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = file(c.file);
    start({path});
    prompts.clear();
    dunlin::load_sql_window();
    dunlin::SqlWindow& s = dunlin::sql_window();
    set_text(s.编辑框_SQL语句, "select count(*) from t where a = '中文'"_gbk);
    s.单选框_查询类SQL.setChecked(true);
    prompts.answer(PromptReply{platform::kAnswerOk, "取消"_gbk});
    s.按钮_确定.click();
    auto seen = prompts.seen();
    ASSERT_EQ(seen.size(), 2u) << last_message();
    EXPECT_EQ(seen[0].kind, platform::PromptKind::Choice);
    EXPECT_EQ(seen[0].buttons, encoding_buttons());
    const QString question = QString::fromStdString(platform::gb18030_to_utf8(seen[0].text));
    EXPECT_TRUE(question.contains(QString::fromUtf8("？"))) << question.toStdString();
    EXPECT_FALSE(question.contains(QString::fromUtf8("写"))) << question.toStdString();
    EXPECT_NE(seen[1].text.find("语句未执行"_gbk), std::string::npos) << seen[1].text;

    prompts.clear();
    prompts.answer(PromptReply{platform::kAnswerOk, "UTF-8"});
    s.按钮_确定.click();
    EXPECT_EQ(prompts.seen().size(), 2u) << last_message();
    EXPECT_EQ(last_message(), "查询成功，查询结果已显示到主窗口表格中。"_gbk);
    EXPECT_EQ(grid().cell(1, 1), c.count);
    set_text(s.编辑框_SQL语句, "update t set a = '中文' where rowid = 1"_gbk);
    s.单选框_执行类SQL.setChecked(true);
    s.按钮_确定.click();
    EXPECT_EQ(prompts.seen().size(), 3u);
    EXPECT_EQ(last_message(), "SQL语句执行成功！"_gbk);
    dunlin::unload_sql_window();
    ASSERT_TRUE(dunlin::close_database());
    dunlin::unload_manager_window();
    EXPECT_EQ(sqlite_shell(dir, path, "SELECT hex(a) FROM t WHERE rowid = 1;"), "E4B8ADE69687\n");
  }
}

// A query refused before it runs says that it did not run, never that something was not saved:
// it only reads.
TEST_F(FileEncoding, ARefusedQuerySaysItDidNotRun) {
  struct Case {
    const char* file;
    const char* typed;   // UTF-8
    const char* answer;  // to the question of the file's encoding; nullptr: not asked
  } cases[] = {
      {"gbk.sdb", "select count(*) from 客户 where 名称 = '好😀'", nullptr},
      {"doubtful.sdb", "select count(*) from t where a = '中文'", "取消"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    start({file(c.file)});
    prompts.clear();
    if (c.answer) prompts.answer(PromptReply{platform::kAnswerOk, program(c.answer)});
    dunlin::load_sql_window();
    dunlin::SqlWindow& s = dunlin::sql_window();
    s.编辑框_SQL语句.setPlainText(QString::fromUtf8(c.typed));
    s.单选框_查询类SQL.setChecked(true);
    s.按钮_确定.click();
    ASSERT_EQ(prompts.seen().size(), c.answer ? 2u : 1u) << last_message();
    const QString said = QString::fromStdString(platform::gbk_to_utf8(last_message()));
    EXPECT_TRUE(said.endsWith(QString::fromUtf8("语句未执行。"))) << said.toStdString();
    for (const char* word : {"保存", "写"})
      EXPECT_FALSE(said.contains(QString::fromUtf8(word))) << said.toStdString();
    dunlin::unload_sql_window();
    ASSERT_TRUE(dunlin::close_database());
    dunlin::unload_manager_window();
  }
}

TEST_F(FileEncoding, TheSqlWindowWritesAndReadsAUtf16File) {
  const std::string path = file("utf16_ascii.sdb");
  start({path});
  dunlin::load_sql_window();
  dunlin::SqlWindow& s = dunlin::sql_window();
  platform::ui::set_text(s.编辑框_SQL语句, "insert into t values('中文')"_gbk);
  s.单选框_执行类SQL.setChecked(true);
  s.按钮_确定.click();
  EXPECT_EQ(last_message(), "SQL语句执行成功！"_gbk);
  platform::ui::set_text(s.编辑框_SQL语句, "select a, length(a) from t where length(a) = 2");
  s.单选框_查询类SQL.setChecked(true);
  s.按钮_确定.click();
  EXPECT_EQ(grid().row_count(), 2);
  EXPECT_EQ(grid().cell(1, 1), "中文"_gbk);
  dunlin::unload_sql_window();
  ASSERT_TRUE(dunlin::close_database());
  EXPECT_EQ(sqlite_shell(dir, path, "SELECT hex(a) FROM t WHERE rowid = 3;"), "2D4E8765\n");
}

// A text file loaded into the text page is read in its own encoding (a BOM decides, else what its
// lines say), and 写入 stores the text in the database file's encoding, as a typed text.
TEST_F(FileEncoding, ALoadedTextFileIsStoredInTheDatabaseFilesEncoding) {
  struct TextFile {
    const char* name;
    std::string bytes;
  };
  const TextFile text_files[] = {
      {"gbk.txt", "\xC0\xB4\xD7\xD4\xCE\xC4\xBC\xFE"},
      {"utf8.txt", "来自文件"},
      {"utf8_bom.txt", "\xEF\xBB\xBF来自文件"},
      {"utf16le_bom.txt", std::string("\xFF\xFE\x65\x67\xEA\x81\x87\x65\xF6\x4E", 10)},
  };
  struct Database {
    const char* file;
    const char* stored;  // hex() of 来自文件 as the file holds it
  };
  const Database databases[] = {
      {"gbk.sdb", "C0B4D7D4CEC4BCFE"},
      {"utf8.sdb", "E69DA5E887AAE69687E4BBB6"},
      {"utf16_customers.sdb", "6567EA818765F64E"},
      {"ascii.sdb", "C0B4D7D4CEC4BCFE"},  // nothing tells its encoding: the user answers GBK
  };
  struct Case {
    std::string text_file;  // its bytes
    const char* database;
    const char* stored;  // hex() afterwards; nullptr: refused, "abc" kept
  };
  std::vector<Case> cases;
  for (const TextFile& t : text_files)
    for (const Database& d : databases) cases.push_back({t.bytes, d.file, d.stored});
  // GBK words that are valid UTF-8 too (谢谢 is D0BB D0BB) read as the GBK they are.
  cases.push_back({"\xD0\xBB\xD0\xBB", "utf8.sdb", "E8B0A2E8B0A2"});
  // A character the database file cannot hold is refused, whatever the text file holds.
  cases.push_back({"好😀", "gbk.sdb", nullptr});
  cases.push_back({"\xEF\xBB\xBF好😀", "ascii.sdb", nullptr});

  std::map<std::string, std::string> fixtures;
  for (const Database& d : databases) fixtures[d.file] = file(d.file);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.database) + " " +
                 QByteArray::fromStdString(c.text_file).toHex().toStdString());
    const std::string path = load_text_file(fixtures[c.database], c.text_file);
    prompts.clear();
    const bool asks = std::string(c.database) == "ascii.sdb";
    if (asks) prompts.answer(PromptReply{platform::kAnswerOk, "GBK"});
    w().按钮_写文本字段值.click();
    if (c.stored) {
      EXPECT_EQ(last_message(), "已成功写入字段值！"_gbk);
    } else {
      ASSERT_EQ(prompts.seen().size(), asks ? 2u : 1u);
      EXPECT_NE(last_message().find("U+1F600"), std::string::npos) << last_message();
    }
    ASSERT_TRUE(dunlin::close_database());
    dunlin::unload_manager_window();
    EXPECT_EQ(sqlite_shell(dir, path, "SELECT hex(a) FROM f;"),
              std::string(c.stored ? c.stored : "616263") + "\n");
  }
}

// A loaded text file goes in as the text it says, line breaks as it has them, or not at all: a
// byte that is no character of its encoding and a zero byte are refused with where they stand,
// the page keeping what it showed. UTF-16 without a byte-order mark is told by its zero bytes.
TEST_F(FileEncoding, ALoadedTextFileKeepsWhatItSaysOrIsRefused) {
  struct Case {
    const char* what;
    std::string text_file;             // its bytes
    const char* in_gbk;                // hex() afterwards in a GBK file
    const char* in_utf8;               // in a UTF-8 file
    std::vector<std::string> refusal;  // what the box says instead, when it refuses
  };
  const Case cases[] = {
      {"GBK with FF",
       "\xC0\xB4\xD7\xD4\r\n\xCE\xC4\xFF\xBC\xFE",
       nullptr,
       nullptr,
       {"第 2 行"_gbk, "第 9 个字节"_gbk, "FF", "GBK"}},
      {"UTF-8 with a zero byte",
       std::string("来自\0文件", 13),
       nullptr,
       nullptr,
       {"第 1 行"_gbk, "第 7 个字节"_gbk, "零字节"_gbk, "“字节集型”页的“从文件写入...”"_gbk}},
      // Read as GBK, it gives private-use characters: no reading, so the break of the UTF-8
      // reading is named, as where good lines come first.
      {"UTF-8 cut inside its last character",
       "中文标题\xE4\xB8",
       nullptr,
       nullptr,
       {"第 1 行"_gbk, "第 13 个字节"_gbk, "E4", "UTF-8"}},
      {"GBK with a user-defined character",
       "\xC0\xB4\xD7\xD4\xAA\xA1",
       nullptr,
       nullptr,
       {"第 1 行"_gbk, "第 5 个字节"_gbk, "AA A1", "U+E000", "私用"_gbk}},
      {"UTF-8 cut after two good lines",
       "第一行\n第二行\n中文标题\xE4\xB8",
       nullptr,
       nullptr,
       {"第 3 行"_gbk, "第 33 个字节"_gbk, "E4", "UTF-8"}},
      {"UTF-16le without a mark",
       std::string("\x2D\x4E\x87\x65\x61\x00", 6),
       "D6D0CEC461",
       "E4B8ADE6968761",
       {}},
      {"UTF-16be without a mark",
       std::string("\x4E\x2D\x65\x87\x00\x61", 6),
       "D6D0CEC461",
       "E4B8ADE6968761",
       {}},
      {"UTF-16le without a mark or ASCII",
       "\x2D\x4E\x87\x65\x85\x51\xB9\x5B",
       "D6D0CEC4C4DAC8DD",
       "E4B8ADE69687E58685E5AEB9",
       {}},
      // Its UTF-16BE reading is likelier, but not clearly.
      {"GBK 皑皑", "\xB0\xA8\xB0\xA8", "B0A8B0A8", "E79A91E79A91", {}},
      // 你好世界 in UTF-16LE is all ASCII bytes, one of them a control character.
      {"UTF-16le of ASCII bytes",
       "\x60\x4F\x7D\x59\x16\x4E\x4C\x75",
       nullptr,
       nullptr,
       {"第 1 行"_gbk, "第 5 个字节"_gbk, "16", "U+0016", "控制字符"_gbk}},
      {"bare LF", "来自\n文件\n", "C0B4D7D40ACEC4BCFE0A", "E69DA5E887AA0AE69687E4BBB60A", {}},
      {"CRLF", "来自\r\n文件", "C0B4D7D40D0ACEC4BCFE", "E69DA5E887AA0D0AE69687E4BBB6", {}},
      // The page cannot show both kinds of line break: it shows the text read-only and writes
      // it whole.
      {"both line breaks", "来\r\n自\n", "C0B40D0AD7D40A", "E69DA50D0AE887AA0A", {}},
  };
  const std::string fixtures[] = {file("gbk.sdb"), file("utf8.sdb")};
  for (const Case& c : cases)
    for (const std::string& fixture : fixtures) {
      const bool utf8 = fixture == fixtures[1];
      SCOPED_TRACE(std::string(c.what) + (utf8 ? " into a UTF-8 file" : " into a GBK file"));
      const std::string path = load_text_file(fixture, c.text_file);
      if (!c.refusal.empty()) {
        EXPECT_EQ(prompts.seen().size(), 2u);  // the file dialog, then the refusal
        for (const std::string& part : c.refusal)
          EXPECT_NE(last_message().find(part), std::string::npos) << last_message();
        EXPECT_EQ(text_of(w().编辑框_文本字段值), "abc");
      }
      prompts.clear();
      w().按钮_写文本字段值.click();
      EXPECT_EQ(last_message(), "已成功写入字段值！"_gbk);
      ASSERT_TRUE(dunlin::close_database());
      dunlin::unload_manager_window();
      const char* stored = utf8 ? c.in_utf8 : c.in_gbk;
      EXPECT_EQ(sqlite_shell(dir, path, "SELECT hex(a) FROM f;"),
                std::string(stored ? stored : "616263") + "\n");
    }
}

// 取消 at the question that loading a text file raises leaves the page as it was: 写入 then writes
// what the page shows, not an empty text.
TEST_F(FileEncoding, CancelAtTheQuestionOfALoadedTextFileKeepsThePage) {
  // Both kinds of line break, which the page cannot show: the text is checked as it is loaded.
  const std::string path = load_text_file(file("ascii.sdb"), "来\r\n自\n",
                                          {PromptReply{platform::kAnswerOk, "取消"_gbk}});
  ASSERT_EQ(prompts.seen().size(), 2u);  // the file dialog, then the question
  EXPECT_EQ(text_of(w().编辑框_文本字段值), "abc");
  EXPECT_FALSE(w().编辑框_文本字段值.isReadOnly());
  prompts.clear();
  w().按钮_写文本字段值.click();
  EXPECT_EQ(last_message(), "已成功写入字段值！"_gbk);
  ASSERT_TRUE(dunlin::close_database());
  dunlin::unload_manager_window();
  EXPECT_EQ(sqlite_shell(dir, path, "SELECT hex(a) FROM f;"), "616263\n");
}
