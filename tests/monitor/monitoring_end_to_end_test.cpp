// The whole way of a new article: the main window offscreen, a list page and an SMTP server on
// 127.0.0.1, a click on 运行, and a click that stops.
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "engine/database.h"
#include "monitor/alert_mail.h"
#include "monitor/monitoring_buttons.h"
#include "monitor/new_article_alert.h"
#include "monitor/new_articles_popup.h"
#include "platform/paths.h"
#include "platform/sqlite.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/ui/widgets.h"
#include "tests/monitor/monitor_fixture.h"
#include "tests/support/http_server.h"
#include "tests/support/smtp_server.h"
#include "tests/support/tls_stream.h"

using platform::ui::text_of;
using test_support::ReceivedRequest;
using test_support::Reply;

namespace {

class EndToEnd : public MonitorTest {
 protected:
  // The mail server override and the pending flag are globals, reset so later tests do not inherit
  // them.
  ~EndToEnd() override {
    set_alert_mail_server(std::nullopt);
    alert_pending = 0;
  }

  // Titles are read in id order, which is the order in which they were stored.
  std::vector<std::string> stored_titles() {
    platform::SqliteDB db;
    EXPECT_TRUE(db.open(dir_.file("vorlan.sdb")));
    platform::SqliteDataset rows(db);
    rows.open("select title from info order by id");
    std::vector<std::string> titles;
    for (const auto& row : rows.rows()) titles.push_back(row[0]);
    return titles;
  }

  // The list gives article 2 before article 1.
  test_support::HttpServer site_{[](const ReceivedRequest&) {
    return Reply{200,
                 {"Content-Type: text/html; charset=utf-8"},
                 "<html><ul class=\"list\">\r\n<li><a href=\"/a/2\">新闻 二</a></li>\r\n"
                 "<li><a href=\"/a/1\">新闻 一</a></li>\r\n</ul></html>"};
  }};
  test_support::SmtpServer mail_;
};

TEST_F(EndToEnd, RunStoresAlertsByMailTrayAndPopupThenStops) {
  write_settings(
      "类别=<新闻>\r\n频率=10\r\n提醒方式=10110\r\n发件人账号=alerts\r\n"
      "发件人密码=s3cret!pw\r\n收件人账号=me@example.org\r\n邮件标题=新文章\r\n发件服务器=2\r\n");
  // The pattern captures the number and the title. The expected links show the number taking the
  // place of [1] in the link pattern.
  make_database(
      "insert into rule(id,class,code,name,url,ua,buquan,regular,before,after,tindex,uindex,"
      "oindex,isdo,type) values(1,1,'0','站点','" +
      site_.url("/list") +
      "','Agent','http://site/a/[1]','<li><a href=\"/a/(\\d+)\">(.*?)</a></li>',"
      "'<ul class=\"list\">','</ul>',2,0,0,1,0)");
  // Mail goes to the local SMTP server, with the test CA file so its encrypted connection is
  // accepted.
  set_alert_mail_server(
      AlertMailServer{"127.0.0.1", mail_.port(), 300, test_support::test_ca_file()});
  start();
  window_->window.show();
  // Keeps the popup open until the test has checked it.
  set_popup_countdown_manual(true);

  window_->运行.click();
  EXPECT_EQ(text_of(window_->运行), "停止监控"_gbk);
  while (alert_pending == 0 && monitor_thread.running()) platform::delay_with_events(20);
  ASSERT_EQ(alert_pending, 1);

  // Stored in the reverse of page order, so article 1 gets the lower id even though the page lists
  // article 2 first.
  EXPECT_EQ(stored_titles(), (std::vector<std::string>{"新闻 一"_gbk, "新闻 二"_gbk}));
  std::string page = *platform::read_whole_file(news_page_path());
  EXPECT_NE(page.find(std::string("<ul><li><a target='_blank' href='http://site/a/1'>") +
                      "新闻 一"_gbk + "</a></li><li><a target='_blank' href='http://site/a/2'>" +
                      "新闻 二"_gbk + "</a></li></ul>"),
            std::string::npos);
  ASSERT_EQ(mail_.sessions().size(), 1u);
  ASSERT_EQ(mail_.sessions()[0].messages.size(), 1u);
  auto mail = test_support::parse_mail(mail_.sessions()[0].messages[0]);
  // With this server choice the sender account gets the qq.com domain; the alert tests' choice 0
  // gives 163.com.
  EXPECT_EQ(mail.header("From"), "alerts@qq.com");
  EXPECT_NE(mail.body.find("\r\n新闻 一：http://site/a/1\r\n新闻 二：http://site/a/2\r\n"_gbk),
            std::string::npos);
  EXPECT_EQ(window_->tray.tip(), "有新的消息！"_gbk);
  ASSERT_NE(new_articles_popup, nullptr);
  EXPECT_TRUE(new_articles_popup->window.isVisible());
  EXPECT_TRUE(platform::file_exists(platform::program_dir() + "/tips.wmv"));
  const std::string status = text_of(window_->状态框);
  EXPECT_NE(status.find("已发邮件通知"_gbk), std::string::npos);
  EXPECT_NE(status.find("任务1已结束"_gbk), std::string::npos);

  // The handle is kept to check that the stop really ended the worker.
  platform::ThreadHandle running = monitor_thread;
  window_->运行.click();
  EXPECT_EQ(text_of(window_->运行), "监控勾选"_gbk);
  EXPECT_FALSE(running.running());
  EXPECT_FALSE(DbBusyLock::held());

  // Coming back to the window acknowledges the alert.
  window_->tray.raise(1);
  EXPECT_EQ(alert_pending, 0);
  EXPECT_EQ(window_->tray.tip(), "沃兰监控"_gbk);
}

}  // namespace
