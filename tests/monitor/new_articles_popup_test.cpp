// The new-articles popup offscreen: placement, countdown, close box, links.
#include "monitor/new_articles_popup.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <vector>

#include "monitor/new_article_alert.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tests/monitor/monitor_fixture.h"

namespace {

// A 280x300 popup normally takes the bottom-right corner of the available area, as in "none":
// (1920-280, 1080-300) = (1640, 780). A bottom taskbar of up to 200 px lifts it, as in "bottom
// 40": y = 1040-300 = 740. A taller bottom taskbar, or one on any other edge, puts it at (1578,
// 780), on the screen's bottom edge and 62 px left of 1640. On the second screen a 40 px bottom
// taskbar gives x = 1920+1280-280 = 2920 and y = 984-300 = 684.
TEST(PopupPlacement, SitsAboveABottomTaskbarElseAtTheBottomEdge) {
  struct Case {
    const char* name;
    QRect available;
    QPoint at;
  } cases[] = {
      {"bottom 40", {0, 0, 1920, 1040}, {1640, 740}},
      {"right", {0, 0, 1860, 1080}, {1578, 780}},
      {"left", {60, 0, 1860, 1080}, {1578, 780}},
      {"top", {0, 40, 1920, 1040}, {1578, 780}},
      {"bottom 200", {0, 0, 1920, 880}, {1640, 580}},
      {"bottom 201", {0, 0, 1920, 879}, {1578, 780}},
      {"none", {0, 0, 1920, 1080}, {1640, 780}},
  };
  const QRect screen(0, 0, 1920, 1080);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(popup_position(screen, c.available, QSize(280, 300)), c.at);
  }
  // A second screen to the right of the first.
  EXPECT_EQ(popup_position({1920, 0, 1280, 1024}, {1920, 0, 1280, 984}, QSize(280, 300)),
            QPoint(2920, 684));
}

class PopupTest : public MonitorTest {
 protected:
  void SetUp() override {
    // A fixed clock makes the first caption read 09:05:07.
    platform::set_clock([] { return platform::LocalTime{2017, 11, 30, 9, 5, 7}; });
    make_database();
    start();
    // In manual mode the test drives each second itself through popup_countdown_tick, so no real
    // timer fires.
    set_popup_countdown_manual(true);
    // The page holds one http link and one file link, and WebLinksOpenInTheBrowserAndTheListStays
    // checks how each is handled.
    ASSERT_TRUE(platform::write_whole_file(
        news_page_path(),
        news_page("<li><a target='_blank' href='http://a.example/1'>A</a></li>"
                  "<li><a target='_blank' href='file:///etc/passwd'>B</a></li>")));
    // show_new_articles_popup takes the page path in GBK, and the view's address is later compared
    // with this same string.
    page_ = platform::utf8_to_gbk(news_page_path());
  }
  // The popup, alert_pending and the clock outlive a single test, so each is put back here for the
  // next one.
  ~PopupTest() override {
    set_popup_countdown_manual(false);
    alert_pending = 0;
    platform::set_clock({});
  }
  NewArticlesPopup& popup() { return *new_articles_popup; }
  std::string caption() { return platform::from_qstring(popup().window.windowTitle()); }

  std::string page_;
};

// The first caption carries the time of showing. Each tick then gives the seconds left, from 19
// down to 0, and the window hides when it reaches 0.
TEST_F(PopupTest, CountsDownTwentySecondsInItsCaptionThenHides) {
  show_new_articles_popup(page_);
  ASSERT_TRUE(popup().window.isVisible());
  EXPECT_EQ(caption(), "最新文章列表  09:05:07"_gbk);
  for (int left = 19; left >= 0; --left) {
    popup_countdown_tick();
    EXPECT_EQ(caption(), "最新文章列表　　　"_gbk + std::to_string(left) + " 秒后关闭"_gbk);
    EXPECT_EQ(popup().window.isVisible(), left > 0);
  }
  // Once hidden, the view no longer holds the page and shows the loading address instead.
  EXPECT_EQ(popup().超文本浏览框1.address(), "about:载入中.."_gbk);
}

// A second show reuses the same popup object, sets the caption back to the time and restarts the
// count at 20, so the next tick reads 19 and not 14.
TEST_F(PopupTest, SecondShowRestartsTheOneCountdown) {
  show_new_articles_popup(page_);
  for (int i = 0; i < 5; ++i) popup_countdown_tick();
  EXPECT_EQ(popup().seconds_left, 15);
  NewArticlesPopup* first = new_articles_popup;
  show_new_articles_popup(page_);
  EXPECT_EQ(new_articles_popup, first);
  EXPECT_EQ(caption(), "最新文章列表  09:05:07"_gbk);
  popup_countdown_tick();
  EXPECT_EQ(caption(), "最新文章列表　　　19 秒后关闭"_gbk);
}

TEST_F(PopupTest, CloseBoxHidesStopsTheCountdownAndAcknowledges) {
  // The real timer is needed here, because isActive only reports on it.
  set_popup_countdown_manual(false);
  show_new_articles_popup(page_);
  EXPECT_TRUE(popup().countdown.isActive());
  // A raised alert that closing the window must clear.
  alert_pending = 1;
  popup().window.close();
  EXPECT_FALSE(popup().window.isVisible());
  EXPECT_FALSE(popup().countdown.isActive());
  EXPECT_EQ(alert_pending, 0);
  // Closing also sets the tray tip back to its plain name.
  EXPECT_EQ(window_->tray.tip(), "沃兰监控"_gbk);
  // Still loaded, ready for the next alert.
  show_new_articles_popup(page_);
  EXPECT_TRUE(popup().window.isVisible());
  EXPECT_TRUE(popup().countdown.isActive());
}

// Only the http link reaches the browser prompt; the file link opens nothing. The view stays on
// the list page after both clicks.
TEST_F(PopupTest, WebLinksOpenInTheBrowserAndTheListStays) {
  show_new_articles_popup(page_);
  auto& view = popup().超文本浏览框1;
  emit view.anchorClicked(QUrl("http://a.example/1"));
  emit view.anchorClicked(QUrl("file:///etc/passwd"));
  std::vector<std::string> opened;
  for (const auto& p : prompts_.seen())
    if (p.kind == platform::PromptKind::Browser) opened.push_back(p.text);
  EXPECT_EQ(opened, std::vector<std::string>{"http://a.example/1"});
  EXPECT_EQ(view.address(), page_);
}

// The second title is twelve copies of a long phrase, far wider than the popup. It must still lay
// out as one line, and the two items must sit 24 px apart top to top.
TEST_F(PopupTest, ItemsAreSingleLinesOfTwentyFourPixels) {
  std::string items = "<li><a target='_blank' href='http://a.example/1'>短</a></li>"_gbk;
  items += "<li><a target='_blank' href='http://a.example/2'>"_gbk;
  for (int i = 0; i < 12; ++i) items += "一个放不下的很长的标题"_gbk;
  items += "</a></li>";
  ASSERT_TRUE(platform::write_whole_file(news_page_path(), news_page(items)));
  show_new_articles_popup(page_);
  QTextDocument& page = *popup().超文本浏览框1.document();
  std::vector<double> tops;
  for (QTextBlock block = page.begin(); block.isValid(); block = block.next()) {
    // Blocks with no text are skipped, so only the two items are measured.
    if (block.text().isEmpty()) continue;
    EXPECT_EQ(block.layout()->lineCount(), 1) << tops.size();
    tops.push_back(page.documentLayout()->blockBoundingRect(block).top());
  }
  ASSERT_EQ(tops.size(), 2u);
  EXPECT_EQ(tops[1] - tops[0], 24);
}

}  // namespace
