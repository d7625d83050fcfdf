/*
 * Tests HtmlViewer navigation. set_address first asks before_navigate, then shows about: text,
 * local files and in-process local sites at once, and fetches http pages on worker threads whose
 * results arrive through the event loop. The fixture counts finished navigations through
 * download_complete, and wait_for processes events until a count is reached. Cases cover refusing
 * and replacing a navigation, keeping a late fetch from overwriting a newer page, the failure
 * page's reasons, GBK text and clicked links.
 */
#include "platform/ui/html_viewer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <future>
#include <string>
#include <utility>

#include "platform/text.h"
#include "platform/threads.h"
#include "tests/support/failing_files.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"

using platform::ui::HtmlViewer;

namespace {

// Waits (processing events) until the predicate holds; false when it never did.
template <class Pred>
bool wait_for(Pred pred) {
  // Up to 1000 passes of 10 ms, about ten seconds; the last check after the loop means a condition
  // met on the final pass still counts.
  for (int i = 0; i < 1000 && !pred(); ++i) platform::delay_with_events(10);
  return pred();
}

std::string shown(const HtmlViewer& view) {
  return platform::from_qstring(view.toPlainText());
}

class HtmlViewerTest : public testing::Test {
 protected:
  HtmlViewerTest() {
    // Tests compare this count exactly, which catches duplicate as well as missing completions.
    view_.download_complete = [this] { ++completed_; };
  }
  // Waits up to five seconds for fetch workers, so none is still running when the viewer they
  // report to is destroyed.
  ~HtmlViewerTest() override { platform::stop_all_threads(5000); }

  HtmlViewer view_;
  int completed_ = 0;
};

TEST_F(HtmlViewerTest, LoopbackPageIsFetchedAndShownAfterBeforeNavigateSawTheTarget) {
  test_support::HttpServer server([](const test_support::ReceivedRequest&) {
    test_support::Reply reply;
    reply.header_lines = {"Content-Type: text/html; charset=gbk"};
    reply.body = "<html><body><p>"_gbk + "新文章列表"_gbk + "</p></body></html>";
    return reply;
  });
  std::vector<std::string> seen;
  // While the hook runs, address() already gives the target being asked about.
  view_.before_navigate = [&] {
    seen.push_back(view_.address());
    return true;
  };
  const std::string url = server.url("/news?id=1");
  view_.set_address(url);
  // The hook runs inside set_address before any fetch, so the target is seen at once; loading()
  // then stays true until the worker's result arrives.
  ASSERT_EQ(seen, std::vector<std::string>{url});
  EXPECT_TRUE(view_.loading());
  ASSERT_TRUE(wait_for([&] { return completed_ == 1; }));
  EXPECT_FALSE(view_.loading());
  EXPECT_EQ(view_.address(), url);
  EXPECT_EQ(shown(view_), "新文章列表"_gbk);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target, "/news?id=1");
}

TEST_F(HtmlViewerTest, CancelledNavigationKeepsTheAddressAndThePage) {
  view_.set_address("about:<p>first</p>");
  // Refusing keeps the first page and address, and the refused navigation adds no completion, so
  // the count stays at the first page's one.
  view_.before_navigate = [] { return false; };
  view_.set_address("about:<p>second</p>");
  EXPECT_EQ(view_.address(), "about:<p>first</p>");
  EXPECT_EQ(shown(view_), "first");
  EXPECT_EQ(completed_, 1);
}

TEST_F(HtmlViewerTest, NavigationStartedByBeforeNavigateReplacesTheOneAskedAbout) {
  view_.before_navigate = [this] {
    // A set_address inside the hook starts a nested navigation that replaces the outer one; the
    // address check stops the nested call from recursing, and only one completion is counted.
    if (view_.address() == "about:<p>command</p>") view_.set_address("about:<p>instead</p>");
    return true;
  };
  view_.set_address("about:<p>command</p>");
  EXPECT_EQ(view_.address(), "about:<p>instead</p>");
  EXPECT_EQ(shown(view_), "instead");
  EXPECT_EQ(completed_, 1);
}

TEST_F(HtmlViewerTest, LateResultDoesNotOverwriteANewerPage) {
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  // The handler holds its reply until the gate opens, so the newer page is shown while the old
  // fetch is still pending.
  test_support::HttpServer server([open](const test_support::ReceivedRequest&) {
    open.wait();
    test_support::Reply reply;
    reply.body = "<p>old page</p>";
    return reply;
  });
  view_.set_address(server.url("/slow"));
  // Waiting for the request proves the slow fetch is in flight before the next navigation.
  ASSERT_TRUE(wait_for([&] { return server.requests().size() == 1; }));
  view_.set_address("about:<p>newer page</p>");
  EXPECT_EQ(completed_, 1);
  gate.set_value();
  // Once every worker has ended, its queued result is delivered by the next event pass.
  ASSERT_TRUE(platform::stop_all_threads(5000));
  QCoreApplication::processEvents();
  // The old result arrives after the newer page and must be discarded, with no second completion.
  EXPECT_EQ(shown(view_), "newer page");
  EXPECT_EQ(view_.address(), "about:<p>newer page</p>");
  EXPECT_EQ(completed_, 1);
}

TEST_F(HtmlViewerTest, UnreachablePageShowsAFailurePage) {
  // A port nothing listens on, so the connection is refused.
  const std::string url = "http://127.0.0.1:" + std::to_string(test_support::closed_port()) + "/";
  view_.set_address(url);
  ASSERT_TRUE(wait_for([&] { return completed_ == 1; }));
  EXPECT_NE(shown(view_).find("无法显示此网页"_gbk), std::string::npos);
}

TEST_F(HtmlViewerTest, FailurePageSaysWhyInTheStatusBoxWords) {
  test_support::HttpServer untrusted(
      [](const test_support::ReceivedRequest&) {
        return test_support::Reply{200, {}, "<p>x</p>"};
      },
      true);
  // The second case expects a certificate check failure from the server made with the true flag;
  // the failure page is GBK and is converted to UTF-8 to match these literals.
  const std::pair<std::string, const char*> cases[] = {
      {"http://127.0.0.1:" + std::to_string(test_support::closed_port()) + "/",
       "请求失败：连接被拒绝 (127.0.0.1)"},
      {untrusted.url(), "请求失败：证书校验失败 (127.0.0.1)"},
  };
  for (const auto& [url, reason] : cases) {
    // Counting from the current value lets each case wait for its own completion.
    const int completed = completed_;
    view_.set_address(url);
    ASSERT_TRUE(wait_for([&] { return completed_ == completed + 1; }));
    const std::string page = platform::gbk_to_utf8(shown(view_));
    EXPECT_NE(page.find(reason), std::string::npos) << page;
  }
}

TEST_F(HtmlViewerTest, LocalSiteAnswersItsHostInProcess) {
  std::string asked_path, asked_query;
  // The host is matched regardless of case, as the mixed-case address shows, and the handler
  // receives the path and the query split at the question mark.
  platform::ui::set_local_site("stand-in.invalid",
                               [&](const std::string& path, const std::string& query) {
                                 asked_path = path;
                                 asked_query = query;
                                 return std::optional<std::string>("<p>"_gbk + "首页"_gbk + "</p>");
                               });
  view_.set_address("http://Stand-In.invalid/zt/softnews.php?w=735&h=410");
  // Answered at once, without a worker.
  EXPECT_EQ(completed_, 1);
  EXPECT_EQ(shown(view_), "首页"_gbk);
  EXPECT_EQ(asked_path, "/zt/softnews.php");
  EXPECT_EQ(asked_query, "w=735&h=410");
  // An empty handler removes the site, so it answers no later test.
  platform::ui::set_local_site("stand-in.invalid", {});
}

TEST_F(HtmlViewerTest, LocalFileAndAboutTextsAreShownInGbk) {
  test_support::TempDir dir;
  test_support::write_file(dir.file("page.html"), "<p>"_gbk + "本地页面"_gbk + "</p>");
  view_.set_address(dir.file("page.html"));
  EXPECT_EQ(shown(view_), "本地页面"_gbk);
  view_.set_address("file://" + dir.file("page.html"));
  EXPECT_EQ(shown(view_), "本地页面"_gbk);
  view_.set_address("about:加载中..."_gbk);
  EXPECT_EQ(shown(view_), "加载中..."_gbk);
  EXPECT_EQ(completed_, 3);
}

// A local page that cannot be read whole is not shown cut: the failure page names the reason.
TEST_F(HtmlViewerTest, ALocalFileThatCannotBeReadShowsWhy) {
  using test_support::ReadFailure;
  // Each failure kind breaks the read in its own way; the page must name the reason reason_of
  // gives for that error instead of showing part of the file.
  for (ReadFailure failure : test_support::kReadFailures) {
    SCOPED_TRACE(test_support::name_of(failure));
    test_support::TempDir dir;
    test_support::FailingRead failing(failure, dir.file("news.html"));
    failing.during([&] { view_.set_address(dir.file("news.html")); });
    const std::string reason = test_support::reason_of(test_support::error_of(failure));
    EXPECT_NE(shown(view_).find("无法显示此网页"_gbk), std::string::npos) << shown(view_);
    EXPECT_NE(shown(view_).find(reason), std::string::npos) << shown(view_);
  }
}

TEST_F(HtmlViewerTest, ClickedLinkIsTheStatusTextAndTheNewAddress) {
  test_support::TempDir dir;
  test_support::write_file(dir.file("a.html"), "<a href=\"b.html?vorlan_act=close&\">b</a>");
  test_support::write_file(dir.file("b.html"), "<p>page b</p>");
  view_.set_address(dir.file("a.html"));
  std::string status_during_navigation;
  view_.before_navigate = [&] {
    status_during_navigation = view_.status_text();
    return true;
  };
  // A relative link resolves against the current file's folder and keeps its query; status_text
  // already holds the resolved target while before_navigate runs.
  emit view_.anchorClicked(QUrl("b.html?vorlan_act=close&"));
  const std::string target = "file://" + dir.file("b.html") + "?vorlan_act=close&";
  EXPECT_EQ(status_during_navigation, target);
  EXPECT_EQ(view_.address(), target);
  EXPECT_EQ(shown(view_), "page b");
}

}  // namespace
