// A double-click on a rule fetches its list page, served on 127.0.0.1, into the article list.
#include "monitor/fetch_now.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <mutex>

#include "engine/rule_table.h"
#include "monitor/article_list.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/ui/widgets.h"
#include "tests/monitor/monitor_fixture.h"
#include "tests/support/http_server.h"

using test_support::HttpServer;
using test_support::ReceivedRequest;
using test_support::Reply;

namespace {

// Builds a page with one side-bar item before <ul> and count items inside it; the rule's before
// and after markers cut the page to the <ul> region, so only ids 1 to count should be listed.
std::string list_page(int count) {
  std::string page = "<div><li><a href=\"/a/0\">Side</a><span>s</span></li></div><ul>\r\n";
  for (int id = 1; id <= count; ++id)
    page += "<li><a href=\"/a/" + std::to_string(id) + "\">Title " + std::to_string(id) +
            "</a><span>o" + std::to_string(id) + "</span></li>\r\n";
  return page + "</ul>";
}

// The time suffix each status line carries under the fixed clock that SetUp installs.
const char* const kLine = " - 2017-11-30 9:5 7";

class FetchNowTest : public MonitorTest {
 protected:
  void SetUp() override {
    // A fixed clock makes the time column and the status suffix predictable; the destructor
    // restores the default by passing an empty function.
    platform::set_clock([] { return platform::LocalTime{2017, 11, 30, 9, 5, 7}; });
    write_settings("类别=<新闻>\r\n");
    make_database(
        "insert into rule(id,class,code,name,url,ua,buquan,regular,before,after,tindex,oindex,"
        "isdo,type) values(1,1,'0','甲','" +
        server_.url("/list") +
        "','Agent','http://site/a/[1]','<li><a href=\"/a/(\\d*)\">(.*?)</a><span>(.*?)</span>"
        "</li>','<ul>','</ul>',2,3,1,5);");
    start();
    window_->window.show();
    QCoreApplication::processEvents();
    platform::ui::set_text(window_->状态框, "");
  }
  ~FetchNowTest() override {
    pages_.open();  // a failed test leaves no handler waiting
    // fetch_now_poll_ms is a global that the slow-site test shortens; restoring 1000 keeps later
    // tests at the usual poll.
    fetch_now_poll_ms = 1000;
    article_filter = {};
    platform::set_clock({});
  }

  void serve(const std::string& page) {
    // page_ is read by the server's handler, so writes take the same mutex.
    std::lock_guard lock(mutex_);
    page_ = page;
  }
  QTreeWidgetItem* rule_item() { return window_->栏目框.topLevelItem(0)->child(0); }
  void double_click(QTreeWidgetItem* item) {
    window_->栏目框.setCurrentItem(item);
    // Emitting the signal directly reaches the double-click handler without simulating mouse
    // input.
    emit window_->栏目框.itemDoubleClicked(item, 0);
    QCoreApplication::processEvents();  // the queued status lines
  }
  std::string status() { return platform::ui::text_of(window_->状态框); }
  QTreeWidget& list() { return window_->文章列表框; }
  std::string cell(int row, int column) {
    return platform::from_qstring(list().topLevelItem(row)->text(column));
  }

  std::mutex mutex_;
  std::string page_;
  test_support::Gate pages_;
  HttpServer server_{[this](const ReceivedRequest&) {
    std::lock_guard lock(mutex_);
    return Reply{200, {"Content-Type: text/html; charset=utf-8"}, page_};
  }};
};

TEST_F(FetchNowTest, ListsEveryMatchInPageOrderWithoutStoring) {
  serve(list_page(12));
  window_->网页框.setVisible(true);
  article_filter = {ArticleFilterKind::kAll, 0, {}};
  double_click(rule_item());

  ASSERT_EQ(list().topLevelItemCount(), 12);
  for (int i = 0; i < 12; ++i) {
    const std::string id = std::to_string(i + 1);
    // Fetched rows have empty id and state cells, since nothing is written to the database.
    EXPECT_EQ(cell(i, 0), "");
    EXPECT_EQ(cell(i, 1), "甲"_gbk);
    EXPECT_EQ(cell(i, 2), "Title " + id);
    EXPECT_EQ(cell(i, 3), "http://site/a/" + id);
    EXPECT_EQ(cell(i, 4), "11/30 9:05");
    EXPECT_EQ(cell(i, 5), "");
    EXPECT_EQ(cell(i, 6), "o" + id);
  }
  EXPECT_TRUE(list().isVisible());
  EXPECT_FALSE(window_->网页框.isVisible());
  EXPECT_EQ(article_filter.kind, ArticleFilterKind::kNone);
  // Unordered rules are still cut to their region: the side bar's article is not listed.
  EXPECT_EQ(status(), "\r\n正在从网站实时获取新文章.."_gbk + kLine +
                          "\r\n正在 采集源码、整理源码、取有效源码、匹配文章 取到 12 篇新文章"_gbk +
                          "\r\n甲 [1] 获取 实时文章 完毕（文章不写数据库）！"_gbk + kLine);
  // Paging leaves the fetched rows in place.
  menu_next_page();
  EXPECT_EQ(list().topLevelItemCount(), 12);
}

TEST_F(FetchNowTest, AnEmptyFirstTryIsRetriedOnce) {
  // The first request gets an empty body and any later one two items, so the rule's single retry
  // is what fills the list.
  server_.set_handler([this](const ReceivedRequest&) {
    return Reply{200, {}, server_.requests().size() == 1 ? "" : list_page(2)};
  });
  double_click(rule_item());
  EXPECT_EQ(list().topLevelItemCount(), 2);
  EXPECT_EQ(status(),
            "\r\n正在从网站实时获取新文章.."_gbk + kLine +
                "\r\n正在 采集源码、整理源码、取有效源码"
                "\r\n截取源码为空，可能是 无新文章、采集区域设置、源站无法访问 等原因！"_gbk +
                "\r\n正在重试一次.."_gbk + kLine +
                "\r\n正在 采集源码、整理源码、取有效源码、匹配文章 取到 2 篇新文章"_gbk +
                "\r\n甲 [1] 获取 实时文章 完毕（文章不写数据库）！"_gbk + kLine);
}

TEST_F(FetchNowTest, ASiteTooSlowLeavesAnEmptyListAndNoLateRows) {
  // A 20 ms poll with a handler that blocks until pages_ opens makes both attempts give up before
  // any page arrives.
  fetch_now_poll_ms = 20;
  // The pages come once both attempts have been given up on.
  server_.set_handler([this](const ReceivedRequest&) {
    pages_.wait();
    return Reply{200, {}, list_page(3)};
  });
  double_click(rule_item());
  pages_.open();
  EXPECT_EQ(list().topLevelItemCount(), 0);
  EXPECT_TRUE(list().isVisible());
  // Each worker given up on says nothing more once it has been asked to stop.
  const std::string text = status();
  EXPECT_EQ(text.find("\r\n正在从网站实时获取新文章.."_gbk + kLine), 0u);
  EXPECT_NE(text.find("\r\n正在重试一次.."_gbk + kLine), std::string::npos);
  // find equal to rfind means the retry line appears exactly once.
  EXPECT_EQ(text.find("正在重试一次.."_gbk), text.rfind("正在重试一次.."_gbk));
  EXPECT_TRUE(text.ends_with("\r\n甲 [1] 获取 实时文章 完毕（文章不写数据库）！"_gbk + kLine));
  // The workers given up on end without adding anything.
  EXPECT_TRUE(platform::stop_all_threads(10000));
  platform::delay_with_events(100);
  EXPECT_EQ(list().topLevelItemCount(), 0);
  EXPECT_EQ(status().find("取到"_gbk), std::string::npos);
}

TEST_F(FetchNowTest, ADoubleClickWhileAFetchIsWatchedIsIgnored) {
  // The page comes once the second double-click, made while the first fetch is watched, is done.
  server_.set_handler([this](const ReceivedRequest&) {
    pages_.wait();
    return Reply{200, {}, list_page(4)};
  });
  // This timer fires while the first fetch is being watched; its double-click must be ignored, so
  // the server sees one request and the start line appears once.
  QTimer::singleShot(0, [this] {
    double_click(rule_item());
    pages_.open();
  });
  double_click(rule_item());
  EXPECT_EQ(list().topLevelItemCount(), 4);
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(status().find("正在从网站实时获取新文章.."_gbk),
            status().rfind("正在从网站实时获取新文章.."_gbk));
}

TEST_F(FetchNowTest, CategoriesAndUnknownRulesDoNothing) {
  serve(list_page(2));
  // An existing row checks that neither double-click clears or replaces the list.
  new QTreeWidgetItem(&list(), {"7", "old"});
  auto* unknown = new QTreeWidgetItem(window_->栏目框.topLevelItem(0), {"gone [99]"});
  // Rule 99 is not in the rule table, so the item looks like a rule but names none.
  unknown->setData(0, Qt::UserRole, 99);
  article_filter = {ArticleFilterKind::kAll, 0, {}};
  for (QTreeWidgetItem* item : {window_->栏目框.topLevelItem(0), unknown}) {
    double_click(item);
    EXPECT_EQ(status(), "");
    EXPECT_EQ(list().topLevelItemCount(), 1);
    EXPECT_EQ(article_filter.kind, ArticleFilterKind::kAll);
  }
  // Neither the category nor the unknown rule makes any request to the server.
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
