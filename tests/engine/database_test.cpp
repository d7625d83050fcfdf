/*
 * Tests the engine's database layer on a fresh database made in a temporary directory: link
 * counting and statement running through info_db, the rule table that load_rule_table fills from
 * table rule, and the DbBusyLock shared between threads. The fixture opens the global main_db
 * before each test and closes it and main_recordset afterwards. It clears the rule table both
 * times, so rows left by one test never reach the next.
 */
#include "engine/database.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <atomic>

#include "engine/rule_table.h"
#include "platform/threads.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vorlan_db.h"

using test_support::TempDir;

// Each test gets its own temporary directory, so the database file never outlives the test that
// made it.
class MainDb : public testing::Test {
 protected:
  void SetUp() override {
    path_ = test_support::make_vorlan_db(dir_);
    ASSERT_TRUE(main_db.open(path_));
    // The rule table is global, and clearing it here keeps rows loaded by an earlier test out of
    // this one.
    clear_rule_table();
  }
  void TearDown() override {
    // The recordset is closed before its connection, and both are global, so a test that fails
    // halfway still leaves them closed.
    main_recordset.close();
    main_db.close();
    clear_rule_table();
  }
  TempDir dir_;
  std::string path_;
};

TEST_F(MainDb, CountByLinkFindsEveryCopyAndOnlyComparesTheText) {
  // With one argument, info_db runs the text as a statement; the insert reports one row.
  ASSERT_EQ(info_db("insert into info(planname,planid,title,url,other,addtime,issoucang) "
                    "values('a',1,'t','http://x/1','','1/1 0:00',0);"),
            1);
  ASSERT_EQ(info_db("insert into info(planname,planid,title,url,other,addtime,issoucang) "
                    "values('a',1,'t','http://x/1','','1/1 0:00',0);"),
            1);
  // With the second argument true, the text is taken as a link and the result is how many info
  // rows carry it; both identical inserts count.
  EXPECT_EQ(info_db("http://x/1", true), 2);
  EXPECT_EQ(info_db("http://x/2", true), 0);
  // Quote marks are compared as part of the link, so text shaped like a statement matches no row
  // and runs nothing; the repeat count of 2 below shows no row was deleted.
  EXPECT_EQ(info_db("x' or '1'='1", true), 0);
  EXPECT_EQ(info_db("x'; delete from info; --", true), 0);
  EXPECT_EQ(info_db("http://x/1", true), 2);
  // Text that is not a statement yields 0.
  EXPECT_EQ(info_db("not sql at all"), 0);
}

TEST_F(MainDb, WithoutAConnectionNothingIsFound) {
  // After close, both the count and a statement give 0 rather than failing.
  main_db.close();
  EXPECT_EQ(info_db("http://x/1", true), 0);
  EXPECT_EQ(info_db("delete from info"), 0);
}

TEST_F(MainDb, RuleTableIsKeyedByIdWithoutLimit) {
  ASSERT_TRUE(main_db.execute(
      "insert into rule(id,class,name,url,isdo,lastid,type) values(5,1,'five','http://a/',1,'',0);"
      "insert into rule(id,class,name,url,isdo,lastid,type) values(250,2,'big','http://b/',3,7,8);"
      "insert into rule(id,class,name,url,isdo,type) values(-3,1,'neg','http://c/',0,0);"));
  load_rule_table();
  EXPECT_EQ(rule_cell(5, kRuleName), "five");
  EXPECT_EQ(rule_cell(250, kRuleUrl), "http://b/");
  EXPECT_EQ(rule_cell(250, kRuleLastid), "7");
  // A negative id is never stored, so that row is absent.
  EXPECT_EQ(rule_row(-3), std::nullopt);
  // A column beyond the row's width reads as empty text.
  EXPECT_EQ(rule_cell(5, 25), "");
  // A deleted rule keeps its texts until the program ends.
  ASSERT_TRUE(main_db.execute("delete from rule where id=5"));
  // Reloading adds and updates rows but never drops one whose record is gone.
  load_rule_table();
  EXPECT_EQ(rule_cell(5, kRuleName), "five");
}

TEST(RuleTable, RowsWiderThanTheTableAreCut) {
  clear_rule_table();
  // The first value is the row's id; the rest are the columns, more than the table holds.
  std::vector<std::string> wide(30, "v");
  wide[0] = "7";
  store_rule_row(wide);
  auto row = rule_row(7);
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)[kRuleType], "v");
  set_rule_cell(7, kRuleCookie, "c=1");
  EXPECT_EQ(rule_cell(7, kRuleCookie), "c=1");
  // set_rule_cell never creates a row for an id that is not stored.
  set_rule_cell(8, kRuleCookie, "c=1");  // unknown id: nothing happens
  EXPECT_EQ(rule_row(8), std::nullopt);
  clear_rule_table();
}

// If the waiting lock blocked the thread's event loop, the timer could never release the holder
// and the wait would fail; at least three ticks prove that events ran during the wait.
TEST(DbBusy, WaiterOnTheUserInterfaceThreadKeepsProcessingEvents) {
  std::atomic<bool> holding{false};
  std::atomic<bool> release{false};
  platform::ThreadHandle holder = platform::start_thread(
      [&](int) {
        DbBusyLock lock(50);
        holding = true;
        while (!release) platform::delay_with_events(5);
      },
      0);
  while (!holding) platform::delay_with_events(5);
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++ticks == 3) release = true;
  });
  timer.start(20);
  {
    DbBusyLock lock(100);  // waits while the timer keeps firing on this thread
    EXPECT_TRUE(lock.owns());
    EXPECT_GE(ticks, 3);
  }
  EXPECT_FALSE(DbBusyLock::held());
  ASSERT_TRUE(holder.join(5000));
}

TEST(DbBusy, StoppedWaiterGivesUpAndHolderAlwaysReleases) {
  // It starts true so that only an explicit failed result from the waiter can make it false.
  std::atomic<bool> got{true};
  {
    DbBusyLock ui_lock(50);
    platform::ThreadHandle waiter =
        platform::start_thread([&](int) { got = DbBusyLock(50).owns(); }, 0);
    // The waiter has been blocked for a while; only the stop request, not a release, ends its
    // wait.
    platform::delay_with_events(120);
    waiter.request_stop();
    ASSERT_TRUE(waiter.join(5000));
  }
  EXPECT_FALSE(got);
  EXPECT_FALSE(DbBusyLock::held());
}
