// Reads that never end and files locked by another program: the window keeps processing its
// events, the user can stop, and nothing is written.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <regex>

#include "dbmanager/database_waits.h"
#include "dbmanager/record_grid.h"
#include "dbmanager/sql_window.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"
#include "tests/dbmanager/manager_fixture.h"
#include "tests/support/slow_reads.h"

using namespace dunlin_test;

namespace {

// The wait box while it is up.
QDialog* wait_box() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "wait_box" && widget->isVisible())
      return static_cast<QDialog*>(widget);
  return nullptr;
}

// What the user does once the box is up, run from inside the wait: the test's own timer only
// fires because the window keeps processing events.
void when_box_is_up(int after_ms, std::function<void(QDialog&)> act) {
  QTimer::singleShot(after_ms, qApp, [act] {
    QDialog* box = wait_box();
    if (!box) return ADD_FAILURE() << "no wait box";
    act(*box);
  });
}

void press_stop(QDialog& box, bool escape) {
  if (escape)
    QTest::keyClick(&box, Qt::Key_Escape);
  else
    box.findChild<QPushButton*>("stop")->click();
}

std::string summary() {
  std::string text = platform::ui::text_of(dunlin::manager_window().编辑框_表基本信息);
  return std::regex_replace(text, std::regex("[0-9]+"), "N");
}

const char* kEndlessViews =
    "create table t(x); insert into t values(1);"
    "create view endless as with recursive n(i) as (select 1 union all select i + 1 from n) "
    "select i from n;"
    "create view never as select count(*) from endless;";

}  // namespace

using DatabaseWaits = ManagerTest;

TEST_F(DatabaseWaits, AnEndlessViewCanBeStoppedAndWritesNothing) {
  struct Case {
    const char* view;
    bool escape;
    int rows_shown;
  } cases[] = {{"endless", true, 1000}, {"never", false, 0}};
  const std::string path = make_db("a.sdb", kEndlessViews);
  start({path});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    select("t");
    const std::string before = test_support::read_file(path);
    int ticks = 0;
    QTimer ticker;
    ticker.callOnTimeout([&] { ++ticks; });
    ticker.start(10);
    QElapsedTimer since_stop;
    when_box_is_up(700, [&](QDialog& box) {
      since_stop.start();
      press_stop(box, c.escape);
    });
    select(c.view);
    ASSERT_TRUE(since_stop.isValid());
    EXPECT_LT(since_stop.elapsed(), 1000);
    // Timers kept firing throughout (few under a sanitizer on a loaded machine, never none).
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(wait_box(), nullptr);
    EXPECT_TRUE(prompts.seen().empty());
    EXPECT_EQ(summary(), "已数到N条记录（计数已停止，未数完），显示前N条，耗时N毫秒。"_gbk);
    EXPECT_EQ(w().高级表格1.row_count(), c.rows_shown + 1);
    const std::string text = log();
    EXPECT_EQ(text.substr(text.rfind("\r\n")),
              "\r\n已停止读取视图 "_gbk + c.view + "，记录数未数完。"_gbk);
    EXPECT_EQ(test_support::read_file(path), before);
    // The next read is not stopped by the last one's stop.
    select("t");
    EXPECT_EQ(summary(), "共N条记录，已全部显示，耗时N毫秒。可直接修改文本字段。"_gbk);
  }
}

TEST_F(DatabaseWaits, TheFirstRowsAreOnScreenWhileAnEndlessCountRuns) {
  start({make_db("a.sdb", kEndlessViews)});
  w().window.show();
  select("t");
  platform::ui::DataGrid& grid = w().高级表格1;
  int rows_painted = 0;
  test_support::EventProbe probe(grid.viewport(), QEvent::Paint,
                                 [&] { rows_painted = std::max(rows_painted, grid.row_count()); });
  int rows_while_counting = 0;
  std::string last_row, summary_while_counting;
  when_box_is_up(700, [&](QDialog& box) {
    rows_while_counting = grid.row_count();
    last_row = grid.cell(1000, 1);
    summary_while_counting = summary();
    press_stop(box, false);
  });
  select("endless");
  EXPECT_EQ(rows_while_counting, 1001);
  EXPECT_EQ(last_row, "1000");
  EXPECT_EQ(rows_painted, 1001);
  EXPECT_EQ(summary_while_counting, "正在统计记录数……"_gbk);
  // The count stopped part-way still says how far it got.
  EXPECT_EQ(summary(), "已数到N条记录（计数已停止，未数完），显示前N条，耗时N毫秒。"_gbk);
  EXPECT_EQ(grid.row_count(), 1001);
  EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(DatabaseWaits, TheCountOfABigTableCanBeStopped) {
  // Short rows: the first thousand lie in a few pages, the count reads about 700. Each read
  // waits, as on a slow disk, so counting takes seconds.
  const std::string path =
      make_db("a.sdb",
              "create table big(x); with recursive n(i) as (select 1 union all select i + 1 from n "
              "where i < 300000) insert into big select i from n;");
  test_support::SlowReads slow(std::chrono::milliseconds(3));
  start({path});
  const std::string before = test_support::read_file(path);
  int ticks = 0;
  QTimer ticker;
  ticker.callOnTimeout([&] { ++ticks; });
  ticker.start(10);
  QElapsedTimer since_stop;
  int rows_while_counting = 0;
  when_box_is_up(700, [&](QDialog& box) {
    rows_while_counting = w().高级表格1.row_count();
    since_stop.start();
    press_stop(box, false);
  });
  select("big");
  // The first rows were on screen before the count began.
  EXPECT_EQ(rows_while_counting, 1001);
  ASSERT_TRUE(since_stop.isValid());
  EXPECT_LT(since_stop.elapsed(), 500);
  EXPECT_GE(ticks, 3);
  EXPECT_EQ(wait_box(), nullptr);
  EXPECT_TRUE(prompts.seen().empty());
  EXPECT_EQ(w().高级表格1.row_count(), 1001);
  // A count stopped part-way has no number to tell.
  EXPECT_EQ(summary(), "计数已停止，记录总数未知，显示前N条，耗时N毫秒。可直接修改文本字段。"_gbk);
  const std::string text = log();
  EXPECT_EQ(text.substr(text.rfind("\r\n")), "\r\n已停止读取表 big，记录数未数完。"_gbk);
  EXPECT_EQ(test_support::read_file(path), before);

  // The next count is not stopped by the last one's stop.
  slow.set_delay(std::chrono::microseconds(0));
  dunlin::refresh_current_object();
  EXPECT_EQ(
      platform::ui::text_of(w().编辑框_表基本信息).rfind("共300000条记录，显示前1000条，"_gbk, 0),
      0u);
}

TEST_F(DatabaseWaits, AnEndlessQueryOfTheSqlWindowCanBeStopped) {
  start({make_db("a.sdb", kEndlessViews)});
  dunlin::load_sql_window();
  dunlin::SqlWindow& s = dunlin::sql_window();
  platform::ui::set_text(s.编辑框_SQL语句, "select * from never");
  when_box_is_up(500, [](QDialog& box) { press_stop(box, true); });
  s.按钮_确定.click();
  ASSERT_EQ(prompts.seen().size(), 1u);
  EXPECT_EQ(prompts.seen()[0].text, "查询已停止，已读到的0行已显示到主窗口表格中。"_gbk);
  EXPECT_EQ(w().高级表格1.row_count(), 1);
  dunlin::unload_sql_window();
}

TEST_F(DatabaseWaits, ALockHeldElsewhereIsWaitedForThenReported) {
  const std::string path = make_db("a.sdb",
                                   "create table small(x); insert into small values(1);"
                                   "create table big(x); insert into big values(2);");
  start({path});
  platform::SqliteDB other;
  ASSERT_TRUE(other.open(path));
  struct Case {
    const char* what;
    bool release;
  } cases[] = {{"released while waiting", true}, {"held past the wait", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    select("small");
    prompts.clear();
    ASSERT_TRUE(other.execute("BEGIN EXCLUSIVE"));
    bool box_seen = false;
    if (c.release)
      when_box_is_up(700, [&](QDialog&) {
        box_seen = true;
        other.execute("COMMIT");
      });
    QElapsedTimer waited;
    waited.start();
    select("big");
    if (c.release) {
      EXPECT_TRUE(box_seen);
      EXPECT_TRUE(prompts.seen().empty());
      EXPECT_EQ(w().高级表格1.cell(1, 1), "2");
      continue;
    }
    other.execute("COMMIT");
    EXPECT_GE(waited.elapsed(), dunlin::kLockWaitMs);
    // One wait for the whole showing, not one for each of its statements.
    EXPECT_LT(waited.elapsed(), 2 * dunlin::kLockWaitMs);
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].text,
              "打开表失败：big错误信息如下：\r\n\r\ndatabase is locked"_gbk);
    EXPECT_EQ(summary(), "");
    EXPECT_EQ(w().高级表格1.cell(0, 0), "无数据"_gbk);
  }
}
