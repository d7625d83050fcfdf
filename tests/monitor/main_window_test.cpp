/*
 * Drives the monitor's main window offscreen through the MonitorTest fixture. Every test starts
 * from settings with two categories and a database holding two ticked rules in the first category,
 * one with a web address and one with a file: address, and the window is shown. Tests call the
 * window's event handlers directly or trigger its menu actions by label. They then check geometry,
 * visibility, window state, the tray tip, the status text and the prompts the scripted prompt
 * service recorded. The destructor resets the shared alert flags and the tray-availability
 * override, which are globals that would otherwise carry into the next test.
 */
#include <gtest/gtest.h>

#include <QTextBlock>

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>

#include "engine/rule_table.h"
#include "monitor/category_tree.h"
#include "monitor/main_window_events.h"
#include "monitor/new_article_alert.h"
#include "monitor/new_articles_popup.h"
#include "monitor/options_window.h"
#include "monitor/options_window_events.h"
#include "monitor/settings.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"
#include "tests/monitor/monitor_fixture.h"

using platform::ui::text_of;

namespace {

class MainWindowTest : public MonitorTest {
 protected:
  void SetUp() override {
    // Two categories in angle brackets become the two top-level tree items that category(0) and
    // category(1) return.
    write_settings("类别=<新闻><博客>\r\n");
    // Both rules have class 1, so both are children of the first category; rule 2's file: address
    // is what OpenRuleSite expects to be refused.
    make_database(
        "insert into rule(id,class,name,url,isdo,type) "
        "values(1,1,'甲','http://a.example/list',1,0);"
        "insert into rule(id,class,name,url,isdo,type) values(2,1,'乙','file:///etc/passwd',1,0);");
    // The files are written before start() so they are already in the temporary directory when the
    // program is pointed at it and the window is built.
    start();
    window_->window.show();
  }
  ~MainWindowTest() override {
    // These globals outlive the window, so a test that sets them would otherwise leak its state
    // into the next one.
    alert_pending = 0;
    alert_popup_on = 0;
    // nullopt drops the override so later tests see the real tray availability again.
    platform::ui::TrayIcon::pretend_available(std::nullopt);
  }

  // Resizes the window and lets the resize arrive.
  void resize_to(int width, int height) {
    window_->window.resize(width, height);
    // Handles the posted resize so the layout has run before any geometry is read.
    QCoreApplication::processEvents();
  }
  // Actions are found by their menu label, and tests trigger them as a click would.
  QAction& item(const char* name) { return window_->window.menu_item(name); }
  QMenu& menu(const char* name) { return window_->window.menu(name); }
  // Keeps only requests to open a browser, so counts are not disturbed by other prompts such as
  // message boxes.
  std::vector<platform::Prompt> browser_prompts() {
    std::vector<platform::Prompt> out;
    for (const auto& p : prompts_.seen())
      if (p.kind == platform::PromptKind::Browser) out.push_back(p);
    return out;
  }
  // Top-level items are the categories, in the order the settings list them.
  QTreeWidgetItem* category(int i) { return window_->栏目框.topLevelItem(i); }
};

TEST_F(MainWindowTest, LayoutFollowsTheWindowSize) {
  // Every offset is fixed relative to the window size. Going from 800x600 to 1000x720 moves the
  // close button from 760 to 960 (width-40), minimise from 724 to 924 (width-76), settings from
  // 688 to 888 (width-112) and the title column from 285 to 485 (width-515), while the list stays
  // 222 narrower and 75 lower than the window.
  struct Case {
    int width, height;
    QRect list, web, note, status, grip, tree, left_box, frame;
    int close_left, minimise_left, settings_left, title_column;
  } cases[] = {
      {1000,
       720,
       {0, 0, 778, 645},
       {225, 50, 774, 640},
       {226, 50, 773, 639},
       {226, 690, 770, 24},
       {992, 712, 7, 7},
       {4, 73, 220, 600},
       {3, 677, 220, 40},
       {220, 50, 778, 645},
       960,
       924,
       888,
       485},
      {800,
       600,
       {0, 0, 578, 525},
       {225, 50, 574, 520},
       {226, 50, 573, 519},
       {226, 570, 570, 24},
       {792, 592, 7, 7},
       {4, 73, 220, 480},
       {3, 557, 220, 40},
       {220, 50, 578, 525},
       760,
       724,
       688,
       285},
  };
  MainWindow& w = *window_;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    // Each size is applied and processed before its geometry is compared, so the second case
    // checks that a shrink re-lays every unit.
    resize_to(c.width, c.height);
    EXPECT_EQ(w.文章列表框.geometry(), c.list);
    EXPECT_EQ(w.网页框.geometry(), c.web);
    EXPECT_EQ(w.编辑框1.geometry(), c.note);
    EXPECT_EQ(w.状态框.geometry(), c.status);
    EXPECT_EQ(w.拖动图.geometry(), c.grip);
    EXPECT_EQ(w.栏目框.geometry(), c.tree);
    EXPECT_EQ(w.左一框.geometry(), c.left_box);
    EXPECT_EQ(w.右一框.geometry(), c.frame);
    EXPECT_EQ(w.软件框.size(), QSize(c.width, c.height));
    EXPECT_EQ(w.标题栏.width(), c.width);
    EXPECT_EQ(w.关闭按钮.x(), c.close_left);
    EXPECT_EQ(w.最小化.x(), c.minimise_left);
    EXPECT_EQ(w.设置.x(), c.settings_left);
    // Column 2 takes what the other columns leave, so it is the one width that follows the window,
    // e.g. 1000-515=485.
    EXPECT_EQ(w.文章列表框.columnWidth(2), c.title_column);
  }
}

TEST_F(MainWindowTest, WindowStopsAtItsMinimumSizeWithEveryUnitStillPositive) {
  // A request below the minimum is clamped, so the window ends exactly at kMainMinWidth x
  // kMainMinHeight.
  resize_to(200, 100);
  MainWindow& w = *window_;
  EXPECT_EQ(w.window.size(), QSize(kMainMinWidth, kMainMinHeight));
  for (QWidget* unit : {static_cast<QWidget*>(&w.文章列表框), static_cast<QWidget*>(&w.网页框),
                        static_cast<QWidget*>(&w.编辑框1), static_cast<QWidget*>(&w.栏目框),
                        static_cast<QWidget*>(&w.状态框)}) {
    EXPECT_GT(unit->width(), 0) << qPrintable(unit->objectName());
    EXPECT_GT(unit->height(), 0) << qPrintable(unit->objectName());
  }
  // The title bar's buttons stay clear of the search box.
  EXPECT_GT(w.设置.x(), w.图片框1.geometry().right());
  // And any size the layout is asked for directly is never negative.
  w.window.setMinimumSize(0, 0);
  // With the minimum removed, the fixed offsets no longer fit. The tree's 60-120, the title
  // column's 100-515 and the status box's 100-230 are all held at 0 rather than going negative.
  resize_to(100, 60);
  EXPECT_EQ(w.栏目框.height(), 0);
  EXPECT_EQ(w.文章列表框.columnWidth(2), 0);
  EXPECT_EQ(w.状态框.width(), 0);
}

TEST_F(MainWindowTest, MinimiseHidesAndTrayClicksBringTheWindowBack) {
  platform::ui::TrayIcon::pretend_available(true);
  QWidget& window = window_->window;
  // Kinds 1 and 2 must both restore the window, and each round first hides it again by minimising.
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind);
    window_->最小化.click();
    QCoreApplication::processEvents();  // the desktop's own report of the new state
    EXPECT_FALSE(window.isVisible());
    window_->tray.raise(kind);
    // The window is restored to a plain visible state: not minimised, and without a stays-on-top
    // flag left behind by bringing it forward.
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  }
}

TEST_F(MainWindowTest, WithoutATrayMinimiseLeavesTheWindowOnTheTaskbar) {
  // With no tray there is no icon to click, so minimising must not hide the window.
  platform::ui::TrayIcon::pretend_available(false);
  QWidget& window = window_->window;
  window_->最小化.click();
  QCoreApplication::processEvents();
  // Hidden, nothing would be left to bring it back by.
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);
  // Clearing the minimised flag is enough to restore it; the window was never hidden.
  window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowTest, RightClickOnTheTrayOpensItsMenuWithoutShowingTheWindow) {
  window_->window.hide();
  // Kind 3 opens the tray menu and leaves the hidden window hidden.
  window_->tray.raise(3);
  EXPECT_FALSE(window_->window.isVisible());
  EXPECT_TRUE(menu("托盘菜单").isVisible());
  // The popup menu is closed so it does not stay open after the test.
  menu("托盘菜单").hide();
}

TEST_F(MainWindowTest, TrayClickAcknowledgesAPendingAlert) {
  // A pending alert has the tray tip set to the alert text; one tray click must clear it, restore
  // the normal tip and refresh the list.
  alert_pending = 1;
  window_->tray.raise(1);
  EXPECT_EQ(alert_pending, 0);
  EXPECT_EQ(window_->tray.tip(), "沃兰监控"_gbk);
  EXPECT_EQ(text_of(window_->状态框), "已刷新列表"_gbk);
}

TEST_F(MainWindowTest, StatusTextSetAfterAppendedLinesIsInView) {
  // The status box is lower than one line: the text must not sit above the view.
  platform::ui::append_text(window_->状态框, "\r\none\r\ntwo");
  // set_text replaces the whole content after the appended lines, and the scroll position must
  // follow it back to the top.
  platform::ui::set_text(window_->状态框, "已刷新列表"_gbk);
  EXPECT_EQ(window_->状态框.verticalScrollBar()->value(), 0);
}

TEST_F(MainWindowTest, AppendedLinesShowTheLastLine) {
  QPlainTextEdit& box = window_->状态框;
  window_->window.show();
  // Each piece starts with CRLF, so twelve lines follow an empty first line in a box that shows
  // about one line.
  for (int i = 0; i < 12; ++i) platform::ui::append_text(box, "\r\nline " + std::to_string(i));
  QCoreApplication::processEvents();
  // The line at the top of the one-line view is the last one, not the empty space after it.
  EXPECT_EQ(box.cursorForPosition(QPoint(4, 4)).block().text(), QString("line 11"));
}

TEST_F(MainWindowTest, ALastLineWiderThanTheBoxShowsItsStart) {
  QPlainTextEdit& box = window_->状态框;
  window_->window.show();
  // The detail repeats a title twenty times, so the last line is far wider than the status box.
  std::string detail = "\r\n标题："_gbk;
  for (int i = 0; i < 20; ++i) detail += "很长的文章标题"_gbk;
  detail += "；状态：0；备注：网友20"_gbk;
  platform::ui::append_text(box, "\r\nfirst" + detail);
  QCoreApplication::processEvents();
  // The character under the top-left corner is the first one of the last block, so the view is
  // neither scrolled past the line's start nor left on an earlier line.
  EXPECT_EQ(box.cursorForPosition(QPoint(4, 4)).position(), box.document()->lastBlock().position());
}

TEST_F(MainWindowTest, HotKeyTogglesTheWindow) {
  // The window was shown in SetUp, so the first toggle hides it and the second shows it.
  on_hotkey_toggle();
  EXPECT_FALSE(window_->window.isVisible());
  on_hotkey_toggle();
  EXPECT_TRUE(window_->window.isVisible());
  EXPECT_FALSE(window_->window.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(MainWindowTest, HotKeyHidesThePopupWithTheWindow) {
  alert_popup_on = 1;
  // A manual countdown keeps the popup from closing on its own timer while the test checks it.
  set_popup_countdown_manual(true);
  show_new_articles_popup("about:blank");
  ASSERT_TRUE(new_articles_popup->window.isVisible());
  on_hotkey_toggle();
  EXPECT_FALSE(window_->window.isVisible());
  EXPECT_FALSE(new_articles_popup->window.isVisible());
  // Shown again, the window comes back alone; the popup waits for the next alert.
  on_hotkey_toggle();
  EXPECT_TRUE(window_->window.isVisible());
  EXPECT_FALSE(new_articles_popup->window.isVisible());
  // Switches the popup back to its timer so later tests get the normal behaviour.
  set_popup_countdown_manual(false);
}

TEST_F(MainWindowTest, TitleBarDoubleClickTogglesMaximised) {
  QWidget& window = window_->window;
  on_title_bar_double_click();
  EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
  on_title_bar_double_click();
  EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
}

TEST_F(MainWindowTest, GripHoverStopsDragAnywhereUntilTheTitleBarIsHovered) {
  // Dragging from anywhere is on by default; hovering the grip turns it off and hovering the title
  // bar turns it back on.
  EXPECT_TRUE(drag_anywhere());
  on_grip_mouse_move();
  EXPECT_FALSE(drag_anywhere());
  on_title_bar_mouse();
  EXPECT_TRUE(drag_anywhere());
}

TEST_F(MainWindowTest, TreeMenuStatesFollowTheSelection) {
  // Opening in a browser is enabled only for a rule. Viewing and managing are shown for any
  // selection and hidden when nothing is selected.
  struct Case {
    const char* what;
    QTreeWidgetItem* selected;
    bool open_enabled, view_visible, manage_visible;
  } cases[] = {
      {"nothing", nullptr, false, false, false},
      {"a category", category(0), false, true, true},
      {"a rule", category(0)->child(0), true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window_->栏目框.setCurrentItem(c.selected);
    // The states are set when the menu opens, so each case selects first and then opens the menu.
    on_tree_right_click();
    EXPECT_TRUE(menu("栏目菜单").isVisible());
    EXPECT_EQ(item("在浏览器中打开").isEnabled(), c.open_enabled);
    EXPECT_EQ(item("查看入库文章").isVisible(), c.view_visible);
    EXPECT_EQ(item("管理方案").isVisible(), c.manage_visible);
    menu("栏目菜单").hide();
  }
}

TEST_F(MainWindowTest, OpenRuleSiteOpensOnlyWebAddressesOfKnownRules) {
  QTreeWidgetItem* news = category(0);
  window_->栏目框.setCurrentItem(news->child(0));
  // Only this first rule has a web address, so only it may produce a browser prompt.
  item("在浏览器中打开").trigger();
  ASSERT_EQ(browser_prompts().size(), 1u);
  EXPECT_EQ(browser_prompts()[0].text, "http://a.example/list");

  window_->栏目框.setCurrentItem(news->child(1));  // a file: address
  item("在浏览器中打开").trigger();
  window_->栏目框.setCurrentItem(news);  // a category
  item("在浏览器中打开").trigger();
  // The item is a child of the category and carries a rule id in the same role, but the rule table
  // has no rule 150.
  auto* unknown = new QTreeWidgetItem(news);  // a rule id the rule table does not hold
  unknown->setData(0, Qt::UserRole, 150);
  window_->栏目框.setCurrentItem(unknown);
  item("在浏览器中打开").trigger();
  // The file: address, the category and the unknown id each opened nothing, so the count is still
  // the one from the first rule.
  EXPECT_EQ(browser_prompts().size(), 1u);
}

TEST_F(MainWindowTest, ExpandTreeOpensEveryCategory) {
  // Collapsing first makes the expansion observable whatever state start-up left the category in.
  category(0)->setExpanded(false);
  item("展开列表").trigger();
  EXPECT_TRUE(category(0)->isExpanded());
  EXPECT_TRUE(category(1)->isExpanded());
}

TEST_F(MainWindowTest, OptionOpenersChooseTheStartPage) {
  struct Case {
    const char* item;
    int tab;
  } cases[] = {{"新建一个监控方案", 1}, {"管理方案", 0}, {"选项设置", 3}};
  for (const Case& c : cases) {
    // Reset before each trigger so every check sees only the tab chosen by that item.
    options_start_tab = -1;
    item(c.item).trigger();
    EXPECT_EQ(options_start_tab, c.tab) << c.item;
  }
}

TEST_F(MainWindowTest, AboutBoxHasItsTitleAndInformationIcon) {
  item("关于").trigger();
  auto seen = prompts_.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "关于 沃兰网站更新监控工具"_gbk);
  // The icon is the only flag set on the about prompt.
  EXPECT_EQ(seen[0].flags, platform::kIconInformation);
  EXPECT_NE(seen[0].text.find("沃兰博客"_gbk), std::string::npos);
}

TEST_F(MainWindowTest, WithoutAServerTheStandInShowsTheHomePage) {
  EXPECT_TRUE(window_->网页框.isVisible());
  // The view keeps the address it was given, and its displayed text is checked separately, so a
  // view that only records an address would fail.
  EXPECT_EQ(window_->网页框.address(),
            "http://vorlan.invalid/zt/softnews.php?w=735&h=410&s=win10&n=qerrit&v=2.18");
  EXPECT_NE(platform::from_qstring(window_->网页框.toPlainText()).find("沃兰新文章监控提醒"_gbk),
            std::string::npos);
}

}  // namespace
