// Monitoring threads over rules whose list page is served on 127.0.0.1, stored in a fresh
// vorlan.sdb: cycles, the alert decision, stopping, and several threads on one rule.
#include "engine/monitor_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/alert_batch.h"
#include "engine/database.h"
#include "engine/keyword_filter.h"
#include "engine/rule_table.h"
#include "engine/text_helpers.h"
#include "platform/prompt.h"
#include "platform/status_sink.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vorlan_db.h"

using test_support::HttpServer;
using test_support::ReceivedRequest;
using test_support::Reply;

namespace {

// Upper bound in milliseconds for each join. A join that runs out returns false, so ASSERT_TRUE
// fails the test instead of leaving it waiting on a thread that never ends.
constexpr int kJoinMs = 30000;

// Builds a page whose items match the rule's pattern and lie between the rule's region bounds, in
// the order given. The rules here use mode 0, so ids are passed newest first, as in {3, 2, 1}.
std::string list_page(const std::vector<int>& ids) {
  std::string page = "<html><body><ul class=\"list\">\r\n";
  for (int id : ids)
    page += "<li><a href=\"/a/" + std::to_string(id) + "\">Title " + std::to_string(id) +
            "</a></li>\r\n";
  return page + "</ul></body></html>";
}

// Overlapping occurrences count too, since each search restarts one past the last hit: "aaa" holds
// "aa" twice.
size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class MonitorLoop : public test_support::EngineTest {
 protected:
  // Rule 1 must be in table rule before load_rule_table runs. Its list is server_'s /list, and its
  // pattern captures the id and the title of each item.
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(main_db.execute(
        "insert into rule values(1,1,'0','List',?,'','Agent',NULL,NULL,NULL,"
        "'http://site/a/[1]',?,'<ul class=\"list\">','</ul>',2,1,0,1,NULL,0)",
        {server_.url("/list"), placeholders_to_regex("<li><a href=\"/a/[int]\">[var]</a></li>")}));
    load_rule_table();
  }

  // A job whose alert takes the batch as the real alert does and keeps the titles it saw.
  MonitorJob job(int mode, std::int64_t interval_ms = 20) {
    // The queue holds rule 1 alone, and the 20 ms default interval makes repeat cycles follow each
    // other quickly.
    MonitorJob j;
    j.queue_mode = mode;
    j.queue = {1};
    j.interval_ms = interval_ms;
    // raise_alert runs on the monitor thread and empties the batch through take_alert_batch, so
    // each recorded alert holds only the titles gathered since the one before. alerts_ is written
    // under mutex_ because the test thread reads it meanwhile.
    j.raise_alert = [this] {
      std::string titles = take_alert_batch().alert_titles;
      std::lock_guard lock(mutex_);
      alerts_.push_back(titles);
    };
    return j;
  }
  // Returns a copy taken under the lock, so callers can index it while the monitor thread keeps
  // appending.
  std::vector<std::string> alerts() {
    std::lock_guard lock(mutex_);
    return alerts_;
  }

  std::vector<std::string> alerts_;
};

// The page grows from three to five articles between the cycles, so the second alert must name
// only the two added ones.
TEST_F(MonitorLoop, EachCycleStoresWhatIsNewAndAlertsOnlyForIt) {
  serve(list_page({3, 2, 1}));
  MonitorJob j = job(kTickedRepeat);
  std::atomic<int> pauses{0};
  std::string status_at_second_cycle;
  // Only the first pause swaps the page and records the status text, so every later cycle sees the
  // same five-article page.
  j.before_next_cycle = [&] {
    if (++pauses == 1) {
      status_at_second_cycle = status();
      serve(list_page({5, 4, 3, 2, 1}));
    }
  };
  platform::ThreadHandle thread = start_monitor_thread(std::move(j));
  while (alerts().size() < 2 && thread.running()) platform::delay_with_events(10);
  // The repeating job does not end by itself; it ends only after this stop request.
  thread.request_stop();
  ASSERT_TRUE(thread.join(kJoinMs));

  EXPECT_EQ(stored_titles(),
            (std::vector<std::string>{"Title 1", "Title 2", "Title 3", "Title 4", "Title 5"}));
  ASSERT_GE(alerts().size(), 2u);
  // Alert titles come oldest first, each behind "\r\n", although the page lists the newest first.
  EXPECT_EQ(alerts()[0], "\r\nTitle 1\r\nTitle 2\r\nTitle 3");
  EXPECT_EQ(alerts()[1], "\r\nTitle 4\r\nTitle 5");
  // The first cycle's log was complete when the pause ended.
  EXPECT_NE(status_at_second_cycle.find("任务1已结束"_gbk), std::string::npos);
  // The marker column ends at the newest stored title.
  EXPECT_EQ(rule_cell(1, kRuleArttile), "Title 5");
}

// Each case fills the batch by hand and asks alert_due alone. Condition 0 is due on any new
// article, 1 only on a keyword match or a keyword seen when storing, and 2 never. In every case
// here alert_due clears alert_now; it drops the titles only under condition 2 and otherwise leaves
// them for raise_alert to take.
TEST_F(MonitorLoop, AlertDecision) {
  struct Case {
    const char* name;
    int condition;
    std::vector<std::string> keywords;
    bool stored;
    bool keyword_when_stored;
    std::string titles;
    bool due;
    bool titles_kept;  // still in the batch for a later decision
  } cases[] = {
      {"any article", 0, {}, true, false, "\r\nA", true, true},
      {"nothing new", 0, {}, false, false, "", false, true},
      {"keyword in other case", 1, {"news", "Sport"}, true, false, "\r\nbig SPORT day", true, true},
      {"no keyword", 1, {"sport"}, true, false, "\r\nweather", false, true},
      {"keyword seen when stored", 1, {}, true, true, "\r\nx", true, true},
      {"keyword but nothing new", 1, {"x"}, false, false, "\r\nx", false, true},
      {"never", 2, {"a"}, true, true, "\r\na", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties whatever the previous case left, so each case starts from only the fields it sets.
    take_alert_batch();
    with_alert_batch([&](AlertBatch& b) {
      b.new_since_alert = c.stored;
      b.alert_now = c.keyword_when_stored;
      b.alert_titles = c.titles;
      b.alert_mail_text = c.titles;
    });
    // "keyword in other case" is due because the match ignores case. "keyword but nothing new" is
    // not due, because new_since_alert is false even though the titles hold the keyword.
    EXPECT_EQ(alert_due({c.condition, c.keywords}), c.due);
    AlertBatch after = take_alert_batch();
    EXPECT_FALSE(after.alert_now);
    EXPECT_EQ(after.alert_titles, c.titles_kept ? c.titles : "");
    EXPECT_EQ(after.alert_mail_text, c.titles_kept ? c.titles : "");
  }
}

// Cycle 1 stores titles 1 and 2 with no keyword match, so there is no alert. Cycle 2 adds "Title
// 3", which matches the lowercase keyword, and the single alert then names all three, because the
// batch kept the earlier titles.
TEST_F(MonitorLoop, KeywordInALaterCycleAlertsForEverythingSinceTheLastAlert) {
  serve(list_page({2, 1}));
  MonitorJob j = job(kTickedRepeat);
  j.alert = {1, {"title 3"}};
  std::atomic<int> pauses{0};
  j.before_next_cycle = [&] {
    if (++pauses == 1) serve(list_page({3, 2, 1}));
  };
  platform::ThreadHandle thread = start_monitor_thread(std::move(j));
  while (alerts().empty() && thread.running()) platform::delay_with_events(10);
  thread.request_stop();
  ASSERT_TRUE(thread.join(kJoinMs));
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0], "\r\nTitle 1\r\nTitle 2\r\nTitle 3");
}

TEST_F(MonitorLoop, StopDuringAStalledRequestEndsPromptlyAndStoresNothing) {
  // Reply::stalled leaves the request unanswered, so the stop arrives while the fetch is in
  // flight.
  server_.set_handler([](const ReceivedRequest&) { return Reply::stalled(); });
  platform::ThreadHandle thread = start_monitor_thread(job(kTickedRepeat));
  // The page is asked for ahead of the run, so the request can come before the run's line: the
  // stop comes once both are there.
  while (server_.requests().empty() || status().find("\r\n正在 采集源码"_gbk) == std::string::npos)
    platform::delay_with_events(10);
  thread.request_stop();
  ASSERT_TRUE(thread.join(kJoinMs));
  EXPECT_TRUE(stored_titles().empty());
  EXPECT_TRUE(alerts().empty());
  // After the stop, no thread may still hold the database lock that storing takes.
  EXPECT_FALSE(DbBusyLock::held());
  EXPECT_EQ(server_.requests().size(), 1u);  // no retry after the stop
  // The stopped run says nothing more: not a retry, not that the site failed.
  for (const char* later : {"重试中", "整理源码", "截取源码为空", "请求失败", "已结束"})
    EXPECT_EQ(status().find(platform::utf8_to_gbk(later)), std::string::npos) << later;
}

// Rules 2..n beside rule 1, each on its own page of the same site, with its own cookie and agent.
class FetchAheadLoop : public MonitorLoop {
 protected:
  static constexpr int kRules = 12;  // more than are fetched at once
  // "insert or replace" overwrites rule 1 from MonitorLoop::SetUp and adds rules 2 to 12. Each
  // rule gets its own list path, cookie "sid=r" and agent "Agent r", and the table is then loaded
  // again.
  void SetUp() override {
    MonitorLoop::SetUp();
    for (int r = 1; r <= kRules; ++r)
      ASSERT_TRUE(
          main_db.execute("insert or replace into rule values(?,1,'0','List',?,?,?,NULL,NULL,NULL,"
                          "'http://site/a/[1]',?,'<ul class=\"list\">','</ul>',2,1,0,1,NULL,0)",
                          {std::int64_t{r}, server_.url("/list" + std::to_string(r)),
                           "sid=" + std::to_string(r), "Agent " + std::to_string(r),
                           placeholders_to_regex("<li><a href=\"/a/[int]\">[var]</a></li>")}));
    load_rule_table();
  }
  // The same job as job(), but its queue holds every rule, in order 1 to 12.
  MonitorJob all_rules(int mode) {
    MonitorJob j = job(mode);
    j.queue.clear();
    for (int r = 1; r <= kRules; ++r) j.queue.push_back(r);
    return j;
  }
};

// Only /list1 stalls and the later pages answer at once. At the stop, rules fetched ahead may
// already hold their pages, yet none may store an article or write its marker.
TEST_F(FetchAheadLoop, StopEndsEveryTransferInFlightAndStoresNothing) {
  // Rule 1 never answers; the pages after it may arrive and wait for their turn.
  server_.set_handler([](const ReceivedRequest& request) {
    if (request.target == "/list1") return Reply::stalled();
    return Reply{200, {}, list_page({2, 1})};
  });
  platform::ThreadHandle thread = start_monitor_thread(all_rules(kAllOnce));
  while (server_.requests().empty()) platform::delay_with_events(10);
  thread.request_stop();
  // Well below the 5-second limit of a stalled request: the transfers were cut, not timed out.
  EXPECT_TRUE(thread.join(3000));
  // Joining again with the long limit keeps the thread from outliving the test if the short join
  // ran out.
  ASSERT_TRUE(thread.join(kJoinMs));
  EXPECT_TRUE(stored_titles().empty());
  // No run reached its end line.
  EXPECT_EQ(status().find("任务"_gbk), std::string::npos);
  for (int r = 1; r <= kRules; ++r) EXPECT_EQ(rule_cell(r, kRuleArttile), "") << r;
  EXPECT_FALSE(DbBusyLock::held());
}

// Rule 12 points at a closed port, so its page fails while being fetched ahead. The failure must
// still be reported inside rule 12's own run.
TEST_F(FetchAheadLoop, FailureOfAPageFetchedAheadIsReportedInItsRunsPlace) {
  serve(list_page({2, 1}));
  set_rule_cell(kRules, kRuleUrl,
                "http://127.0.0.1:" + std::to_string(test_support::closed_port()) + "/");
  run_monitor_queue(all_rules(kAllOnce));
  const std::string text = status();
  // The trailing space ends the rule number, so this finds the start line of rule 12 and no other.
  const size_t last_run = text.find("开始提取 方案"_gbk + std::to_string(kRules) + " ");
  ASSERT_NE(last_run, std::string::npos);
  // The first failure line anywhere in the text must sit right after the fetching line of rule
  // 12's run. So it was not printed earlier, at the moment the transfer failed.
  EXPECT_EQ(text.find("请求失败"_gbk), text.find("\r\n正在 采集源码\r\n请求失败"_gbk, last_run) +
                                           std::string("\r\n正在 采集源码\r\n"_gbk).size());
}

TEST_F(FetchAheadLoop, RulesOnOneHostSendTheirOwnAgentAndCookie) {
  std::mutex count_mutex;
  std::map<std::string, int> answered;
  // Each answer sets cookie seen=<rule>-<n>, where substr(5) drops "/list" and n counts the
  // answers for that path.
  server_.set_handler([&](const ReceivedRequest& request) {
    std::lock_guard lock(count_mutex);
    int n = ++answered[request.target];
    return Reply{
        200,
        {"Set-Cookie: seen=" + request.target.substr(5) + "-" + std::to_string(n) + "; path=/"},
        list_page({n + 1, n})};
  });
  run_monitor_queue(all_rules(kAllOnce));
  run_monitor_queue(all_rules(kAllOnce));

  std::map<std::string, std::vector<std::string>> cookies, agents;
  for (const ReceivedRequest& request : server_.requests()) {
    cookies[request.target].push_back(request.header("Cookie"));
    agents[request.target].push_back(request.header("User-Agent"));
  }
  // One entry per path means every rule fetched only its own page.
  ASSERT_EQ(cookies.size(), size_t{kRules});
  for (int r = 1; r <= kRules; ++r) {
    const std::string id = std::to_string(r), path = "/list" + id;
    SCOPED_TRACE(path);
    // The first request sends only the stored sid, and the second adds the cookie from the first
    // answer. Afterwards the stored cookie holds the second answer's seen=r-2 in place of
    // seen=r-1.
    EXPECT_EQ(cookies[path],
              (std::vector<std::string>{"sid=" + id, "seen=" + id + "-1; sid=" + id}));
    EXPECT_EQ(agents[path], (std::vector<std::string>{"Agent " + id, "Agent " + id}));
    EXPECT_EQ(rule_cell(r, kRuleCookie), "seen=" + id + "-2; sid=" + id);
  }
  // Every rule ran in queue order, each run whole.
  std::string expected;
  for (int cycle = 0; cycle < 2; ++cycle)
    for (int r = 1; r <= kRules; ++r) expected += "开始提取 方案"_gbk + std::to_string(r);
  // Collects each start line up to the space after its rule number. at + 9 lies past the space
  // inside the GBK marker, so the search stops after the number; the result must list rules 1 to
  // 12 twice, in queue order.
  std::string seen;
  for (size_t at = status().find("开始提取 方案"_gbk); at != std::string::npos;
       at = status().find("开始提取 方案"_gbk, at + 1))
    seen += status().substr(at, status().find(' ', at + 9) - at);
  EXPECT_EQ(seen, expected);
}

// One repeating thread and two one-shot threads run rule 1 against the same three-article page.
// Four start lines mean the repeating thread ran at least twice beside them, yet each article is
// stored once and only one alert names them.
TEST_F(MonitorLoop, OneShotRunsBesideTheContinuousOneStoreEachArticleOnce) {
  serve(list_page({3, 2, 1}));
  platform::ThreadHandle continuous = start_monitor_thread(job(kTickedRepeat, 5));
  platform::ThreadHandle once_all = start_monitor_thread(job(kAllOnce));
  platform::ThreadHandle once_unticked = start_monitor_thread(job(kUntickedOnce));
  ASSERT_TRUE(once_all.join(kJoinMs));
  ASSERT_TRUE(once_unticked.join(kJoinMs));
  while (count_of(status(), "开始提取 方案1"_gbk) < 4) platform::delay_with_events(10);
  continuous.request_stop();
  ASSERT_TRUE(continuous.join(kJoinMs));
  EXPECT_EQ(stored_titles(), (std::vector<std::string>{"Title 1", "Title 2", "Title 3"}));
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0], "\r\nTitle 1\r\nTitle 2\r\nTitle 3");
}

TEST_F(MonitorLoop, EmptyQueueIsReportedAndRunsNothing) {
  // ScriptedPrompts records prompts instead of showing them. The empty queue must yield exactly
  // one prompt, with no title and flags 0, and no request may reach the server.
  platform::ScriptedPrompts prompts;
  MonitorJob j = job(kTickedRepeat);
  j.queue.clear();
  run_monitor_queue(j);
  ASSERT_EQ(prompts.seen().size(), 1u);
  EXPECT_EQ(prompts.seen()[0].text, "执行队列为空！"_gbk);
  EXPECT_EQ(prompts.seen()[0].title, "");
  EXPECT_EQ(prompts.seen()[0].flags, 0);
  EXPECT_TRUE(server_.requests().empty());
}

// 2147483 seconds give 2147483000 ms, which is beyond the 32-bit maximum 2147483647. A non-number
// gives 0, and larger input is capped at 2147483647 seconds before being multiplied by 1000.
TEST(MonitorInterval, SecondsBecomeMillisecondsIn64Bits) {
  EXPECT_EQ(monitor_interval_ms("10"), 10000);
  EXPECT_EQ(monitor_interval_ms("abc"), 0);
  EXPECT_EQ(monitor_interval_ms("2147483"), 2147483000);
  EXPECT_EQ(monitor_interval_ms("99999999999"), std::int64_t{2147483647} * 1000);
}

}  // namespace
