// Reads that never end and files locked by another program: the window keeps processing its
// events, the user can stop, and nothing is written.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <thread>

#include "dbmanager/database_waits.h"
#include "dbmanager/insert_record.h"
#include "dbmanager/record_commands.h"
#include "dbmanager/record_grid.h"
#include "dbmanager/schema_commands.h"
#include "dbmanager/sql_window.h"
#include "dbmanager/table_designer.h"
#include "dbmanager/table_rebuild.h"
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
// fires because the window keeps processing events. With `ready`, the user waits on after
// `after_ms` while the box is up until it holds: a loaded machine may process events seldom.
void when_box_is_up(
    int after_ms, std::function<void(QDialog&)> act,
    std::function<bool()> ready = [] { return true; }) {
  QTimer::singleShot(after_ms, qApp, [act, ready] {
    auto* poll = new QTimer(qApp);
    poll->callOnTimeout([poll, act, ready] {
      QDialog* box = wait_box();
      if (box && !ready()) return;
      poll->deleteLater();
      poll->stop();
      if (!box) return ADD_FAILURE() << "no wait box";
      act(*box);
    });
    poll->start(0);
  });
}

void press_stop(QDialog& box, bool escape) {
  if (escape)
    QTest::keyClick(&box, Qt::Key_Escape);
  else
    box.findChild<QPushButton*>("stop")->click();
}

// The user stops a read once the box is up and the window has shown that it keeps processing
// events: a timer of the test's own has fired three times. `before` runs just before the press.
class StopWhileResponsive {
 public:
  explicit StopWhileResponsive(
      bool escape, std::function<void()> before = [] {}) {
    ticker_.callOnTimeout([this] { ++ticks_; });
    ticker_.start(10);
    when_box_is_up(
        700,
        [this, escape, before](QDialog& box) {
          before();
          since_stop_.start();
          press_stop(box, escape);
        },
        [this] { return ticks_ >= 3; });
  }

  // After the read: the stop was pressed and ended it soon, and timers kept firing throughout
  // (few under a sanitizer on a loaded machine, never none).
  void expect_stopped_soon() const {
    ASSERT_TRUE(since_stop_.isValid());
    EXPECT_LT(since_stop_.elapsed(), 1000);
    EXPECT_GE(ticks_, 3);
  }

 private:
  int ticks_ = 0;
  QTimer ticker_;
  QElapsedTimer since_stop_;
};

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
    StopWhileResponsive stop(c.escape);
    select(c.view);
    stop.expect_stopped_soon();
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

// A file of ASCII texts alone is searched whole before the first text beyond ASCII goes into
// it; the user can stop the search, and then nothing is written and nothing asked.
TEST_F(DatabaseWaits, TheSearchForAFilesEncodingCanBeStoppedAndWritesNothing) {
  const std::string path =
      make_db("a.sdb",
              "create table big(x); with recursive n(i) as (select 1 union all select i + 1 from n "
              "where i < 300000) insert into big select 'row ' || i from n;");
  test_support::SlowReads slow(std::chrono::microseconds(0));
  start({path});
  select("big");
  const std::string before = test_support::read_file(path);
  slow.set_delay(std::chrono::milliseconds(20));
  StopWhileResponsive stop(false);
  edit_cell(1, 1, "中文"_gbk);
  stop.expect_stopped_soon();
  EXPECT_EQ(wait_box(), nullptr);
  const auto seen = prompts.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "已停止查找文本编码，未写入任何内容。"_gbk);
  EXPECT_EQ(w().高级表格1.cell(1, 1), "row 1");
  EXPECT_EQ(test_support::read_file(path), before);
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
  // waits, as on a slow disk, so counting would take many seconds.
  const std::string path =
      make_db("a.sdb",
              "create table big(x); with recursive n(i) as (select 1 union all select i + 1 from n "
              "where i < 300000) insert into big select i from n;");
  test_support::SlowReads slow(std::chrono::milliseconds(20));
  start({path});
  const std::string before = test_support::read_file(path);
  int rows_while_counting = 0;
  StopWhileResponsive stop(false, [&] { rows_while_counting = w().高级表格1.row_count(); });
  select("big");
  // The first rows were on screen before the count began.
  EXPECT_EQ(rows_while_counting, 1001);
  stop.expect_stopped_soon();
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

namespace {

// Rows of t as "1,2"; inside the connection's transaction when one is open.
std::string ids(platform::SqliteDB& db) {
  platform::SqliteDataset rows(db);
  EXPECT_TRUE(rows.open("select group_concat(x) from (select x from t order by x)"));
  return rows.rows().empty() ? "" : rows.rows()[0][0];
}

std::string stop_question() {
  return "停止正在执行的语句会回滚整个事务，开始执行之前尚未提交的改动都将被撤销。\r\n\r\n"
         "确实要停止吗？"_gbk;
}

// Ends the statement running on the connection when it is still running after a while, from a
// thread of its own: a statement no stop reaches then fails the test rather than hangs it.
class Watchdog {
 public:
  explicit Watchdog(sqlite3* db)
      : thread_([this, db] {
          std::unique_lock lock(mutex_);
          if (!ended_.wait_for(lock, std::chrono::seconds(6), [this] { return done_; })) {
            fired_ = true;
            sqlite3_interrupt(db);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    thread_.join();
  }
  bool fired() const { return fired_; }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::atomic<bool> fired_ = false;
  std::thread thread_;
};

// The bytes of a database file but for the change counters of its header: the rebuild's check
// of the schema ends with an empty transaction, which counts as a change.
std::string content(const std::string& path) {
  std::string bytes = test_support::read_file(path);
  for (size_t at : {24, 92})
    if (bytes.size() >= at + 4) bytes.replace(at, 4, 4, '\0');
  return bytes;
}

// Presses of the stop button while the box is up, a second apart.
void press_stop_times(size_t presses) {
  for (size_t i = 0; i < presses; ++i)
    when_box_is_up(500 + 1000 * static_cast<int>(i), [](QDialog& box) { press_stop(box, false); });
}

}  // namespace

// The execute branch of the SQL window: a stop ends the statement running, which undoes
// itself; the box says where the statements before it stand. Stopping a statement that
// writes inside the transaction the user had open undoes that transaction too: the user is
// asked first.
TEST_F(DatabaseWaits, AnEndlessStatementOfTheExecuteBranchCanBeStopped) {
  const std::string endless_write = "update t set x = (select count(*) from endless)";
  struct Case {
    std::string before;  // run first on dunlin's connection
    std::string sql;
    std::vector<int> answers;  // to the question, one for each press
    std::string message;
    std::string ids_after;
    bool open_after;
  } cases[] = {
      {"",
       "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c",
       {},
       "SQL语句已停止执行！被停止的语句未作任何修改。"_gbk,
       "1",
       false},
      {"",
       "insert into t values(2); " + endless_write,
       {},
       "SQL语句已停止执行！第 2 条语句被停止，未作任何修改：\r\n"_gbk + endless_write +
           "\r\n前 1 条语句已执行并已生效。"_gbk,
       "1,2",
       false},
      {"",
       "begin; insert into t values(3); " + endless_write,
       {},
       "SQL语句已停止执行！第 3 条语句被停止，未作任何修改：\r\n"_gbk + endless_write +
           "\r\n前 2 条语句已被撤销（事务已回滚）。"_gbk,
       "1",
       false},
      {"begin; insert into t values(4)",
       endless_write,
       {platform::kAnswerNo, platform::kAnswerYes},
       "SQL语句已停止执行！被停止的语句未作任何修改。\r\n"
       "开始执行之前尚未提交的改动已被撤销（事务已回滚）。"_gbk,
       "1",
       false},
      // A read stops without undoing anything: nothing to ask.
      {"begin; insert into t values(5)",
       "select count(*) from endless",
       {},
       "SQL语句已停止执行！被停止的语句未作任何修改。"_gbk,
       "1,5",
       true},
  };
  const std::string path = make_db("a.sdb", kEndlessViews);
  start({path});
  dunlin::load_sql_window();
  dunlin::SqlWindow& s = dunlin::sql_window();
  platform::SqliteDB& db = g().manager_db;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    ASSERT_TRUE(db.execute(c.before));
    platform::ui::set_text(s.编辑框_SQL语句, c.sql);
    s.单选框_执行类SQL.setChecked(true);
    prompts.clear();
    for (int answer : c.answers) prompts.answer(platform::PromptReply{answer, {}});
    press_stop_times(std::max<size_t>(c.answers.size(), 1));
    {
      Watchdog watchdog(db.handle());
      s.按钮_确定.click();
      EXPECT_FALSE(watchdog.fired());
    }
    const auto seen = prompts.seen();
    ASSERT_EQ(seen.size(), c.answers.size() + 1);
    for (size_t i = 0; i < c.answers.size(); ++i) {
      EXPECT_EQ(seen[i].text, stop_question());
      EXPECT_EQ(seen[i].flags, platform::kButtonsYesNo | platform::kIconQuestion);
    }
    EXPECT_EQ(seen.back().text, c.message);
    EXPECT_EQ(wait_box(), nullptr);
    EXPECT_EQ(db.in_transaction(), c.open_after);
    EXPECT_EQ(ids(db), c.ids_after);
    ASSERT_TRUE(!db.in_transaction() || db.execute("rollback"));
    ASSERT_TRUE(db.execute("delete from t where x <> 1"));
  }
  dunlin::unload_sql_window();
}

// A close of the main window asked for while a statement runs (its box lets events in) waits
// until the statement has stopped: the question about the open transaction, and the COMMIT or
// ROLLBACK it leads to, never run inside a statement.
TEST_F(DatabaseWaits, ACloseAskedForWhileAStatementRunsWaitsUntilItHasStopped) {
  start({make_db("a.sdb", kEndlessViews)});
  platform::SqliteDB& db = g().manager_db;
  ASSERT_TRUE(db.execute("begin; insert into t values(6)"));
  w().window.show();
  dunlin::load_sql_window();
  dunlin::SqlWindow& s = dunlin::sql_window();
  platform::ui::set_text(s.编辑框_SQL语句, "select count(*) from endless");
  s.单选框_执行类SQL.setChecked(true);
  // The stopped statement's message, then the question, which the user cancels.
  prompts.answer({platform::kAnswerOk, {}});
  prompts.answer({platform::kAnswerCancel, {}});
  std::vector<platform::Prompt> seen_inside;
  when_box_is_up(500, [&](QDialog& box) {
    w().window.close();
    seen_inside = prompts.seen();
    press_stop(box, false);
  });
  s.按钮_确定.click();
  EXPECT_TRUE(seen_inside.empty());
  QCoreApplication::processEvents();
  const auto seen = prompts.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text, "SQL语句已停止执行！被停止的语句未作任何修改。"_gbk);
  EXPECT_EQ(seen[1].text.rfind("当前有尚未提交的事务，是否提交？"_gbk, 0), 0u);
  EXPECT_TRUE(w().window.isVisible());
  EXPECT_TRUE(db.in_transaction());
  EXPECT_EQ(ids(db), "1,6");
  ASSERT_TRUE(db.execute("rollback"));
  dunlin::unload_sql_window();
}

// The record and schema commands, the designer's rebuild and the writes of a field's value: a
// stop undoes the statement running, the file is as it was, and what was written shows the
// value the file holds.
TEST_F(DatabaseWaits, CommandsThatWriteCanBeStopped) {
  constexpr int kBigRows = 1000000;
  const std::string bytes_file = dir.file("bytes.bin");
  test_support::write_file(bytes_file, "2");
  // Writes the value panel's page as the user does: its editor gets `typed`, then its "写入" (on
  // the byte set's page, "从文件写入..." or "清除") is clicked.
  auto panel_write = [this](int page, std::string typed, bool clear = false) {
    return [this, page, typed, clear] {
      dunlin::ManagerWindow& m = w();
      m.高级选择夹1.setCurrentIndex(page);
      QWidget* editors[] = {&m.编辑框_文本字段值, &m.编辑框_整数字段值, &m.编辑框_小数字段值};
      QPushButton* writes[] = {&m.按钮_写文本字段值, &m.按钮_写整数字段值, &m.按钮_写小数字段值,
                               clear ? &m.按钮_清除字节集字段 : &m.按钮_从文件写到字节集字段};
      if (page < 3) platform::ui::set_text(*editors[page], typed);
      writes[page]->click();
    };
  };
  // The record (its one field holds 1) shows as the file holds it, in the grid and the panel.
  auto shows_the_file = [this] {
    dunlin::ManagerWindow& m = w();
    EXPECT_EQ(m.高级表格1.cell(1, 1), "1");
    const int page = m.高级选择夹1.currentIndex();
    QWidget* editors[] = {&m.编辑框_文本字段值, &m.编辑框_整数字段值, &m.编辑框_小数字段值};
    EXPECT_EQ(page < 3 ? platform::ui::text_of(*editors[page])
                       : platform::ui::picture_of(m.图片框_字节集预览),
              "1");
  };
  const std::string field_stopped = "已停止写入字段值，未作任何修改。"_gbk;
  struct Case {
    const char* what;
    std::function<void()> command;
    std::vector<platform::PromptReply> replies;  // to the questions, the stop's included
    std::string message;
    std::string before;                // run first on dunlin's connection
    std::function<void()> ready = {};  // run before the prompts are counted
    std::function<void()> after = {};  // checks once stopped
  } cases[] = {
      {"insert", dunlin::insert_empty_record, {}, "已停止插入空记录，未作任何修改。"_gbk, ""},
      {"delete",
       dunlin::delete_current_record,
       {{platform::kAnswerYes, {}}},
       "已停止删除当前记录，未作任何修改。"_gbk,
       ""},
      {"new view",
       dunlin::create_view_by_input,
       {{platform::kAnswerOk, "update w set x = (select count(*) from endless)"}},
       "已停止执行，被停止的语句未作任何修改。"_gbk,
       ""},
      // Rows enough that copying them takes a second or more.
      {"rebuild",
       [] {
         ASSERT_TRUE(dunlin::load_table_designer(0, "big"));
         dunlin::confirm_table_design();
         EXPECT_TRUE(dunlin::table_designer_open());
         dunlin::unload_table_designer();
       },
       {},
       "已停止修改表 big，表保持原样。"_gbk,
       ""},
      {"insert in the user's transaction",
       dunlin::insert_empty_record,
       {{platform::kAnswerYes, {}}},
       "已停止插入空记录，未作任何修改。\r\n"
       "开始执行之前尚未提交的改动已被撤销（事务已回滚）。"_gbk,
       "begin; delete from big"},
      {"panel text", panel_write(0, "2"), {}, field_stopped, "", {}, shows_the_file},
      {"panel integer", panel_write(1, "2"), {}, field_stopped, "", {}, shows_the_file},
      {"panel decimal", panel_write(2, "2.5"), {}, field_stopped, "", {}, shows_the_file},
      {"panel byte set from a file",
       panel_write(3, {}),
       {{platform::kAnswerOk, bytes_file}},
       field_stopped,
       "",
       {},
       shows_the_file},
      {"panel byte set cleared",
       panel_write(3, {}, true),
       {{platform::kAnswerYes, {}}},
       field_stopped,
       "",
       {},
       shows_the_file},
      {"grid cell",
       [this] { edit_cell(1, 1, "2"); },
       {},
       "已停止修改字段值，未作任何修改。"_gbk,
       "",
       {},
       shows_the_file},
      // The insert window stays open with what the user gave.
      {"insert window",
       [] { dunlin::insert_record_window().按钮_确定.click(); },
       {},
       "已停止插入记录，未作任何修改。"_gbk,
       "",
       [] {
         ASSERT_TRUE(dunlin::load_insert_record_window());
         platform::ui::set_text(dunlin::insert_record_window().编辑框_文本字段值, "2");
         dunlin::insert_record_window().按钮_写文本字段值.click();
       },
       [] {
         EXPECT_TRUE(dunlin::insert_record_window_open());
         EXPECT_EQ(platform::ui::text_of(dunlin::insert_record_window().编辑框_文本字段值), "2");
         EXPECT_EQ(dunlin::pending_values()[0].text, "2");
         dunlin::unload_insert_record_window();
       }},
  };
  const std::string path = make_db(
      "a.sdb", std::string(kEndlessViews) +
                   "create table w(x); insert into w values(1);"
                   "create trigger w_insert after insert on w begin select count(*) from endless; "
                   "end;"
                   "create trigger w_delete before delete on w begin select count(*) from endless; "
                   "end;"
                   "create trigger w_update after update on w begin select count(*) from endless; "
                   "end;"
                   "create table big(id integer primary key, v text);"
                   "insert into big(v) with recursive n(i) as (select 1 union all select i + 1 "
                   "from n where i < " +
                   std::to_string(kBigRows) + ") select 'value ' || i from n;");
  start({path});
  platform::SqliteDB& db = g().manager_db;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    select("w");
    w().高级表格1.set_cursor(1, 1);
    const std::string before = content(path);
    ASSERT_TRUE(db.execute(c.before));
    if (c.ready) c.ready();
    prompts.clear();
    for (const platform::PromptReply& reply : c.replies) prompts.answer(reply);
    press_stop_times(1);
    {
      Watchdog watchdog(db.handle());
      c.command();
      EXPECT_FALSE(watchdog.fired());
    }
    const auto seen = prompts.seen();
    ASSERT_EQ(seen.size(), c.replies.size() + 1);
    EXPECT_EQ(seen.back().text, c.message);
    EXPECT_EQ(wait_box(), nullptr);
    EXPECT_FALSE(db.in_transaction());
    // Compared whole: a failure message of two files' bytes would be too long to show.
    EXPECT_TRUE(content(path) == before);
    EXPECT_EQ(db.query_int("select count(*) from w"), 1);
    EXPECT_EQ(db.query_int("select count(*) from big"), kBigRows);
    if (c.after) c.after();
  }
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
