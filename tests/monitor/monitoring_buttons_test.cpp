// The run buttons on the main window offscreen, with rules whose pages are served on 127.0.0.1.
#include "monitor/monitoring_buttons.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "engine/database.h"
#include "monitor/new_article_alert.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/sound_chime.h"
#include "platform/status_sink.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/ui/widgets.h"
#include "tests/monitor/monitor_fixture.h"
#include "tests/support/failing_files.h"
#include "tests/support/http_server.h"

using platform::ui::set_text;
using platform::ui::text_of;
using test_support::ReceivedRequest;
using test_support::Reply;

namespace {

// Time limit in milliseconds for ending worker threads.
constexpr int kJoinMs = 30000;

class MonitoringButtons : public MonitorTest {
 protected:
  // Rules 1 and 3 ticked, rule 2 not, in two categories; every page is a list without the
  // rule's region, so each run asks once and stores nothing.
  void SetUp() override {
    // Two categories, so rule 3 sits in the second one, after rules 1 and 2 of the first.
    write_settings("类别=<新闻><博客>\r\n提醒方式=10000\r\n");
    std::string sql;
    // Each tuple is id, category and tick. Every rule fetches its own server path and looks
    // between '<ul>' and '</ul>', which the default reply does not contain.
    for (auto [id, category, ticked] : {std::tuple{1, 1, 1}, {2, 1, 0}, {3, 2, 1}})
      sql +=
          "insert into rule(id,class,code,name,url,regular,before,after,tindex,isdo,type) "
          "values(" +
          std::to_string(id) + "," + std::to_string(category) + ",'0','r','" +
          server_.url("/rule" + std::to_string(id)) + "','(x)','<ul>','</ul>',1," +
          std::to_string(ticked) + ",0);";
    make_database(sql);
    start();
    // Prompts raised during start-up are dropped so each test counts only its own.
    prompts_.clear();
  }
  // Workers are stopped before the server and the window go, since they fetch from one and post
  // status to the other.
  ~MonitoringButtons() override { platform::stop_all_threads(kJoinMs); }

  // Requests per page once every worker has ended.
  std::map<std::string, int> requests_after_all_ended() {
    // Counting after every worker has ended means no request can still arrive after the count is
    // taken.
    EXPECT_TRUE(platform::stop_all_threads(kJoinMs));
    std::map<std::string, int> count;
    for (const auto& r : server_.requests()) ++count[r.target];
    return count;
  }
  void wait_for_requests(size_t n) {
    while (server_.requests().size() < n) platform::delay_with_events(10);
  }
  std::string caption() { return text_of(window_->运行); }

  test_support::HttpServer server_{[](const ReceivedRequest&) {
    return Reply{200, {"Content-Type: text/html"}, "<p>nothing here</p>"};
  }};
};

TEST_F(MonitoringButtons, QueuesFollowTheTicksInTreeOrder) {
  // The queue follows tree order: ticked repeat gives 1 and 3, unticked once gives only 2, and all
  // once gives 1, 2, 3.
  EXPECT_EQ(build_monitor_queue(kTickedRepeat), (std::vector<std::int64_t>{1, 3}));
  EXPECT_EQ(build_monitor_queue(kUntickedOnce), (std::vector<std::int64_t>{2}));
  EXPECT_EQ(build_monitor_queue(kAllOnce), (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(MonitoringButtons, IntervalBelowTenIsRefusedAndTheBoxSetToTen) {
  // An interval below 10 is refused with a bare prompt, the box is set to 10 and no thread starts;
  // a second click then starts with 10, i.e. 10000 ms.
  set_text(window_->频率框, "9");
  on_run_button();
  ASSERT_EQ(prompts_.seen().size(), 1u);
  EXPECT_EQ(prompts_.seen()[0].text, "监控频率不能低于 10 秒"_gbk);
  EXPECT_EQ(prompts_.seen()[0].title, "");
  EXPECT_EQ(prompts_.seen()[0].flags, 0);
  EXPECT_EQ(text_of(window_->频率框), "10");
  EXPECT_EQ(caption(), "监控勾选"_gbk);
  EXPECT_FALSE(monitor_thread);

  on_run_button();
  EXPECT_EQ(caption(), "停止监控"_gbk);
  EXPECT_TRUE(monitor_thread.running());
  EXPECT_EQ(make_monitor_job(kTickedRepeat).interval_ms, 10000);
}

TEST_F(MonitoringButtons, StopClickWithTooShortIntervalKeepsMonitoringThenStops) {
  on_run_button();
  // Two requests are one full cycle of the two ticked rules.
  wait_for_requests(2);
  set_text(window_->频率框, "5");
  prompts_.clear();
  // A too-short interval typed while running is refused the same way, but monitoring carries on.
  on_run_button();
  EXPECT_EQ(prompts_.seen().size(), 1u);
  EXPECT_EQ(text_of(window_->频率框), "10");
  EXPECT_EQ(caption(), "停止监控"_gbk);
  // A copy of the handle outlives the global, which the stop clears.
  platform::ThreadHandle running = monitor_thread;
  EXPECT_TRUE(running.running());

  on_run_button();
  EXPECT_EQ(caption(), "监控勾选"_gbk);
  EXPECT_FALSE(monitor_thread);
  EXPECT_FALSE(running.running());  // ended during its pause, not killed
  EXPECT_FALSE(DbBusyLock::held());
  // One request per ticked rule shows the stop came during the pause, before any second cycle.
  EXPECT_EQ(requests_after_all_ended(), (std::map<std::string, int>{{"/rule1", 1}, {"/rule3", 1}}));
}

TEST_F(MonitoringButtons, ExtractAllWhileIdleRunsEveryRuleOnce) {
  on_extract_all();
  // Extracting everything while idle runs in the background without switching the button to
  // monitoring.
  EXPECT_EQ(caption(), "监控勾选"_gbk);
  wait_for_requests(3);
  EXPECT_EQ(requests_after_all_ended(),
            (std::map<std::string, int>{{"/rule1", 1}, {"/rule2", 1}, {"/rule3", 1}}));
}

TEST_F(MonitoringButtons, StatusTextsOfACycleAreEachRunsTextsInQueueOrder) {
  // A fixed clock makes every time stamp in the status text predictable.
  platform::set_clock([] { return platform::LocalTime{2017, 11, 30, 9, 5, 7}; });
  // Rule 2's page has no list region, so it reports an empty extract. The others hold "x x"
  // between the markers, which the pattern (x) turns into two new articles.
  server_.set_handler([](const ReceivedRequest& request) {
    if (request.target == "/rule2") return Reply{200, {}, "<p>no list</p>"};
    return Reply{200, {}, "<ul>x x</ul>"};
  });
  set_text(window_->状态框, "");
  on_extract_all();
  // The window thread is busy while the texts of the cycle come in.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The cycle ends with the alert's line.
  while (text_of(window_->状态框).find("Alt+Q") == std::string::npos)
    platform::delay_with_events(10);
  // All workers are stopped before the texts are read, and a zero delay then lets their last
  // queued updates in.
  ASSERT_TRUE(platform::stop_all_threads(kJoinMs));
  platform::delay_with_events(0);
  platform::set_clock({});

  // The text each storing run adds before its end line, with two articles found.
  const std::string stored_run =
      "\r\n正在 采集源码、整理源码、取有效源码、匹配文章 取到 2 篇新文章\r\n任务"_gbk;
  EXPECT_EQ(
      text_of(window_->状态框),
      "\r\n开始提取 方案1 的新文章 ---- 11/30 9:05"_gbk + stored_run +
          "1已结束----11/30 9:05"
          "\r\n开始提取 方案2 的新文章 ---- 11/30 9:05"
          "\r\n正在 采集源码、整理源码、取有效源码"
          "\r\n截取源码为空，可能是 无新文章、采集区域设置、源站无法访问 等原因！"
          "\r\n开始提取 方案3 的新文章 ---- 11/30 9:05"_gbk +
          stored_run +
          "3已结束----11/30 9:05\r\n发现有新文章！单击托盘图标、左上角全部文章按钮或使用快捷键"
          "Alt+Q均可更新列表！ - 2017-11-30 9:5 7"_gbk);
}

// While monitoring, extract-all adds only the unticked rule 2, so each rule is still fetched
// exactly once.
TEST_F(MonitoringButtons, ExtractAllWhileMonitoringRunsOnlyTheUntickedRules) {
  on_run_button();
  wait_for_requests(2);
  on_extract_all();
  wait_for_requests(3);
  EXPECT_EQ(requests_after_all_ended(),
            (std::map<std::string, int>{{"/rule1", 1}, {"/rule2", 1}, {"/rule3", 1}}));
}

TEST_F(MonitoringButtons, EmptyQueueIsReportedAndTheNextClickReturnsToIdle) {
  // Every item, categories and rules, is unticked, so the ticked queue is empty.
  for (QTreeWidgetItem* item :
       window_->栏目框.findItems("*", Qt::MatchWildcard | Qt::MatchRecursive))
    item->setCheckState(0, Qt::Unchecked);
  on_run_button();
  // The worker ends by itself after reporting the empty queue, but the button stays in its stop
  // state until clicked.
  EXPECT_TRUE(monitor_thread.join(kJoinMs));
  ASSERT_EQ(prompts_.seen().size(), 1u);
  EXPECT_EQ(prompts_.seen()[0].text, "执行队列为空！"_gbk);
  EXPECT_EQ(caption(), "停止监控"_gbk);
  on_run_button();
  EXPECT_EQ(caption(), "监控勾选"_gbk);
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(MonitoringButtons, StartWritesTheAlertSoundOnlyWhenMissing) {
  const std::string path = platform::program_dir() + "/tips.wmv";
  // The sound file must be missing beforehand for the first start to be the one that writes it.
  ASSERT_FALSE(platform::file_exists(path));
  on_run_button();
  EXPECT_EQ(platform::read_whole_file(path), platform::chime_wave());
  EXPECT_EQ(platform::read_whole_file(path)->substr(0, 4), "RIFF");
  // The second click stops; the third starts again and must leave the changed file alone.
  on_run_button();
  ASSERT_TRUE(platform::write_whole_file(path, "mine"));
  on_run_button();
  EXPECT_EQ(platform::read_whole_file(path), "mine");
}

TEST_F(MonitoringButtons, AnAlertSoundThatCannotBeWrittenIsNamedInTheStatusBox) {
  const std::string path = platform::program_dir() + "/tips.wmv";
  // A directory at the path makes the write fail with EISDIR, and the status must name the path
  // and that reason.
  test_support::FailingWrite failing(test_support::WriteFailure::kDirectory, path, {});
  on_run_button();
  const std::string status = text_of(window_->状态框);
  EXPECT_NE(status.find("写入文件失败："_gbk + platform::utf8_to_gbk(path) + "\r\n" +
                        test_support::reason_of(EISDIR)),
            std::string::npos)
      << status;
  // Stops the monitoring the first click started.
  on_run_button();
}

TEST_F(MonitoringButtons, NextCycleEmptiesTheStatusBoxFromTheMonitoringThread) {
  MonitorJob job = make_monitor_job(kTickedRepeat);
  set_text(window_->状态框, "log of the last cycle");
  // The emptying runs on another thread, as it does between cycles, and reaches the box only
  // through the window thread's queue.
  platform::ThreadHandle worker = platform::start_thread([&](int) { job.before_next_cycle(); }, 0);
  ASSERT_TRUE(worker.join(kJoinMs));
  platform::delay_with_events(0);
  EXPECT_EQ(text_of(window_->状态框), "");
}

TEST_F(MonitoringButtons, TextsPostedRightAfterTheEmptyingFollowItInOrder) {
  MonitorJob job = make_monitor_job(kTickedRepeat);
  set_text(window_->状态框, "log of the last cycle");
  // The window thread is busy joining while the run ends one cycle and starts the next.
  platform::ThreadHandle worker = platform::start_thread(
      [&](int) {
        // The line appended before the emptying must disappear, and the three appended after it
        // must survive in the order they were posted.
        platform::append_status("\r\nlast line of the cycle");
        job.before_next_cycle();
        for (const char* text : {"\r\nfirst rule", " ok", "\r\nsecond rule"})
          platform::append_status(text);
      },
      0);
  ASSERT_TRUE(worker.join(kJoinMs));
  // The window thread was busy joining, so all four updates are queued; the delay lets them
  // through in order.
  platform::delay_with_events(200);
  EXPECT_EQ(text_of(window_->状态框), "\r\nfirst rule ok\r\nsecond rule");
}

}  // namespace
