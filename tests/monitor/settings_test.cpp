/*
 * Tests how start() and the settings loaders turn the values in the settings file into the
 * monitor's globals and window fields. Most cases write a value with ini_write or write_settings,
 * call the loader that reads it, and compare the globals. Failures are produced by making the file
 * read-only with chmod or through a FailingRead, and prompts_ records the boxes raised.
 */
#include "monitor/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "monitor/startup.h"
#include "platform/ini_file.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"
#include "tests/monitor/monitor_fixture.h"
#include "tests/support/failing_files.h"

TEST_F(MonitorTest, AlertModeTurnsOnItsChannels) {
  // By the table, the second, third and fourth characters switch on sound, mail and popup.
  // "10001", an empty value and the three-character "110" leave all three off.
  struct Case {
    std::string value;
    int sound, mail, popup;
  } cases[] = {
      {"11110", 1, 1, 1}, {"11000", 1, 0, 0}, {"10100", 0, 1, 0}, {"10010", 0, 0, 1},
      {"10001", 0, 0, 0}, {"10000", 0, 0, 0}, {"", 0, 0, 0},      {"110", 0, 0, 0},
  };
  make_database();
  start();
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::ini_write(settings_path(), "配置"_gbk, "提醒方式"_gbk, c.value));
    decode_alert_mode();
    EXPECT_EQ(alert_sound_on, c.sound) << c.value;
    EXPECT_EQ(alert_mail_on, c.mail) << c.value;
    EXPECT_EQ(alert_popup_on, c.popup) << c.value;
  }
}

TEST_F(MonitorTest, MailServerIndexChoosesTheDomain) {
  struct Case {
    // An empty index falls back to mail_domains[0], while indices outside the list, 5 and -1, give
    // an empty domain.
    std::string index, domain;
  } cases[] = {{"0", mail_domains[0]},
               {"1", mail_domains[1]},
               {"2", mail_domains[2]},
               {"", mail_domains[0]},
               {"5", ""},
               {"-1", ""}};
  make_database();
  start();
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::ini_write(settings_path(), "配置"_gbk, "发件服务器"_gbk, c.index));
    load_mail_and_keyword_settings();
    EXPECT_EQ(mail_domain, c.domain) << c.index;
  }
}

TEST_F(MonitorTest, KeywordListsAreSplitOnlyWhenAConditionUsesThem) {
  write_settings("关键词1=<股票><基金>\r\n关键词0=<广告>\r\n收件人账号=me@example.org\r\n");
  make_database();
  start();
  // start() keeps 关键词1 only as text. The lists stay empty until 提醒条件 reads "1" and
  // load_mail_and_keyword_settings splits "<股票><基金>" into two entries.
  EXPECT_TRUE(include_keywords.empty());
  EXPECT_TRUE(exclude_keywords.empty());
  EXPECT_EQ(include_keywords_text, "<股票><基金>"_gbk);
  EXPECT_EQ(mail_recipient, "me@example.org");
  ASSERT_EQ(ini_get_set("提醒条件"_gbk, "1"), "1");
  load_mail_and_keyword_settings();
  EXPECT_EQ(include_keywords, (std::vector<std::string>{"股票"_gbk, "基金"_gbk}));
  EXPECT_EQ(exclude_keywords, (std::vector<std::string>{"广告"_gbk}));
}

TEST_F(MonitorTest, IniGetSetReadsWritesAndNeverWritesEmpty) {
  make_database();
  start();
  EXPECT_EQ(ini_get_set("关键词1"_gbk, "<a>"), "1");
  EXPECT_EQ(ini_get_set("关键词1"_gbk, ""), "<a>");
  EXPECT_EQ(ini_get_set("关键词1"_gbk, ""), "<a>");  // an emptied box keeps the stored value
  // A read-only file makes the write fail, and the stored "<a>" stays as it was.
  chmod(settings_path().c_str(), 0444);
  EXPECT_EQ(ini_get_set("关键词1"_gbk, "<b>"), "");  // the real result of a failed write
  EXPECT_EQ(ini_get_set("关键词1"_gbk, ""), "<a>");
}

TEST_F(MonitorTest, RememberSizeAndFrequency) {
  make_database();
  start();
  window_->window.resize(760, 560);  // inside the test screen
  platform::ui::set_text(window_->频率框, "");
  menu_remember_size_and_frequency();
  ASSERT_EQ(prompts_.seen().size(), 1u);
  EXPECT_EQ(prompts_.seen()[0].text, "本设置将在软件下次启动时生效！"_gbk);
  EXPECT_EQ(prompts_.seen()[0].title, "　保存成功！"_gbk);
  EXPECT_EQ(prompts_.seen()[0].flags, platform::kIconInformation);
  EXPECT_EQ(config_read("高度"_gbk), "560");
  EXPECT_EQ(config_read("宽度"_gbk), "760");
  // An emptied frequency box is stored empty, so the next start shows "600".
  start();
  EXPECT_EQ(platform::ui::text_of(window_->频率框), "600");
  EXPECT_EQ(window_->window.width(), 760);

  // The second save hits the read-only file. It raises one box whose text joins the prefix, the
  // file path, CRLF and the reason for EACCES.
  chmod(settings_path().c_str(), 0444);
  prompts_.clear();
  menu_remember_size_and_frequency();
  ASSERT_EQ(prompts_.seen().size(), 1u);
  EXPECT_EQ(prompts_.seen()[0].text,
            "写入文件失败："_gbk + settings_path() + "\r\n" + test_support::reason_of(EACCES));
}

// A settings file that cannot be read is said so at start-up, once, and the note does not claim
// to have been read.
class UnreadableSettings : public MonitorTest,
                           public testing::WithParamInterface<test_support::ReadFailure> {};

TEST_P(UnreadableSettings, AreToldAtStartUp) {
  make_database();
  const std::string path = dir_.file("vorlan.ini");
  test_support::FailingRead failing(GetParam(), path);
  start();
  const std::string told = "读取文件失败："_gbk + path + "\r\n" +
                           test_support::reason_of(test_support::error_of(GetParam()));
  // Counts only boxes with exactly that text, so other start-up boxes do not affect the check.
  int boxes = 0;
  for (const platform::Prompt& p : prompts_.seen()) boxes += p.text == told;
  EXPECT_EQ(boxes, 1);
  const std::string status = platform::ui::text_of(window_->状态框);
  EXPECT_EQ(status.find("记事读取成功！"_gbk), std::string::npos) << status;
  EXPECT_NE(status.find("记事读取失败！"_gbk), std::string::npos) << status;
}

INSTANTIATE_TEST_SUITE_P(Failures, UnreadableSettings,
                         testing::Values(test_support::ReadFailure::kDiskError,
                                         test_support::ReadFailure::kDirectory));
