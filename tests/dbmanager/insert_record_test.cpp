/*
 * Tests the insert-record window on a real database file. open_on_t shows table t (an INTEGER
 * column i, an untyped column u, a BLOB column b) and loads the window, choose puts the cursor on
 * a field and opens a value page, and the buttons store each value as pending until OK inserts the
 * record. Replies to the file dialog are scripted before the click that asks, last_message reads
 * the box shown last, and rows reads what the database holds afterwards.
 */
#include "dbmanager/insert_record.h"

#include <cerrno>

#include "platform/text.h"
#include "platform/ui/widgets.h"
#include "tests/dbmanager/manager_fixture.h"
#include "tests/support/failing_files.h"

using namespace dunlin_test;
using platform::PromptReply;
using Rows = std::vector<std::vector<std::string>>;

class InsertRecord : public ManagerTest {
 protected:
  // The insert window is unloaded before the base TearDown unloads the main window and releases
  // the globals.
  void TearDown() override {
    dunlin::unload_insert_record_window();
    ManagerTest::TearDown();
  }
  void open_on_t() {
    start({make_db("a.sdb", "create table t(i INTEGER, u, b BLOB); create view v as select 1")});
    select("t");
    ASSERT_TRUE(dunlin::load_insert_record_window());
  }
  dunlin::InsertRecordWindow& u() { return dunlin::insert_record_window(); }
  // Fields count from 1 and sit one to a grid row at column 0, so choose(3, 3) puts the cursor on
  // row 2 (column b) and opens page 3.
  void choose(int field, int page) {
    u().高级表格1.set_cursor(field - 1, 0);
    u().高级选择夹1.setCurrentIndex(page);
  }
  Rows rows(const std::string& sql) {
    platform::SqliteDataset set(g().manager_db);
    EXPECT_TRUE(set.open(sql)) << g().manager_db.error_text();
    return set.rows();
  }
  // With no box seen this gives "(none)", so a comparison fails with a readable value instead of
  // reading past an empty list.
  std::string last_message() const {
    auto seen = prompts.seen();
    return seen.empty() ? "(none)" : seen.back().text;
  }
};

// The same "12" goes to i and to u: the INTEGER affinity of i stores an integer, u has no declared
// type and keeps text, and b, never written, inserts null.
TEST_F(InsertRecord, IntegerPageTextTakesTheColumnsAffinity) {
  open_on_t();
  EXPECT_EQ(platform::from_qstring(u().window.windowTitle()), "向表 t 中插入新记录..."_gbk);
  for (int field : {1, 2}) {
    choose(field, 1);
    platform::ui::set_text(u().编辑框_整数字段值, "12");
    u().按钮_写整数字段值.click();
    EXPECT_EQ(last_message(), "已成功写入字段值。"_gbk);
  }
  u().按钮_确定.click();
  EXPECT_EQ(last_message(), "已成功插入记录！"_gbk);
  EXPECT_FALSE(dunlin::insert_record_window_open());
  EXPECT_EQ(rows("select typeof(i), i, typeof(u), u, typeof(b) from t"),
            (Rows{{"integer", "12", "text", "12", "null"}}));
  EXPECT_EQ(w().高级表格1.row_count(), 2);  // shown again with the new row
}

TEST_F(InsertRecord, ByteSetsFromFileAndCleared) {
  open_on_t();
  // The length argument keeps the embedded NUL bytes, which a plain C string would end at; hex()
  // stores them as 006100FF.
  const std::string bytes("\0a\0\xff", 4);
  const std::string path = dir.file("bytes.bin");
  test_support::write_file(path, bytes);
  choose(3, 3);
  prompts.answer(PromptReply{platform::kAnswerOk, path});
  u().按钮_从文件写到字节集字段.click();
  EXPECT_EQ(platform::ui::text_of(u().标签_字节集长度), "字节集长度(字节)：4"_gbk);
  // Clearing field 2 (u) gives it an empty byte set, which the insert stores as a blob of length
  // 0.
  choose(2, 3);
  u().按钮_清除字节集字段.click();
  EXPECT_EQ(platform::ui::text_of(u().标签_字节集长度), "字节集长度(字节)：0"_gbk);

  // Back on field 3: its page and its bytes are shown again.
  choose(1, 0);
  u().高级表格1.set_cursor(2, 0);
  EXPECT_EQ(u().高级选择夹1.currentIndex(), 3);
  EXPECT_EQ(platform::ui::text_of(u().标签_字节集长度), "长度(字节)：4"_gbk);

  u().按钮_确定.click();
  EXPECT_EQ(rows("select hex(b), typeof(u), length(u) from t"), (Rows{{"006100FF", "blob", "0"}}));
}

// A missing file gives an ENOENT box and leaves field 3 cleared; the insert then fails, the window
// stays open and t stays empty.
TEST_F(InsertRecord, UnreadableFileAssignsNothing) {
  open_on_t();
  choose(3, 3);
  prompts.answer(PromptReply{platform::kAnswerOk, dir.file("missing.bin")});
  u().按钮_从文件写到字节集字段.click();
  EXPECT_EQ(last_message(), "读取文件失败："_gbk + dir.file("missing.bin") + "\r\n" +
                                test_support::reason_of(ENOENT));
  EXPECT_EQ(dunlin::pending_values()[2].kind, dunlin::kValueClear);
  u().按钮_确定.click();
  EXPECT_NE(last_message().find("插入记录失败！"_gbk), std::string::npos);
  EXPECT_TRUE(dunlin::insert_record_window_open());
  EXPECT_EQ(rows("select count(*) from t"), (Rows{{"0"}}));
}

// The two characters take 4 bytes in GBK, and 4 is the count shown.
TEST_F(InsertRecord, TextLengthCountsBytes) {
  open_on_t();
  platform::ui::set_text(u().编辑框_文本字段值, "中文"_gbk);
  EXPECT_EQ(platform::ui::text_of(u().标签_文本长度), "文本长度(字符数)：4"_gbk);
}

TEST_F(InsertRecord, ClosingByTheTitleBarInsertsNothing) {
  open_on_t();
  choose(1, 0);
  platform::ui::set_text(u().编辑框_文本字段值, "x");
  u().按钮_写文本字段值.click();
  u().window.close();
  dunlin::unload_insert_record_window();
  EXPECT_EQ(rows("select count(*) from t"), (Rows{{"0"}}));
}

// Nothing selected and a view selected both give the same box and no window.
TEST_F(InsertRecord, OnlyOnAShownTable) {
  start({make_db("a.sdb", "create table t(a); create view v as select 1 as x")});
  EXPECT_FALSE(dunlin::load_insert_record_window());
  EXPECT_EQ(last_message(), "没有要操作的表！"_gbk);
  select("v");
  prompts.clear();
  EXPECT_FALSE(dunlin::load_insert_record_window());
  EXPECT_EQ(last_message(), "没有要操作的表！"_gbk);
}
