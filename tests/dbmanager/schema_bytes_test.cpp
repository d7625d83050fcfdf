// dunlin keeps the bytes of a file's schema that the user did not change, also bytes the
// program's text cannot carry (another program's GBK in a UTF-8 file, a stray byte): the
// designer's rebuild, a view's rename, and every command on a table or view named in such bytes.
// What was stored is checked with the engine's own shell.
#include <QString>
#include <QTimer>
#include <string>
#include <vector>

#include "dbmanager/database_files.h"
#include "dbmanager/record_commands.h"
#include "dbmanager/schema_commands.h"
#include "dbmanager/structure_tree.h"
#include "dbmanager/table_designer.h"
#include "dbmanager/table_rebuild.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"
#include "tests/dbmanager/file_encoding_fixture.h"

using namespace dunlin_test;
using platform::PromptReply;
using platform::ui::set_text;
using platform::ui::text_of;

// A UTF-8 file whose schema holds bytes that are no UTF-8: another program's GBK in a default
// (默认), a column's name (备注), an index's name (索引) and a trigger's text (触发), and a stray
// byte in a default. The designer's rebuild carries over as stored whatever the user did not
// change; a changed field loses only what was changed of it.
TEST_F(FileEncoding, RebuildKeepsTheSchemasOwnBytes) {
  const std::string path = dir.file("schema.sdb");
  ASSERT_EQ(sqlite_shell(dir, path,
                         "CREATE TABLE t(名称 TEXT, a TEXT DEFAULT 'a\xFF"
                         "b', b TEXT DEFAULT '\xC4\xAC\xC8\xCF', c INT, \xB1\xB8\xD7\xA2);"
                         "INSERT INTO t(名称, a, b, \xB1\xB8\xD7\xA2) VALUES('张三', 1, 1, 'r'), "
                         "('李四', 1, 1, 1), ('王五', 1, 1, 1), ('赵六', 1, 1, 1), "
                         "('钱七', 1, 1, 1), ('孙八', 1, 1, 1);"
                         "CREATE TABLE log(x);"
                         "CREATE INDEX \xCB\xF7\xD2\xFD ON t(b);"
                         "CREATE TRIGGER tr AFTER INSERT ON t "
                         "BEGIN INSERT INTO log VALUES('\xB4\xA5\xB7\xA2'); END;"),
            "");
  auto schema = [&](const std::string& where) {
    return sqlite_shell(
        dir, path,
        "SELECT type, hex(name), hex(sql) FROM sqlite_master WHERE " + where + " ORDER BY 1, 2;");
  };
  const std::string others = schema("name IN ('log', 'tr')");
  start({path});
  ASSERT_TRUE(logged_reading("UTF-8"));

  // Each design confirmed in turn, and the table's and the index's statements after it.
  const std::string stray =
                        "a TEXT DEFAULT 'a\xFF"
                        "b'",
                    gbk = " DEFAULT '\xC4\xAC\xC8\xCF'", remark = "\xB1\xB8\xD7\xA2";
  struct Step {
    const char* what;
    std::function<void()> edit;
    std::string table, index;
  } steps[] = {
      {"unchanged", [] {},
       "CREATE TABLE t(名称 TEXT, " + stray + ", b TEXT" + gbk + ", c INT, " + remark + ")",
       "CREATE INDEX \xCB\xF7\xD2\xFD ON t(b)"},
      {"another field retyped, one added",
       [&] {
         set_design_row(4, "c", "文本型"_gbk);
         dunlin::insert_design_row(false);
         set_design_row(5, "d", "整数型"_gbk);
       },
       "CREATE TABLE t(名称 TEXT, " + stray + ", b TEXT" + gbk + ", \"c\" TEXT, \"d\" INTEGER, " +
           remark + ")",
       "CREATE INDEX \xCB\xF7\xD2\xFD ON t(b)"},
      // Its default keeps its bytes, and the index follows the new name under its own. The
      // column of the GBK name is found by its own bytes.
      {"the field with the GBK default renamed and retyped, the GBK name renamed",
       [&] {
         set_design_row(3, "b2", "整数型"_gbk);
         set_design_row(6, program("说明"), "");
       },
       "CREATE TABLE t(名称 TEXT, " + stray + ", \"b2\" INTEGER" + gbk +
           ", \"c\" TEXT, \"d\" INTEGER, \"说明\")",
       "CREATE INDEX \xCB\xF7\xD2\xFD ON t(\"b2\")"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(dunlin::load_table_designer(0, "t"));
    step.edit();
    dunlin::confirm_table_design();
    EXPECT_EQ(last_message(), "修改表 t 成功！"_gbk);
    EXPECT_EQ(schema("type != 'trigger' AND tbl_name = 't'"),
              "index|CBF7D2FD|" + hex(step.index) + "\ntable|74|" + hex(step.table) + "\n");
    EXPECT_EQ(schema("name IN ('log', 'tr')"), others);
  }

  ASSERT_TRUE(dunlin::close_database());
  EXPECT_EQ(sqlite_shell(dir, path,
                         "INSERT INTO t(名称) VALUES('x');"
                         "SELECT hex(a), hex(b2), 说明 FROM t WHERE 名称 IN ('x', '张三');"
                         "SELECT hex(x) FROM log;"),
            "31|31|r\n61FF62|C4ACC8CF|\nB4A5B7A2\n");
}

// A UTF-8 file's view definitions may hold bytes that are no UTF-8 (another program's GBK, a
// stray byte), beside UTF-8 texts. Renaming a view changes its name and nothing else.
TEST_F(FileEncoding, RenamingAViewKeepsTheBytesOfItsDefinition) {
  const std::string path = dir.file("views.sdb");
  ASSERT_EQ(sqlite_shell(dir, path,
                         "CREATE TABLE t(a);"
                         "INSERT INTO t VALUES('张三'), ('李四'), ('王五'), ('赵六');"
                         "CREATE VIEW gbk AS SELECT a, '\xC4\xAC\xC8\xCF' AS b FROM t;"
                         "CREATE VIEW stray AS SELECT '中文', 'a\xFF"
                         "b' AS c;"
                         "CREATE VIEW clean AS SELECT a AS \"名称\" FROM t;"),
            "");
  struct Case {
    const char* view;
    const char* typed;       // the new name
    std::string definition;  // afterwards, as the file holds it
  } cases[] = {
      {"gbk", "g2", "CREATE VIEW \"g2\" AS SELECT a, '\xC4\xAC\xC8\xCF' AS b FROM t"},
      {"stray", "新名",
       "CREATE VIEW \"新名\" AS SELECT '中文', 'a\xFF"
       "b' AS c"},
      {"clean", "干净", "CREATE VIEW \"干净\" AS SELECT a AS \"名称\" FROM t"},
  };
  start({path});
  ASSERT_TRUE(logged_reading("UTF-8"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    select(c.view);
    prompts.answer(PromptReply{platform::kAnswerOk, program(c.typed)});
    dunlin::on_rename_view_menu();
    EXPECT_EQ(last_message(), "已成功修改视图名称！"_gbk);
    EXPECT_EQ(sqlite_shell(dir, path,
                           std::string("SELECT hex(sql) FROM sqlite_master WHERE name = '") +
                               c.typed + "';"),
              hex(c.definition) + "\n");
  }
}

// Another program may have named a table or view of a UTF-8 file in bytes that are no UTF-8 (here
// GBK's 表格 and 视图), beside a table whose UTF-8 name reads the same. Every command reaches the
// object by its own bytes, never the other table; the designer, which cannot, says why.
TEST_F(FileEncoding, AnObjectNamedInBytesThatAreNoUtf8IsReachedByThem) {
  const std::string path = file("utf8.sdb");
  const std::string table = "\xB1\xED\xB8\xF1", view = "\xCA\xD3\xCD\xBC";
  ASSERT_EQ(sqlite_shell(dir, path,
                         "CREATE TABLE \"" + table +
                             "\"(a INTEGER, b TEXT);"
                             "INSERT INTO \"" +
                             table +
                             "\" VALUES(1, '你好'), (2, '张三');"
                             "CREATE TABLE 表格(a INTEGER, b TEXT);"
                             "INSERT INTO 表格 VALUES(9, '别动');"
                             "CREATE VIEW \"" +
                             view + "\" AS SELECT b FROM \"" + table + "\";"),
            "");
  start({path});
  ASSERT_NE(log().find("文本编码：UTF-8"_gbk), std::string::npos);
  QTreeWidget& tree = w().树型框1;
  auto pick = [&](int root) { tree.setCurrentItem(tree.topLevelItem(root)->child(0)); };
  auto contents = [&](const std::string& name) {
    return sqlite_shell(dir, path, "SELECT a, b FROM \"" + name + "\" ORDER BY a;");
  };
  const std::string untouched = sqlite_shell(dir, path, ".dump 表格");

  pick(0);
  EXPECT_TRUE(prompts.seen().empty()) << last_message();
  EXPECT_EQ(grid().cell(1, 2), program("你好"));
  EXPECT_TRUE(text_of(w().编辑框_表基本信息).starts_with("共2条记录，"_gbk));
  EXPECT_NE(text_of(w().编辑框_表或视图定义).find("CREATE TABLE"), std::string::npos);

  struct Step {
    const char* what;
    std::function<void()> act;
    std::string message;  // the last box afterwards
    std::string rows;     // the table's rows afterwards
  } steps[] = {
      {"grid edit", [&] { edit_cell(2, 2, "x"); }, "", "1|你好\n2|x\n"},
      {"value panel",
       [&] {
         w().高级选择夹1.setCurrentIndex(0);
         grid().set_cursor(1, 2);
         EXPECT_EQ(text_of(w().编辑框_文本字段值), program("你好"));
         set_text(w().编辑框_文本字段值, program("您好"));
         w().按钮_写文本字段值.click();
       },
       "已成功写入字段值！"_gbk, "1|您好\n2|x\n"},
      {"empty record", [&] { dunlin::insert_empty_record(); }, "已成功插入空记录。"_gbk,
       "|\n1|您好\n2|x\n"},
      {"delete record",
       [&] {
         grid().set_cursor(3, 1);
         prompts.answer(PromptReply{platform::kAnswerYes, {}});
         dunlin::delete_current_record();
       },
       "已成功删除当前记录。"_gbk, "1|您好\n2|x\n"},
      {"insert window",
       [&] {
         ASSERT_TRUE(dunlin::load_insert_record_window());
         dunlin::InsertRecordWindow& u = dunlin::insert_record_window();
         u.高级表格1.set_cursor(0, 0);
         u.高级选择夹1.setCurrentIndex(0);
         set_text(u.编辑框_文本字段值, "3");
         u.按钮_写文本字段值.click();
         u.按钮_确定.click();
       },
       "已成功插入记录！"_gbk, "1|您好\n2|x\n3|\n"},
      {"designer",
       [&] {
         // Were the designer to open, it would wait for the user: it is closed at once.
         QObject guard;
         QTimer::singleShot(100, &guard, [] {
           ADD_FAILURE() << "the designer opened";
           dunlin::close_table_designer();
         });
         dunlin::open_designer_for_modify();
       },
       "表 "_gbk + program("表格") +
           " 的名称含有本程序不能原样写回的字节，表设计器无法修改它。可先用“修改表名称”为它改名。"_gbk,
       "1|您好\n2|x\n3|\n"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    prompts.clear();
    step.act();
    if (!step.message.empty()) {
      EXPECT_EQ(last_message(), step.message);
    }
    EXPECT_EQ(contents(table), step.rows);
  }

  // Renamed under a name typed, the view follows it. The view's name confirmed as shown keeps
  // its bytes; a name typed anew is written in UTF-8. Then the view is shown and dropped.
  prompts.answer(PromptReply{platform::kAnswerOk, program("新表格")});
  dunlin::on_rename_table_menu();
  EXPECT_EQ(last_message(), "已成功修改表名称！"_gbk);
  EXPECT_EQ(contents("新表格"), "1|您好\n2|x\n3|\n");
  pick(1);
  prompts.answer(PromptReply{platform::kAnswerOk, program("视图")});
  dunlin::on_rename_view_menu();
  EXPECT_EQ(last_message(), "您输入的视图名称与原名称相同！无需修改。"_gbk);
  EXPECT_EQ(
      sqlite_shell(dir, path,
                   "SELECT hex(name) FROM sqlite_master WHERE type = 'view' AND name != '慢视图';"),
      hex(view) + "\n");
  prompts.answer(PromptReply{platform::kAnswerOk, program("新视图")});
  dunlin::on_rename_view_menu();
  EXPECT_EQ(last_message(), "已成功修改视图名称！"_gbk);
  EXPECT_EQ(sqlite_shell(dir, path, "SELECT b FROM 新视图 ORDER BY b;"), "\nx\n您好\n");
  select(program("新视图"));
  EXPECT_EQ(grid().cell(1, 1), program("您好"));
  prompts.answer(PromptReply{platform::kAnswerYes, {}});
  dunlin::on_drop_view_menu();
  EXPECT_EQ(last_message(), "已删除。"_gbk);
  EXPECT_EQ(sqlite_shell(dir, path,
                         "SELECT type, hex(name) FROM sqlite_master "
                         "WHERE name NOT IN ('客户', '慢视图') ORDER BY 1, 2;"),
            "table|" + hex("新表格") + "\ntable|" + hex("表格") + "\n");
  EXPECT_EQ(sqlite_shell(dir, path, ".dump 表格"), untouched);
}
