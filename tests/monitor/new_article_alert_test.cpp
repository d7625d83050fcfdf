// The alert raised after a monitoring cycle, its acknowledgement and the alert mail against an
// SMTP server on 127.0.0.1, with the main window offscreen.
#include "monitor/new_article_alert.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cerrno>
#include <filesystem>
#include <string>

#include "engine/alert_batch.h"
#include "monitor/alert_mail.h"
#include "monitor/new_articles_popup.h"
#include "monitor/settings.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/ui/widgets.h"
#include "tests/monitor/monitor_fixture.h"
#include "tests/support/failing_files.h"
#include "tests/support/smtp_server.h"
#include "tests/support/tls_stream.h"

using platform::ui::text_of;
using test_support::SmtpScript;
using test_support::SmtpServer;

namespace {

constexpr int kJoinMs = 30000;

class AlertTest : public MonitorTest {
 protected:
  void SetUp() override {
    // A fixed clock, so the time in the mail body and status is known.
    platform::set_clock([] { return platform::LocalTime{2017, 11, 30, 9, 5, 7}; });
    write_settings(
        "提醒方式=10000\r\n发件人账号=alerts\r\n发件人密码=s3cret!pw\r\n"
        "收件人账号=me@example.org\r\n邮件标题=沃兰新文章提醒\r\n发件服务器=0\r\n");
    make_database();
    start();
    // Empties the shared batch so nothing from start-up counts as a new article.
    take_alert_batch();
  }
  ~AlertTest() override {
    take_alert_batch();
    alert_pending = 0;
    set_alert_mail_server(std::nullopt);
    platform::set_clock({});
  }

  // What a monitoring run collects for one stored article.
  void stored(const std::string& title, const std::string& link) {
    // Appends to the shared batch through its accessor, in the same four parts a storing run
    // fills.
    with_alert_batch([&](AlertBatch& b) {
      b.new_since_alert = true;
      b.alert_titles += "\r\n" + title;
      b.alert_mail_text += "\r\n" + title + "："_gbk + link;
      b.alert_popup_items += "<li><a target='_blank' href='" + link + "'>" + title + "</a></li>";
    });
  }

  // As the monitoring thread raises it; then the queued window updates are let through.
  void raise_from_worker() {
    // The alert is raised on a worker thread, as during monitoring, so its window updates arrive
    // queued.
    platform::ThreadHandle worker =
        platform::start_thread([](int) { raise_new_article_alert(1); }, 0);
    ASSERT_TRUE(worker.join(kJoinMs));
    // A zero delay lets those queued updates reach the window before the checks.
    platform::delay_with_events(0);
  }
  std::string status() { return text_of(window_->状态框); }
};

TEST_F(AlertTest, WithEveryChannelOffTheTrayAndStatusStillTellAndTheAlertIsPending) {
  stored("A", "http://a.example/1");
  raise_from_worker();
  EXPECT_EQ(window_->tray.tip(), "有新的消息！"_gbk);
  EXPECT_NE(
      status().find(
          "\r\n发现有新文章！单击托盘图标、左上角全部文章按钮或使用快捷键Alt+Q均可更新列表！ - "_gbk),
      std::string::npos);
  // With every channel off, the tray tip and the status line still tell, and the alert stays
  // pending.
  EXPECT_EQ(alert_pending, 1);
  AlertBatch left = take_alert_batch();
  EXPECT_FALSE(left.new_since_alert);
  // Raising the alert consumes the whole batch, even the parts no channel used.
  EXPECT_EQ(left.alert_titles + left.alert_mail_text + left.alert_popup_items, "");
  EXPECT_FALSE(platform::file_exists(news_page_path()));
  EXPECT_EQ(new_articles_popup, nullptr);

  // Raising with 0 acknowledges: the pending flag clears and the tip returns to normal.
  raise_new_article_alert(0);
  EXPECT_EQ(alert_pending, 0);
  EXPECT_EQ(window_->tray.tip(), "沃兰监控"_gbk);
}

TEST_F(AlertTest, PopupPageHoldsTheArticlesSinceTheLastPopupOnly) {
  alert_popup_on = 1;
  set_popup_countdown_manual(true);
  stored("A", "http://a.example/1");
  stored("B", "http://a.example/2");
  // The title holds an entity, which the page keeps as written and the view shows decoded.
  stored("中文 &lt;C"_gbk, "http://a.example/3");
  raise_from_worker();
  std::string page = *platform::read_whole_file(news_page_path());
  EXPECT_EQ(page.rfind("<head><meta charset=\"gb2312\"/><style>body{background:#E6EEE9;", 0), 0u);
  const std::string items = std::string(
                                "<li><a target='_blank' href='http://a.example/1'>A</a></li>"
                                "<li><a target='_blank' href='http://a.example/2'>B</a></li>"
                                "<li><a target='_blank' href='http://a.example/3'>") +
                            "中文 &lt;C"_gbk + "</a></li>";
  // The 12 extra characters are the closing "</ul></body>" after the items.
  EXPECT_EQ(page.substr(page.size() - items.size() - 12), items + "</ul></body>");
  ASSERT_NE(new_articles_popup, nullptr);
  EXPECT_TRUE(new_articles_popup->window.isVisible());
  EXPECT_EQ(new_articles_popup->超文本浏览框1.address(), platform::utf8_to_gbk(news_page_path()));
  EXPECT_NE(new_articles_popup->超文本浏览框1.toPlainText().indexOf(QString::fromUtf8("中文 <C")),
            -1);
  // The items were used up by this popup, so the next page starts empty.
  EXPECT_EQ(take_alert_batch().alert_popup_items, "");

  stored("D", "http://a.example/4");
  raise_from_worker();
  page = *platform::read_whole_file(news_page_path());
  EXPECT_NE(page.find("<ul><li><a target='_blank' href='http://a.example/4'>D</a></li></ul>"),
            std::string::npos);
  // The second page holds only the article stored since the first popup.
  EXPECT_EQ(page.find("http://a.example/1"), std::string::npos);
}

// The alert runs on the monitoring thread: a file it cannot read or write is named in the status
// box, and a popup page that was not written is not shown.
TEST_F(AlertTest, AFileTheAlertCannotReadOrWriteIsNamedInTheStatusBox) {
  alert_sound_on = 1;
  alert_popup_on = 1;
  set_popup_countdown_manual(true);
  // The sound read fails with EIO and the page write with EISDIR, and the status must name each
  // path with its reason.
  test_support::FailingRead sound(test_support::ReadFailure::kDiskError, alert_sound_path());
  test_support::FailingWrite page(test_support::WriteFailure::kDirectory, news_page_path(), {});
  stored("A", "http://a.example/1");
  raise_from_worker();
  EXPECT_NE(status().find("读取文件失败："_gbk + platform::utf8_to_gbk(alert_sound_path()) +
                          "\r\n" + test_support::reason_of(EIO)),
            std::string::npos)
      << status();
  EXPECT_NE(status().find("写入文件失败："_gbk + platform::utf8_to_gbk(news_page_path()) + "\r\n" +
                          test_support::reason_of(EISDIR)),
            std::string::npos)
      << status();
  // Since the page was not written, the popup either was never made or is not shown.
  EXPECT_TRUE(new_articles_popup == nullptr || !new_articles_popup->window.isVisible());
  EXPECT_EQ(alert_pending, 1);
}

TEST_F(AlertTest, PasswordInThePlainSettingsIsStillReadAndTheFileKeptToItsOwner) {
  EXPECT_EQ(mail_password, "s3cret!pw");
  auto perms = std::filesystem::status(dir_.file("vorlan.ini")).permissions();
  // No group or other permission bits may remain on the settings file holding the password.
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
}

struct MailCase {
  const char* name;
  SmtpScript script;
  // Compared after a CRLF and before " - ", which opens the time stamp.
  std::string status;  // the status line before its time stamp
  bool delivered;
};

// Empty replies leave SmtpScript's own defaults in place; stall_at names the step where the server
// stops answering.
SmtpScript script(std::vector<std::string> extensions, std::string auth_reply = {},
                  std::string rcpt_reply = {}, std::string stall_at = {}) {
  SmtpScript s;
  s.extensions = std::move(extensions);
  if (!auth_reply.empty()) s.auth_reply = auth_reply;
  if (!rcpt_reply.empty()) s.rcpt_reply = rcpt_reply;
  s.stall_at = std::move(stall_at);
  return s;
}

class AlertMail : public AlertTest, public testing::WithParamInterface<MailCase> {};

TEST_P(AlertMail, StatusTellsHowTheMailWent) {
  const MailCase& c = GetParam();
  SmtpServer server(c.script);
  set_alert_mail_server(
      AlertMailServer{"127.0.0.1", server.port(), 300, test_support::test_ca_file()});
  alert_mail_on = 1;
  stored("A", "http://a.example/1");
  raise_from_worker();

  // Each case's status line must appear, and the password must never show in the status box.
  EXPECT_NE(status().find("\r\n" + c.status + " - "), std::string::npos) << status();
  EXPECT_EQ(status().find("s3cret"), std::string::npos);
  // The mail text is consumed whether or not sending worked.
  EXPECT_EQ(take_alert_batch().alert_mail_text, "");  // never mailed twice
  std::vector<std::string> messages;
  // The base64 form is checked too, since that is how a login would carry the password.
  const std::string encoded = QByteArray("s3cret!pw").toBase64().toStdString();
  for (const auto& session : server.sessions()) {
    messages.insert(messages.end(), session.messages.begin(), session.messages.end());
    // Whatever the server, the password never travels in the clear.
    EXPECT_EQ(session.cleartext.find("s3cret"), std::string::npos);
    EXPECT_EQ(session.cleartext.find(encoded), std::string::npos);
  }
  // Failed cases must not have delivered any message, in any session.
  if (!c.delivered) {
    EXPECT_TRUE(messages.empty());
    return;
  }
  ASSERT_EQ(messages.size(), 1u);
  auto mail = test_support::parse_mail(messages[0]);
  EXPECT_EQ(mail.subject, "沃兰新文章提醒"_gbk);
  EXPECT_EQ(
      mail.body,
      "发现有新的文章，请到软件中查看！\r\n\r\nA：http://a.example/1\r\n\r\nBy： \r\n11/30 9:05"_gbk);
  EXPECT_EQ(mail.header("From"), "alerts@163.com");
  EXPECT_EQ(mail.header("To"), "me@example.org");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlertMail,
    testing::Values(
        MailCase{"Login", script({"AUTH LOGIN PLAIN"}), "已发邮件通知"_gbk, true},
        MailCase{"PlainOnly", script({"SIZE 1000000", "AUTH PLAIN"}), "已发邮件通知"_gbk, true},
        MailCase{"WrongPassword", script({"AUTH LOGIN"}, "535 5.7.8 Authentication failed"),
                 "邮件通知失败！请检查配置或网络！"_gbk, false},
        MailCase{"NoLoginOffered", script({"8BITMIME"}), "邮件通知失败！请检查配置或网络！"_gbk,
                 false},
        MailCase{"RecipientRefused", script({"AUTH LOGIN"}, {}, "550 5.1.1 No such user"),
                 "邮件通知失败：550 5.1.1 No such user"_gbk, false},
        MailCase{"SilentServer", script({"AUTH LOGIN"}, {}, {}, "GREETING"),
                 "邮件通知失败！请检查配置或网络！"_gbk, false},
        MailCase{"SilentAfterData", script({"AUTH LOGIN"}, {}, {}, "DATA"),
                 "邮件通知失败：接收数据超时!"_gbk, false},
        MailCase{"StartTlsRefused",
                 [] {
                   SmtpScript s;
                   s.starttls_reply = "454 4.7.0 TLS not available";
                   return s;
                 }(),
                 "邮件发送失败：服务器不支持加密连接!"_gbk, false},
        MailCase{"NoStartTls",
                 [] {
                   SmtpScript s;
                   s.offer_starttls = false;
                   return s;
                 }(),
                 "邮件发送失败：服务器不支持加密连接!"_gbk, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
