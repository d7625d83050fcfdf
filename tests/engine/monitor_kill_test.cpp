// A monitoring process killed at any moment of its cycles keeps every article it committed,
// and its rules' markers agree with their articles: after a restart each article of the site
// is stored exactly once.
//
// The monitoring process is this test program again, started with the database and queue in
// its environment and killed with SIGKILL.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>
#include "engine/database.h"
#include "engine/monitor_loop.h"
#include "engine/rule_table.h"

#include "platform/sqlite.h"
#include "platform/threads.h"
#include "tests/support/child_test.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vorlan_db.h"

using test_support::ReceivedRequest;
using test_support::Reply;

namespace {

constexpr int kRules = 12;
// Articles on a rule's first page; each request brings two new ones at the top, and no article
// ever leaves the page, so every article can be stored however many pages were lost.
constexpr int kFirst = 10;
constexpr const char* kDbVariable = "MONITOR_KILL_DB";
constexpr const char* kModeVariable = "MONITOR_KILL_MODE";

std::string title(int rule, int id) {
  return "T " + std::to_string(rule) + "-" + std::to_string(id);
}

// The child: runs the rules of the database until killed ("repeat") or once ("once").
TEST(MonitorKill, Child) {
  const char* db = std::getenv(kDbVariable);
  if (!db) GTEST_SKIP() << "runs only as the process that is killed";
  ASSERT_TRUE(open_main_db(db));
  load_rule_table();
  MonitorJob job;
  job.queue_mode = std::string(std::getenv(kModeVariable)) == "once" ? kAllOnce : kTickedRepeat;
  for (int r = 1; r <= kRules; ++r) job.queue.push_back(r);
  run_monitor_queue(job);
  main_db.close();
}

class MonitorKillParent : public testing::Test {
 protected:
  void SetUp() override {
    path_ = test_support::make_vorlan_db(dir_);
    platform::SqliteDB db;
    ASSERT_TRUE(db.open(path_));
    for (int r = 1; r <= kRules; ++r)
      ASSERT_TRUE(db.execute(
          "insert into rule values(?,1,'1','List',?,'','Agent',NULL,NULL,NULL,"
          "'http://site/a/[1]','<li><a href=\"/a/\\d+/(\\d+)\">(.*?)</a></li>','<ul>','</ul>',"
          "2,1,0,1,NULL,0)",
          {std::int64_t{r}, site_.url("/list/" + std::to_string(r))}));
    // The mode vorlan leaves its file in after its first start: the child then never has to
    // switch it while this process is reading.
    ASSERT_TRUE(db.execute("PRAGMA journal_mode=WAL"));
  }

  pid_t spawn(const char* mode) {
    const pid_t pid = test_support::start_child_test(
        "MonitorKill.Child",
        {std::string(kDbVariable) + "=" + path_, std::string(kModeVariable) + "=" + mode});
    EXPECT_GT(pid, 0);
    return pid;
  }

  // Committed articles per rule, read through a connection of this process. A killed child
  // leaves its log to be recovered, and while a writer checkpoints a reader can be told "busy"
  // without its busy handler being asked; such a read is simply tried again.
  std::map<int, std::vector<std::string>> stored() {
    for (auto start = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - start < std::chrono::seconds(30);) {
      std::map<int, std::vector<std::string>> titles;
      sqlite3* db = nullptr;
      EXPECT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
      sqlite3_busy_timeout(db, 30000);
      sqlite3_stmt* rows = nullptr;
      int rc =
          sqlite3_prepare_v2(db, "select planid,title from info order by id", -1, &rows, nullptr);
      if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(rows)) == SQLITE_ROW)
          titles[sqlite3_column_int(rows, 0)].push_back(
              reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)));
      }
      const std::string error = sqlite3_errmsg(db);
      sqlite3_finalize(rows);
      sqlite3_close(db);
      if (rc == SQLITE_DONE) return titles;
      if ((rc & 0xff) != SQLITE_BUSY) {
        ADD_FAILURE() << error;
        return titles;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the file stayed busy";
    return {};
  }

  test_support::TempDir dir_;
  std::string path_;
  std::mutex mutex_;
  std::map<std::string, int> asked_;
  test_support::HttpServer site_{[this](const ReceivedRequest& request) {
    int k;
    {
      std::lock_guard lock(mutex_);
      k = asked_[request.target]++;
    }
    const std::string rule = request.target.substr(6);
    std::string page = "<html><ul>";
    for (int id = 2 * k + kFirst - 1; id >= 0; --id)
      page += "<li><a href=\"/a/" + rule + "/" + std::to_string(id) + "\">" +
              title(std::stoi(rule), id) + "</a></li>";
    return Reply{200, {}, page + "</ul></html>"};
  }};
};

TEST_F(MonitorKillParent, KilledMidCycleLosesNothingCommittedAndStoresNothingTwice) {
  for (int kill_at : {40, 90, 150}) {  // articles committed before the kill
    SCOPED_TRACE(kill_at);
    pid_t child = spawn("repeat");
    std::map<int, std::vector<std::string>> before;
    for (auto start = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - start < std::chrono::seconds(60);) {
      before = stored();
      size_t n = 0;
      for (const auto& [rule, titles] : before) n += titles.size();
      if (n >= static_cast<size_t>(kill_at)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(kill(child, SIGKILL), 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    // What was committed before the kill is all still there, in its order.
    std::map<int, std::vector<std::string>> after = stored();
    for (const auto& [rule, titles] : before) {
      ASSERT_GE(after[rule].size(), titles.size()) << rule;
      EXPECT_TRUE(std::equal(titles.begin(), titles.end(), after[rule].begin())) << rule;
    }
  }
  pid_t child = spawn("once");
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  platform::SqliteDB db;
  ASSERT_TRUE(db.open(path_));
  platform::SqliteDataset check(db);
  ASSERT_TRUE(check.open("PRAGMA integrity_check"));
  EXPECT_EQ(check.rows().at(0).at(0), "ok");
  check.close();
  const auto titles = stored();
  ASSERT_TRUE(check.open("select id,arttile from rule order by id"));
  const auto markers = check.rows();
  ASSERT_EQ(markers.size(), size_t{kRules});
  for (int r = 1; r <= kRules; ++r) {
    SCOPED_TRACE(r);
    // Oldest first, every article from the first page on, each once, and the marker at the top.
    std::vector<std::string> expected;
    const std::vector<std::string>& got = titles.at(r);
    const int top = static_cast<int>(got.size()) - 1;
    for (int id = 0; id <= top; ++id) expected.push_back(title(r, id));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(markers[r - 1][1], title(r, top));
  }
}

}  // namespace
