/*
 * Drives the record commands of dunlin against small databases made by make_db: inserting an empty
 * record and reading back its row id, deleting the record under the grid's cursor, and the begin,
 * commit and rollback menu items. Each test checks the text, title or icon of the prompt shown,
 * then counts rows through manager_db, so the message and the stored effect are checked together.
 */
#include "dbmanager/record_commands.h"
#include "dbmanager/structure_tree.h"
#include "dbmanager/transactions.h"
#include "platform/text.h"
#include "tests/dbmanager/manager_fixture.h"

using namespace dunlin_test;
using platform::PromptReply;

class RecordCommands : public ManagerTest {
 protected:
  // Copies the prompts seen into seen_ so the returned reference outlives the call. The reference
  // holds only until the next call to last(), and at least one prompt must have been shown, since
  // back() needs a non-empty vector.
  const platform::Prompt& last() {
    seen_ = prompts.seen();
    return seen_.back();
  }

 private:
  std::vector<platform::Prompt> seen_;
};

TEST_F(RecordCommands, InsertsAnEmptyRecordAndTellsItsId) {
  start({make_db("a.sdb",
                 "create table t(id integer primary key, v); insert into t values(7, 'a');"
                 "create table strict_t(v not null);")});
  // t holds only row id 7, so the empty record is given 8 and shows as the grid's second record.
  select("t");
  dunlin::insert_empty_record();
  EXPECT_EQ(last().text, "已成功插入空记录。"_gbk);
  EXPECT_EQ(w().高级表格1.row_count(), 3);  // shown anew
  EXPECT_EQ(w().高级表格1.cell(2, 1), "8");
  dunlin::show_last_insert_rowid();
  EXPECT_EQ(last().text, "最近一次插入记录时自动生成的记录ID：8"_gbk);
  EXPECT_EQ(last().title, "取最新插入ID()："_gbk);

  // strict_t's v is NOT NULL, so a row of defaults is refused and the table stays empty.
  select("strict_t");
  dunlin::insert_empty_record();
  EXPECT_EQ(
      last().text,
      "插入空记录失败！表 strict_t 不允许插入空记录，可能因为：存在主键；某字段不允许为null。"_gbk);
  EXPECT_EQ(g().manager_db.query_int("select count(*) from strict_t"), 0);
}

TEST_F(RecordCommands, DeletesTheChosenRecord) {
  start({make_db("a.sdb",
                 "create table t(id integer primary key, v);"
                 "insert into t values(30, 'c'), (10, 'a'), (20, 'b');"
                 "create view v as select * from t;")});
  select("t");
  // No record chosen: nothing is deleted.
  prompts.answer(PromptReply{platform::kAnswerYes, {}});
  // With no cursor set, the question is still asked first and the failure follows it: seen()[0] is
  // the question and last() is the error.
  dunlin::delete_current_record();
  EXPECT_EQ(prompts.seen()[0].text, "您确认要删除当前记录吗？"_gbk);
  EXPECT_EQ(last().text.substr(0, "删除当前记录失败！"_gbk.size()), "删除当前记录失败！"_gbk);
  EXPECT_EQ(last().flags, platform::kIconError);
  EXPECT_EQ(g().manager_db.query_int("select count(*) from t"), 3);

  w().高级表格1.set_cursor(2, 2);  // the second record in row-id order: id 20
  prompts.clear();
  prompts.answer(PromptReply{platform::kAnswerNo, {}});
  dunlin::delete_current_record();
  EXPECT_EQ(g().manager_db.query_int("select count(*) from t"), 3);

  prompts.answer(PromptReply{platform::kAnswerYes, {}});
  dunlin::delete_current_record();
  EXPECT_EQ(last().text, "已成功删除当前记录。"_gbk);
  EXPECT_EQ(g().manager_db.query_int("select count(*) from t where id = 20"), 0);
  EXPECT_EQ(g().manager_db.query_int("select count(*) from t"), 2);
  // After the deletion the rows show in row-id order 10, 30, so row 2 now holds 30.
  EXPECT_EQ(w().高级表格1.cell(2, 1), "30");

  select("v");
  dunlin::delete_current_record();
  EXPECT_EQ(last().text, "只有表才可以被删除记录！"_gbk);
}

TEST_F(RecordCommands, ARecordOfAReadOnlyTableIsNotDeleted) {
  start({make_db("a.sdb",
                 "create table keyed(k primary key, v) without rowid;"
                 "insert into keyed values(1, 'a'), (2, 'b');")});
  select("keyed");
  w().高级表格1.set_cursor(1, 1);
  dunlin::delete_current_record();
  // Refused at once, without asking first.
  ASSERT_EQ(prompts.seen().size(), 1u);
  EXPECT_EQ(
      last().text,
      "不能删除当前记录：表 keyed 没有行号（WITHOUT ROWID），其记录不能逐条定位，只能查看。"_gbk);
  EXPECT_EQ(last().flags, platform::kIconWarning);
  EXPECT_EQ(g().manager_db.query_int("select count(*) from keyed"), 2);
}

TEST_F(RecordCommands, TransactionsReportWhatTheEngineSays) {
  start({make_db("a.sdb", "create table t(x);")});
  struct Step {
    void (*command)();
    std::string message;
  } steps[] = {
      {dunlin::on_commit_menu,
       "提交事务失败！错误信息如下：\r\n\r\ncannot commit - no transaction is active"_gbk},
      {dunlin::on_begin_menu, "已成功启动事务。"_gbk},
      {dunlin::on_begin_menu,
       "启动事务失败！错误信息如下：\r\n\r\ncannot start a transaction within a transaction"_gbk},
      {dunlin::on_rollback_menu, "已成功回滚事务。"_gbk},
      {dunlin::on_rollback_menu,
       "回滚事务失败！错误信息如下：\r\n\r\ncannot rollback - no transaction is active"_gbk},
  };
  // Each step depends on the state the one before left. Commit and rollback fail with no
  // transaction, and a second begin fails inside the first. The engine's error text follows two
  // CRLFs.
  for (const Step& step : steps) {
    step.command();
    EXPECT_EQ(last().text, step.message);
  }
  // Work rolled back is gone; work committed stays.
  dunlin::on_begin_menu();
  ASSERT_TRUE(g().manager_db.execute("insert into t values(1)"));
  dunlin::on_rollback_menu();
  dunlin::on_begin_menu();
  ASSERT_TRUE(g().manager_db.execute("insert into t values(2)"));
  dunlin::on_commit_menu();
  EXPECT_EQ(last().text, "已成功提交事务。"_gbk);
  // A sum of 2 shows that the 1 inserted before the rollback is gone.
  EXPECT_EQ(g().manager_db.query_int("select sum(x) from t"), 2);
}
