// Runs of one rule against a list page served on 127.0.0.1, stored in a fresh vorlan.sdb.
#include "engine/monitor_rule.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/alert_batch.h"
#include "engine/database.h"
#include "engine/keyword_filter.h"
#include "engine/page_steps.h"
#include "engine/rule_table.h"
#include "engine/text_helpers.h"
#include "platform/clock.h"
#include "platform/http_cookies.h"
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

// One article of the list page: id goes into the link /a/<id>, title into the link text, and other
// into the span after the link.
struct Item {
  int id;
  std::string title;
  std::string other = "o";
};

// A list page: a side bar, then the list between <ul class="list"> and </ul>.
std::string list_page(const std::vector<Item>& items, const std::string& side = "") {
  // The side bar comes before the region start <ul class="list">, so text placed in it is on the
  // page but outside the region.
  std::string page =
      "<html>\r\n<body>\t<div class=\"side\">" + side + "</div>\r\n<ul class=\"list\">\r\n";
  for (const Item& i : items)
    page += "  <li><a href=\"/a/" + std::to_string(i.id) + "\">" + i.title + "</a><span>" +
            i.other + "</span></li>\r\n";
  return page + "</ul>\r\n</body></html>";
}

// Items titled "Title <id>" in the given order, each with other "o".
std::vector<Item> items(std::initializer_list<int> ids) {
  std::vector<Item> out;
  for (int id : ids) out.push_back({id, "Title " + std::to_string(id)});
  return out;
}

class MonitorRule : public test_support::EngineTest {
 protected:
  // Inserts the rule into table `rule` and loads rule_table from it.
  void add_rule(int id, int mode, const std::string& name = "List",
                const std::string& buquan = "http://site/a/[1]") {
    // 'sid=1' and 'Agent' are the cookie and agent the requests must carry. buquan is the link
    // template: [1] takes the pattern's first capture (the id) and [2] the second (the title). The
    // last value is the list mode.
    ASSERT_TRUE(main_db.execute(
        "insert into rule values(?,1,'0',?,?,'sid=1','Agent',NULL,NULL,NULL,?,?,"
        "'<ul class=\"list\">','</ul>',2,1,3,1,NULL,?)",
        {std::int64_t{id}, name, server_.url("/list"), buquan,
         placeholders_to_regex("<li><a href=\"/a/[int]\">[var]</a><span>[var]</span></li>"),
         std::int64_t{mode}}));
    // Reloading after each insert lets rule_table see the new row.
    load_rule_table();
  }

  // Reads arttile, arturl, lasttime and lastid straight from table rule, so the tests check what
  // the run wrote back, beside rule_cell.
  std::vector<std::string> rule_columns(int id) {
    main_recordset.open("select arttile,arturl,lasttime,lastid from rule where id=?",
                        {std::int64_t{id}});
    std::vector<std::string> row = main_recordset.rows().at(0);
    main_recordset.close();
    return row;
  }
};

// One list mode over two pages: the titles each cycle inserts, and the arttile and lastid it
// leaves.
struct ModeCase {
  const char* name;
  int mode;
  std::vector<int> page1, page2;
  std::vector<std::string> stored1, stored2;  // titles added by each cycle, in insert order
  std::string marker1, marker2;               // arttile after each cycle
  std::string lastid1, lastid2;
};

class ListModes : public MonitorRule, public testing::WithParamInterface<ModeCase> {};

// Three cycles run. The second page adds 104 and 105. The third cycle, over the same page, must
// add nothing, keep the marker and send exactly one more request.
TEST_P(ListModes, TwoCyclesStoreEachNewArticleOnceAndAThirdStoresNothing) {
  const ModeCase& c = GetParam();
  add_rule(1, c.mode);
  auto page_of = [](const std::vector<int>& ids) {
    std::vector<Item> list;
    for (int id : ids) list.push_back({id, "Title " + std::to_string(id)});
    return list_page(list);
  };

  serve(page_of(c.page1));
  monitor_rule(1);
  std::vector<std::string> expected = c.stored1;
  EXPECT_EQ(stored_titles(), expected);
  EXPECT_EQ(rule_cell(1, kRuleArttile), c.marker1);
  EXPECT_EQ(rule_cell(1, kRuleLastid), c.lastid1);
  std::vector<std::string> columns = rule_columns(1);
  EXPECT_EQ(columns[0], c.marker1);
  EXPECT_EQ(columns[1], "http://site/a/" + c.marker1.substr(6));
  // The same time stamp that the progress text shows in ProgressTextOfOneRun.
  EXPECT_EQ(columns[2], "11/30 9:05");
  EXPECT_EQ(columns[3], c.lastid1);

  serve(page_of(c.page2));
  monitor_rule(1);
  expected.insert(expected.end(), c.stored2.begin(), c.stored2.end());
  EXPECT_EQ(stored_titles(), expected);
  EXPECT_EQ(rule_cell(1, kRuleArttile), c.marker2);
  EXPECT_EQ(rule_cell(1, kRuleLastid), c.lastid2);
  EXPECT_EQ(rule_columns(1)[0], c.marker2);
  EXPECT_EQ(rule_columns(1)[3], c.lastid2);

  monitor_rule(1);
  EXPECT_EQ(stored_titles(), expected);
  EXPECT_EQ(rule_cell(1, kRuleArttile), c.marker2);
  EXPECT_EQ(server_.requests().size(), 3u);
}

// Every mode inserts in reverse page order. Mode 0 and mode 5 keep the top item as marker, and
// mode 2 keeps the bottom one. Mode 5 finds 104 and 105 even though they sit at both ends of the
// second page. Only mode 8 records the highest id in lastid; the other modes leave "0".
INSTANTIATE_TEST_SUITE_P(
    Cycles, ListModes,
    testing::Values(ModeCase{"NewestFirst",
                             0,
                             {103, 102, 101},
                             {105, 104, 103, 102, 101},
                             {"Title 101", "Title 102", "Title 103"},
                             {"Title 104", "Title 105"},
                             "Title 103",
                             "Title 105",
                             "0",
                             "0"},
                    // The newest article is the bottom one, and it becomes the marker.
                    ModeCase{"NewestLast",
                             2,
                             {101, 102, 103},
                             {101, 102, 103, 104, 105},
                             {"Title 103", "Title 102", "Title 101"},
                             {"Title 105", "Title 104"},
                             "Title 103",
                             "Title 105",
                             "0",
                             "0"},
                    ModeCase{"Unordered",
                             5,
                             {102, 101, 103},
                             {104, 102, 101, 103, 105},
                             {"Title 103", "Title 101", "Title 102"},
                             {"Title 105", "Title 104"},
                             "Title 102",
                             "Title 104",
                             "0",
                             "0"},
                    ModeCase{"CompareId",
                             8,
                             {103, 102, 101},
                             {105, 104, 103, 102, 101},
                             {"Title 101", "Title 102", "Title 103"},
                             {"Title 104", "Title 105"},
                             "Title 103",
                             "Title 105",
                             "103",
                             "105"}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

// Checks the whole progress text of one run with two new articles, then the first stored row. The
// plan name and id come from the rule, the link from the template, and other from the span,
// followed by the run's time stamp and issoucang 0.
TEST_F(MonitorRule, ProgressTextOfOneRun) {
  add_rule(1, 0);
  serve(list_page(items({102, 101})));
  monitor_rule(1);
  EXPECT_EQ(status(),
            "\r\n开始提取 方案1 的新文章 ---- 11/30 9:05"
            "\r\n正在 采集源码、整理源码、取有效源码、匹配文章 取到 2 篇新文章"
            "\r\n任务1已结束----11/30 9:05"_gbk);
  main_recordset.open(
      "select planname,planid,title,url,other,addtime,issoucang from info order by id");
  ASSERT_EQ(main_recordset.row_count(), 2);
  EXPECT_EQ(main_recordset.rows()[0],
            (std::vector<std::string>{"List", "1", "Title 101", "http://site/a/101", "o",
                                      "11/30 9:05", "0"}));
  main_recordset.close();
  // Requests carry the rule's cookie and user agent; the merged cookie stays in memory only.
  EXPECT_EQ(server_.requests()[0].header("Cookie"), "sid=1");
  EXPECT_EQ(server_.requests()[0].header("User-Agent"), "Agent");
}

TEST_F(MonitorRule, EmptyBodyIsFetchedOnceMore) {
  add_rule(1, 0);
  server_.set_handler([this](const ReceivedRequest&) {
    // The handler sees the current request already counted, so only the first answer is empty. The
    // run fetches once more and stores from the second answer.
    std::string body = server_.requests().size() == 1 ? "" : list_page(items({101}));
    return Reply{200, {}, body};
  });
  monitor_rule(1);
  EXPECT_NE(status().find("\r\n正在 采集源码、重试中..、整理源码"_gbk), std::string::npos);
  EXPECT_EQ(stored_titles(), std::vector<std::string>{"Title 101"});

  clear_status();
  // With every answer empty, the second run also retries, making requests 3 and 4. It then reports
  // that the marker was not found and that the region is empty, and it writes no end line.
  server_.set_handler([](const ReceivedRequest&) { return Reply{200, {}, ""}; });
  monitor_rule(1);
  // The stored marker is not on the empty page either.
  EXPECT_EQ(
      status(),
      "\r\n开始提取 方案1 的新文章 ---- 11/30 9:05\r\n正在 采集源码、重试中..、整理源码、取有效源码"
      "源码中末发现最后文章标记！已启用URL对比模式"
      "\r\n截取源码为空，可能是 无新文章、采集区域设置、源站无法访问 等原因！"_gbk);
  EXPECT_EQ(server_.requests().size(), 4u);
}

// Line breaks and tabs vanish, and each pair of spaces becomes one. Four spaces give two, three
// give two (one pair plus the odd one), and two give one. Bytes above 0x7F stay, with the newline
// between them dropped.
TEST(TidySource, RemovesBreaksAndHalvesBlankPairs) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : {Case{"a\r\n\tb", "ab"}, Case{"a    b", "a  b"}, Case{"a   b", "a  b"},
                        Case{"a  \r\n  b", "a  b"}, Case{"a b", "a b"}, Case{"  ", " "},
                        Case{"\xC4\n\xE3", "\xC4\xE3"}})
    EXPECT_EQ(tidy_source(c.in), c.out) << c.in;
}

// Condition 0 ignores both lists. Under condition 1, an exclude match refuses whatever the case
// ("AD" against "an ad here") and wins over an include match. An empty include list stores without
// alert_now, an include match stores with alert_now, and no include match refuses.
TEST(StoreTest, KeywordConditions) {
  struct Case {
    int condition;
    std::vector<std::string> include, exclude;
    std::string title;
    bool store, alert;
  };
  for (const Case& c : std::vector<Case>{
           {0, {"x"}, {"y"}, "y only", true, false},
           {1, {}, {}, "anything", true, false},
           {1, {}, {"AD"}, "an ad here", false, false},
           {1, {"news"}, {"ad"}, "NEWS with Ad", false, false},
           {1, {"news", "sport"}, {}, "Big SPORT day", true, true},
           {1, {"news"}, {}, "weather", false, false},
       }) {
    StoreDecision d = store_test(c.title, {c.condition, c.include, c.exclude});
    EXPECT_EQ(d.store, c.store) << c.title;
    EXPECT_EQ(d.alert_now, c.alert) << c.title;
  }
}

TEST_F(MonitorRule, KeywordFiltersDecideWhatIsStoredAndAlerted) {
  // With include "sport" and exclude "ad", "Sport AD" is refused by the exclude list and "Weather"
  // by the include list. Only "Sport news" is stored, and its include match sets alert_now.
  set_keyword_settings({1, {"sport"}, {"ad"}});
  add_rule(1, 0);
  serve(list_page({{3, "Sport news"}, {2, "Sport AD"}, {1, "Weather"}}));
  monitor_rule(1);
  EXPECT_EQ(stored_titles(), std::vector<std::string>{"Sport news"});
  AlertBatch batch = take_alert_batch();
  EXPECT_TRUE(batch.new_since_alert);
  EXPECT_TRUE(batch.alert_now);
  EXPECT_EQ(batch.alert_titles, "\r\nSport news");

  // Refused articles leave the marker alone, so they are tested again next time.
  set_keyword_settings({1, {"nothing"}, {}});
  // After info and the marker are reset, rule_table is rebuilt from the file, so the run starts
  // again without a marker.
  clear_rule_table();
  main_db.execute("delete from info; update rule set arttile=NULL");
  load_rule_table();
  monitor_rule(1);
  EXPECT_TRUE(stored_titles().empty());
  // When nothing is stored, arttile stays empty and new_since_alert stays false.
  EXPECT_EQ(rule_cell(1, kRuleArttile), "");
  EXPECT_FALSE(take_alert_batch().new_since_alert);
}

TEST_F(MonitorRule, HostileTextsAreStoredExactlyAndOnlyOnce) {
  // A quote and an angle bracket go into the rule name, title and link template, and SQL text into
  // the span. Two runs store one row. info gets the title with ' turned into a space and < into
  // &lt;, in the link as well, while the name and other stay exact.
  add_rule(1, 5, "Bob's", "http://site/a/[1]?t=[2]");
  serve(list_page({{7, "It's <b>", "x'); DROP TABLE rule;--"}}));
  monitor_rule(1);
  monitor_rule(1);
  main_recordset.open("select planname,title,url,other from info");
  ASSERT_EQ(main_recordset.row_count(), 1);
  EXPECT_EQ(main_recordset.rows()[0],
            (std::vector<std::string>{"Bob's", "It s &lt;b>", "http://site/a/7?t=It s &lt;b>",
                                      "x'); DROP TABLE rule;--"}));
  main_recordset.close();
  // The marker, the alert titles and the mail text keep the raw title and link. The popup item
  // uses the altered ones.
  EXPECT_EQ(rule_columns(1)[0], "It's <b>");
  EXPECT_EQ(rule_cell(1, kRuleArttile), "It's <b>");
  AlertBatch batch = take_alert_batch();
  EXPECT_EQ(batch.alert_titles, "\r\nIt's <b>");
  EXPECT_EQ(batch.alert_mail_text, "\r\nIt's <b>："_gbk + "http://site/a/7?t=It's <b>");
  EXPECT_EQ(batch.alert_popup_items,
            "<li><a target='_blank' href='http://site/a/7?t=It s &lt;b>'>It s &lt;b></a></li>");
}

TEST_F(MonitorRule, SameLinkTwiceOnAPageIsStoredOnce) {
  // With no placeholder in the template, every article gets the same link. Mode 5 then stores only
  // the article inserted first, the bottom one, Title 1.
  add_rule(1, 5, "List", "http://site/same");
  serve(list_page(items({2, 1})));
  monitor_rule(1);
  EXPECT_EQ(stored_titles(), std::vector<std::string>{"Title 1"});
}

// The first run sets marker "Title 103". On the second page that title appears only in the side
// bar, so the run reports the marker missing from the region. It still stores 104 and 105 and does
// not store the earlier three again.
TEST_F(MonitorRule, MarkerOutsideTheRegionSwitchesToLinks) {
  add_rule(1, 0);
  serve(list_page(items({103, 102, 101})));
  monitor_rule(1);
  ASSERT_EQ(rule_cell(1, kRuleArttile), "Title 103");
  // The marker now shows only in the side bar, before the region.
  clear_status();
  serve(list_page(items({105, 104}), "Title 103"));
  monitor_rule(1);
  EXPECT_NE(status().find("、取有效源码源码中末发现最后文章标记！已启用URL对比模式、匹配文章"_gbk),
            std::string::npos);
  EXPECT_EQ(stored_titles(), (std::vector<std::string>{"Title 101", "Title 102", "Title 103",
                                                       "Title 104", "Title 105"}));
}

TEST_F(MonitorRule, RegionOffDecidesByLinkOverTheWholePage) {
  add_rule(1, 0);
  // The string 'NULL' as region start turns the region off, so the pattern runs over the whole
  // page. The second run, over the same page, stores nothing more.
  main_db.execute("update rule set \"before\"='NULL'");
  load_rule_table();
  serve(list_page(items({102, 101})));
  monitor_rule(1);
  monitor_rule(1);
  EXPECT_EQ(stored_titles(), (std::vector<std::string>{"Title 101", "Title 102"}));
}

TEST_F(MonitorRule, FailedStoreWritesNothingBackAndKeepsArticlesNew) {
  add_rule(1, 0);
  // The trigger refuses Title 102 only. Title 101 was inserted before it in the same run and is
  // rolled back with it. The failure text carries the trigger's message, the marker stays empty in
  // both views, and the batch gets nothing.
  ASSERT_TRUE(
      main_db.execute("CREATE TRIGGER refuse BEFORE INSERT ON info WHEN NEW.title='Title 102' "
                      "BEGIN SELECT RAISE(ABORT,'refused'); END"));
  serve(list_page(items({102, 101})));
  monitor_rule(1);
  EXPECT_TRUE(stored_titles().empty());  // Title 101 went in first and was rolled back
  EXPECT_NE(status().find("\r\n新文章入库失败：refused"_gbk), std::string::npos);
  EXPECT_EQ(rule_cell(1, kRuleArttile), "");
  EXPECT_EQ(rule_columns(1)[0], "");
  EXPECT_FALSE(take_alert_batch().new_since_alert);

  ASSERT_TRUE(main_db.execute("DROP TRIGGER refuse"));
  // With the trigger gone, both articles are still new, so one run stores them and the batch names
  // both.
  monitor_rule(1);
  EXPECT_EQ(stored_titles(), (std::vector<std::string>{"Title 101", "Title 102"}));
  EXPECT_EQ(take_alert_batch().alert_titles, "\r\nTitle 101\r\nTitle 102");
}

TEST_F(MonitorRule, BadPatternEndsWithNoMatches) {
  add_rule(1, 0);
  // The unbalanced group makes the pattern invalid. The run still ends normally, reporting 0
  // articles.
  main_db.execute("update rule set regular='(<li'");
  load_rule_table();
  serve(list_page(items({101})));
  monitor_rule(1);
  EXPECT_NE(status().find(" 取到 0 篇新文章\r\n任务1已结束----11/30 9:05"_gbk), std::string::npos);
  EXPECT_TRUE(stored_titles().empty());
}

TEST_F(MonitorRule, UnknownRuleEndsWithAnEmptyRegion) {
  // Rule 42 is not in the table, and the run reports an empty region.
  monitor_rule(42);
  EXPECT_NE(status().find("截取源码为空"_gbk), std::string::npos);
}

TEST_F(MonitorRule, ConcurrentRunsAndAlertTakesShareTheBatchSafely) {
  // Rules 1 (mode 0) and 2 (mode 8) read the same three articles, so six rows are stored. Thread c
  // takes the batch every 5 ms while both run, and a last take after c stops collects the rest.
  // Each title "\r\nTitle 10x" has 11 characters, so the takes must total 66.
  add_rule(1, 0);
  add_rule(2, 8);
  serve(list_page(items({103, 102, 101})));
  std::string taken;
  std::mutex taken_mutex;
  auto a = platform::start_thread([](int id) { monitor_rule(id); }, 1);
  auto b = platform::start_thread([](int id) { monitor_rule(id); }, 2);
  auto c = platform::start_thread(
      [&](int) {
        // delay_with_events returns false once c is asked to stop, which ends the loop before the
        // join.
        while (platform::delay_with_events(5)) {
          AlertBatch batch = take_alert_batch();
          std::lock_guard lock(taken_mutex);
          taken += batch.alert_titles;
        }
      },
      0);
  ASSERT_TRUE(a.join(30000));
  ASSERT_TRUE(b.join(30000));
  c.request_stop();
  ASSERT_TRUE(c.join(30000));
  taken += take_alert_batch().alert_titles;
  EXPECT_EQ(stored_titles().size(), 6u);
  EXPECT_EQ(taken.size(), 6 * std::string("\r\nTitle 101").size());
  EXPECT_EQ(rule_cell(1, kRuleArttile), "Title 103");
  // Mode 8 records the highest id on the page, 103.
  EXPECT_EQ(rule_cell(2, kRuleLastid), "103");
}

TEST_F(MonitorRule, StopRequestEndsARunWithoutStoring) {
  add_rule(1, 0);
  server_.set_handler([](const ReceivedRequest&) { return Reply::stalled(); });
  auto worker = platform::start_thread([](int id) { monitor_rule(id); }, 1);
  while (server_.requests().empty()) platform::delay_with_events(10);
  worker.request_stop();
  ASSERT_TRUE(worker.join(10000));  // well inside the 5-second phase limit twice over
  // A stopped run never writes its end line.
  EXPECT_EQ(status().find("任务1已结束"_gbk), std::string::npos);
  EXPECT_TRUE(stored_titles().empty());
}

TEST_F(MonitorRule, CookieSetOnARedirectOpensTheListAndIsKept) {
  // /gate answers 302 and sets gate=ok, and /list shows the list only when that cookie comes back.
  // So the two stored titles prove the redirect carried the cookie, and the rule keeps the merged
  // "gate=ok; sid=1".
  add_rule(1, 0);
  set_rule_cell(1, kRuleUrl, server_.url("/gate"));
  server_.set_handler([](const ReceivedRequest& r) {
    if (r.target == "/gate")
      return Reply{302, {"Location: /list", "Set-Cookie: gate=ok; path=/"}, ""};
    // The list only for a visitor who came through the gate.
    if (r.header("Cookie").find("gate=ok") == std::string::npos) return Reply{200, {}, "<p>no</p>"};
    return Reply{200, {}, list_page(items({2, 1}))};
  });
  monitor_rule(1);
  EXPECT_EQ(stored_titles(), (std::vector<std::string>{"Title 1", "Title 2"}));
  EXPECT_EQ(rule_cell(1, kRuleCookie), "gate=ok; sid=1");
}

// The site sends its visitor through a sign-on host and back: each host gets only its own
// cookies, and the rule keeps only the site's, run after run.
TEST_F(MonitorRule, SignOnHostKeepsItsCookieToItself) {
  add_rule(1, 0);  // its cookie: sid=1
  set_rule_cell(1, kRuleUrl, server_.url("/r"));
  const std::string list = server_.url("/list");
  // The sign-on server answers /sso with a cookie and a redirect to /back on itself, and answers
  // /back with a redirect to the list on server_.
  HttpServer sso([list](const ReceivedRequest& r) {
    if (r.target == "/sso")
      return Reply{302, {"Location: /back", "Set-Cookie: SSO=QSECRET; path=/"}, ""};
    return Reply{302, {"Location: " + list}, ""};
  });
  // url_as gives the sign-on server the host name localhost, so its cookies belong to a different
  // host than server_'s.
  const std::string sign_on = sso.url_as("localhost", "/sso");
  server_.set_handler([sign_on](const ReceivedRequest& r) {
    if (r.target == "/r") return Reply{302, {"Location: " + sign_on}, ""};
    return Reply{200, {"Set-Cookie: seen=1; path=/"}, list_page(items({1}))};
  });
  auto cookies_at = [](const HttpServer& server) {
    std::vector<std::string> sent;
    for (const ReceivedRequest& r : server.requests()) sent.push_back(r.target + " " + r.cookies());
    return sent;
  };
  // In the second run server_ also gets seen=1 from the first list answer. The sign-on host again
  // gets nothing at /sso, so its cookie did not outlive the run.
  for (int run = 0; run < 2; ++run) monitor_rule(1);
  EXPECT_EQ(cookies_at(server_),
            (std::vector<std::string>{"/r sid=1", "/list sid=1", "/r seen=1; sid=1",
                                      "/list seen=1; sid=1"}));
  EXPECT_EQ(cookies_at(sso),
            (std::vector<std::string>{"/sso ", "/back SSO=QSECRET", "/sso ", "/back SSO=QSECRET"}));
  EXPECT_EQ(rule_cell(1, kRuleCookie), "seen=1; sid=1");
}

TEST_F(MonitorRule, CookieFloodStaysBoundedRunAfterRun) {
  add_rule(1, 0);
  int run = 0;
  // run is captured by reference, so every answer names its 5000 cookies after the run in
  // progress.
  server_.set_handler([&run](const ReceivedRequest&) {
    Reply reply{200, {}, list_page(items({1}))};
    for (int i = 0; i < 5000; ++i)
      reply.header_lines.push_back("Set-Cookie: r" + std::to_string(run) + "c" + std::to_string(i) +
                                   "=v; path=/");
    return reply;
  });
  for (run = 0; run < 3; ++run) {
    monitor_rule(1);
    // The stored cookie is split on "; " to count the entries the jar kept.
    const std::vector<std::string> kept = platform::split_text(rule_cell(1, kRuleCookie), "; ");
    // This run's cookies, nothing older: the jar takes the first 50 that one response sets.
    ASSERT_EQ(kept.size(), platform::kMaxCookies);
    EXPECT_EQ(kept.front(), "r" + std::to_string(run) + "c0=v");
    EXPECT_EQ(kept.back(), "r" + std::to_string(run) + "c49=v");
  }
  // What the site gets back is bounded too.
  EXPECT_LT(server_.requests().back().header("Cookie").size(), 50u * 4096u);
}

}  // namespace
