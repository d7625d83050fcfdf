// The immediate fetch of one rule against a list page served on 127.0.0.1.
#include "engine/fetch_now.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/database.h"
#include "engine/rule_table.h"
#include "engine/text_helpers.h"
#include "platform/clock.h"
#include "platform/status_sink.h"
#include "platform/text.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vorlan_db.h"

using test_support::HttpServer;
using test_support::ReceivedRequest;
using test_support::Reply;

namespace {

// A side bar with one article, then the list between <ul class="list"> and </ul>.
std::string list_page(int first, int count) {
  std::string page =
      "<html>\r\n<div class=\"side\"><li><a href=\"/a/1\">Side</a><span>s</span></li></div>"
      "\r\n<ul class=\"list\">\r\n";
  for (int id = first; id < first + count; ++id)
    page += "\t<li><a href=\"/a/" + std::to_string(id) + "\">Title " + std::to_string(id) +
            "</a><span>o" + std::to_string(id) + "</span></li>\r\n";
  return page + "</ul>\r\n</html>";
}

std::vector<std::string> titles(const std::vector<FetchedArticle>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.title);
  return out;
}

class FetchNow : public test_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    page_headers_.push_back("Set-Cookie: token=7; Path=/");
  }

  // A rule of list mode `mode` over the list page, loaded into rule_table from table `rule`.
  void add_rule(int mode, const std::string& before = "<ul class=\"list\">",
                const std::string& after = "</ul>") {
    ASSERT_TRUE(main_db.execute(
        "insert into rule values(1,1,'0',?,?,'sid=1','Agent',NULL,NULL,NULL,'http://site/a/[1]',"
        "?,?,?,2,1,3,1,NULL,?)",
        {"列表"_gbk, server_.url("/list"),
         placeholders_to_regex("<li><a href=\"/a/[int]\">[var]</a><span>[var]</span></li>"), before,
         after, std::int64_t{mode}}));
    load_rule_table();
  }

};

TEST_F(FetchNow, EveryMatchInPageOrderWithOneTimeText) {
  add_rule(0);
  serve(list_page(101, 12));
  std::vector<FetchedArticle> rows = fetch_rule_now_worker(1);
  ASSERT_EQ(rows.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    const std::string id = std::to_string(101 + i);
    EXPECT_EQ(rows[i].site, "列表"_gbk);
    EXPECT_EQ(rows[i].title, "Title " + id);
    EXPECT_EQ(rows[i].link, "http://site/a/" + id);
    EXPECT_EQ(rows[i].added, "11/30 9:05");
    EXPECT_EQ(rows[i].spare, "o" + id);
  }
  EXPECT_EQ(status(), "\r\n正在 采集源码、整理源码、取有效源码、匹配文章 取到 12 篇新文章"_gbk);
  // Nothing is stored and the rule's marker stays as it was.
  EXPECT_EQ(main_db.query_int("select count(*) from info").value_or(-1), 0);
  EXPECT_EQ(rule_cell(1, kRuleArttile), "");
}

TEST_F(FetchNow, RegionByTheStoredMarkersInEveryListMode) {
  struct Case {
    int mode;
    std::string before, after;
    std::vector<std::string> titles;
  } cases[] = {
      // "NULL" switches the region off: the side bar's article is listed too.
      {0, "NULL", "</ul>", {"Side", "Title 5", "Title 6"}},
      {0, "<ul class=\"list\">", "NULL", {"Side", "Title 5", "Title 6"}},
      // Unlike a monitoring run, an unordered rule is cut to its region.
      {5, "<ul class=\"list\">", "</ul>", {"Title 5", "Title 6"}},
      {8, "<ul class=\"list\">", "</ul>", {"Title 5", "Title 6"}},
  };
  serve(list_page(5, 2));
  for (const Case& c : cases) {
    clear_rule_table();
    ASSERT_TRUE(main_db.execute("delete from rule"));
    add_rule(c.mode, c.before, c.after);
    EXPECT_EQ(titles(fetch_rule_now_worker(1)), c.titles) << c.mode << c.before << c.after;
  }
}

TEST_F(FetchNow, EarlyEndsSayWhereTheyStopped) {
  add_rule(0);
  serve("<html>no list here</html>");
  EXPECT_TRUE(fetch_rule_now_worker(1).empty());
  EXPECT_EQ(status(),
            "\r\n正在 采集源码、整理源码、取有效源码"
            "\r\n截取源码为空，可能是 无新文章、采集区域设置、源站无法访问 等原因！"_gbk);
  // One request only: an empty page is not fetched again.
  EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(FetchNow, MergedCookieReachesTheRuleInMemoryOnly) {
  add_rule(0);
  serve(list_page(1, 1));
  fetch_rule_now_worker(1);
  EXPECT_EQ(server_.requests().at(0).header("Cookie"), "sid=1");
  EXPECT_EQ(server_.requests().at(0).header("User-Agent"), "Agent");
  EXPECT_EQ(rule_cell(1, kRuleCookie), "token=7; sid=1");
  main_recordset.open("select cookie from rule where id=1");
  EXPECT_EQ(main_recordset.rows().at(0).at(0), "sid=1");
  main_recordset.close();
}

TEST_F(FetchNow, AttemptHandsOverRowsOnlyOnceItsWorkerHasFinished) {
  add_rule(0);
  serve(list_page(1, 3));
  FetchNowAttempt done(1);
  while (!done.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(titles(done.rows()), (std::vector<std::string>{"Title 1", "Title 2", "Title 3"}));

  // A worker still waiting for its page has nothing to hand over; given up on, it is asked to
  // stop and ends without waiting for the page.
  server_.set_handler([](const ReceivedRequest&) { return Reply::stalled(); });
  const std::string before = status();
  {
    FetchNowAttempt stalled(1);
    while (server_.requests().size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(stalled.finished());
    EXPECT_TRUE(stalled.rows().empty());
  }
  EXPECT_TRUE(platform::stop_all_threads(10000));
  // A worker given up on says nothing more.
  EXPECT_EQ(status(), before + "\r\n正在 采集源码"_gbk);
}

}  // namespace
