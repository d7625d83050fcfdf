// The web frame, its toggle 迷你首页, the note and its button 便签.
#include "monitor/web_frame.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>

#include "monitor/settings.h"
#include "platform/ini_file.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"
#include "tests/monitor/monitor_fixture.h"

using platform::ui::set_text;
using platform::ui::text_of;

namespace {

class WebFrameTest : public MonitorTest {
 protected:
  void SetUp() override {
    make_database();
    start();
    window_->window.show();
  }
  platform::ui::HtmlViewer& frame() { return window_->网页框; }
  QPlainTextEdit& note() { return window_->编辑框1; }
  QPushButton& mini_home() { return window_->迷你首页; }
  std::string stored_note() { return platform::ini_read(settings_path(), "数据"_gbk, "内容"_gbk); }
};

TEST_F(WebFrameTest, ButtonsSwitchBetweenTheNewsPageTheNoteAndTheList) {
  mini_home().click();  // pressed: the news page
  EXPECT_TRUE(mini_home().isChecked());
  EXPECT_TRUE(frame().isVisible());
  EXPECT_EQ(frame().address(), news_page_address());

  mini_home().click();  // released: the frame hides
  EXPECT_FALSE(frame().isVisible());
  EXPECT_EQ(frame().address(), "about:加载中..."_gbk);

  mini_home().click();
  window_->便签.click();  // the note covers the area; the frame hides and the toggle releases
  EXPECT_TRUE(note().isVisible());
  EXPECT_FALSE(frame().isVisible());
  EXPECT_FALSE(mini_home().isChecked());
  EXPECT_EQ(frame().address(), "");

  window_->便签.click();  // the note hides; the frame stays hidden
  EXPECT_FALSE(note().isVisible());
  EXPECT_FALSE(frame().isVisible());
}

TEST_F(WebFrameTest, OnlyACloseCommandEndedByAmpersandHidesTheFrame) {
  struct Case {
    std::string target;
    bool hides;
  } cases[] = {
      {"http://vorlan.invalid/zt/softnews.php?vorlan_act=close&x", true},
      {"http://vorlan.invalid/zt/softnews.php?vorlan_act=close", false},
      {"http://vorlan.invalid/zt/softnews.php?vorlan_act=open&", false},
      {"http://vorlan.invalid/zt/softnews.php?a=1&b=2", false},
  };
  for (const Case& c : cases) {
    show_web_frame(news_page_address(), 1);
    frame().set_address(c.target);
    EXPECT_EQ(frame().isVisible(), !c.hides) << c.target;
    // Hiding replaces the command's own navigation; any other target is navigated to.
    EXPECT_EQ(frame().address(), c.hides ? "about:加载中..."_gbk : c.target) << c.target;
  }
}

TEST_F(WebFrameTest, ShownPagesHaveNoScrollBarsAndNoBorder) {
  show_web_frame(news_page_address(), 1);
  EXPECT_EQ(frame().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(frame().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(frame().frameShape(), QFrame::NoFrame);
}

TEST_F(WebFrameTest, NoteSurvivesARestart) {
  struct Case {
    std::string typed, stored, loaded;
  } cases[] = {
      {"一\r\n二\r\n三"_gbk, "一<br>二<br>三"_gbk, "一\r\n二\r\n三"_gbk},
      // A typed "<br>" is a line break once read back.
      {"a<br>b", "a<br>b", "a\r\nb"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    set_text(note(), c.typed);
    EXPECT_EQ(stored_note(), c.stored);
    start();
    EXPECT_EQ(text_of(note()), c.loaded);
  }
  // An empty note is kept as an empty value, not taken out of the file.
  EXPECT_NE(test_support::read_file(settings_path()).find("\r\n内容=\r\n"_gbk), std::string::npos);
}

TEST_F(WebFrameTest, AFailedSaveIsReportedAsAFailure) {
  set_text(note(), "kept");
  std::filesystem::permissions(settings_path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  set_text(note(), "lost");
  EXPECT_EQ(stored_note(), "kept");
  EXPECT_EQ(text_of(window_->状态框).find("自动保存成功"_gbk), std::string::npos);
  EXPECT_NE(text_of(window_->状态框).find("记事保存失败"_gbk), std::string::npos);
}

TEST_F(WebFrameTest, LoadingTheNoteAtStartWritesNothing) {
  platform::ini_write(settings_path(), "数据"_gbk, "内容"_gbk, "一<br>二"_gbk);
  const std::string before = test_support::read_file(settings_path());
  std::filesystem::permissions(settings_path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  start();
  EXPECT_EQ(text_of(note()), "一\r\n二"_gbk);
  EXPECT_NE(text_of(window_->状态框).find("记事读取成功"_gbk), std::string::npos);
  EXPECT_EQ(text_of(window_->状态框).find("记事保存失败"_gbk), std::string::npos);
  EXPECT_EQ(test_support::read_file(settings_path()), before);
  // A change by the user is still saved (and here reported as failed).
  set_text(note(), "三");
  EXPECT_NE(text_of(window_->状态框).find("记事保存失败"_gbk), std::string::npos);
}

}  // namespace
