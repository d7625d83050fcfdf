/*
 * Runs the monitor's start-up in a scratch program directory and checks what the user sees. The
 * settings file and the vorlan.sdb database are written first with write_settings and
 * make_database, then start() or run_monitor builds the window. The tests read prompts_, widget
 * states, the category tree and the rule table. exit_cleanup tears a start down when a test starts
 * again inside a loop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "engine/database.h"
#include "engine/rule_table.h"
#include "monitor/category_tree.h"
#include "monitor/startup.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window.h"
#include "tests/monitor/monitor_fixture.h"

using platform::ui::text_of;

namespace {
// Tree item texts are QStrings, and toStdString gives UTF-8, so they compare with plain literals.
// Texts read through text_of are compared with _gbk literals instead.
std::string utf8(const QString& s) {
  return s.toStdString();
}
}  // namespace

// Without vorlan.sdb there is one error box, and both 运行 and 一键提取 are disabled. The categories and
// the [数据] note, with <br> turned into CRLF, still load, a close is requested, and no database
// file is created.
TEST_F(MonitorTest, WithoutDatabaseTheBoxShowsOnceAndTheRestOfStartUpStillRuns) {
  write_settings("类别=<新闻><博客>\r\n");
  test_support::write_file(dir_.file("vorlan.ini"),
                           test_support::read_file(dir_.file("vorlan.ini")) +
                               platform::utf8_to_gbk("[数据]\r\n内容=第一行<br>第二行\r\n"));
  start();
  auto seen = prompts_.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text,
            "数据库文件 vorlan.sdb 不存在，无法工作！\r\n\r\n\r\n请到 沃兰博客 下载完整版本！"_gbk);
  EXPECT_EQ(seen[0].title, "启动失败"_gbk);
  EXPECT_EQ(seen[0].flags, platform::kIconError);
  EXPECT_FALSE(window_->运行.isEnabled());
  EXPECT_FALSE(window_->一键提取.isEnabled());
  ASSERT_EQ(window_->栏目框.topLevelItemCount(), 2);
  EXPECT_EQ(utf8(window_->栏目框.topLevelItem(1)->text(0)), "博客");
  EXPECT_EQ(text_of(window_->编辑框1), "第一行\r\n第二行"_gbk);
  EXPECT_TRUE(main_close_requested());
  EXPECT_FALSE(platform::file_exists(dir_.file("vorlan.sdb")));
}

TEST_F(MonitorTest, JunkDatabaseFileFailsToOpenAndOneShotStaysEnabled) {
  // A file that exists but is not a database gives a box with no icon flags. It leaves 一键提取
  // enabled and requests no close, unlike a missing file.
  test_support::write_file(dir_.file("vorlan.sdb"), std::string(2048, 'x'));
  start();
  auto seen = prompts_.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "数据库打开失败！"_gbk);
  EXPECT_EQ(seen[0].flags, 0);
  EXPECT_FALSE(window_->运行.isEnabled());
  EXPECT_TRUE(window_->一键提取.isEnabled());
  EXPECT_FALSE(main_close_requested());
  EXPECT_FALSE(main_db.is_open());
}

TEST_F(MonitorTest, TreeShowsEachCategoryWithItsRulesTickedByIsdo) {
  // Spaces inside the second pair of brackets still yield a second category node.
  write_settings("类别=<新闻>< 博客 >\r\n");
  make_database(
      "insert into rule(id,class,name,url,isdo,type) values(1,1,'甲','http://a/',1,0);"
      "insert into rule(id,class,name,url,isdo,type) values(2,2,'乙','http://b/',0,0);"
      "insert into rule(id,class,name,url,isdo,type) values(3,1,'丙','http://c/',3,0);"
      "insert into rule(id,class,name,url,isdo,type) values(4,7,'丁','http://d/',1,0);"
      "insert into rule(id,class,name,url,isdo,type) values(250,1,'戊','http://e/',0,0);");
  start();
  EXPECT_TRUE(prompts_.seen().empty());
  EXPECT_TRUE(window_->运行.isEnabled());
  QTreeWidget& tree = window_->栏目框;
  ASSERT_EQ(tree.topLevelItemCount(), 2);
  QTreeWidgetItem* news = tree.topLevelItem(0);
  QTreeWidgetItem* blog = tree.topLevelItem(1);
  // Category nodes carry negative data, -11 for the first category and -12 for the second, while a
  // rule node carries its rule id, as 250 shows.
  EXPECT_EQ(tree_item_data(news), -11);
  EXPECT_EQ(tree_item_data(blog), -12);
  EXPECT_TRUE(news->isExpanded());
  ASSERT_EQ(news->childCount(), 2);  // 丙 is disabled, 丁's category is not listed
  // A rule node reads "name [id]" and is ticked when isdo is 1 and unticked when it is 0.
  EXPECT_EQ(utf8(news->child(0)->text(0)), "甲 [1]");
  EXPECT_EQ(news->child(0)->checkState(0), Qt::Checked);
  EXPECT_EQ(utf8(news->child(1)->text(0)), "戊 [250]");
  EXPECT_EQ(tree_item_data(news->child(1)), 250);
  EXPECT_EQ(news->child(1)->checkState(0), Qt::Unchecked);
  ASSERT_EQ(blog->childCount(), 1);
  EXPECT_EQ(blog->child(0)->checkState(0), Qt::Unchecked);
  // Every rule is in the rule table, with or without a node.
  EXPECT_EQ(rule_cell(3, kRuleName), "丙"_gbk);
  EXPECT_EQ(rule_cell(4, kRuleUrl), "http://d/");
  EXPECT_EQ(rule_cell(250, kRuleName), "戊"_gbk);
}

TEST_F(MonitorTest, TickingACategoryTicksItsRules) {
  write_settings("类别=<新闻>\r\n");
  make_database(
      "insert into rule(id,class,name,url,isdo,type) values(1,1,'a','http://a/',1,0);"
      "insert into rule(id,class,name,url,isdo,type) values(2,1,'b','http://b/',0,0);");
  start();
  QTreeWidgetItem* news = window_->栏目框.topLevelItem(0);
  // Ticking a category ticks each of its rules and unticking clears them, but ticking one rule
  // leaves its siblings as they were.
  news->setCheckState(0, Qt::Checked);
  EXPECT_EQ(news->child(0)->checkState(0), Qt::Checked);
  EXPECT_EQ(news->child(1)->checkState(0), Qt::Checked);
  news->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(news->child(0)->checkState(0), Qt::Unchecked);
  news->child(1)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(news->child(0)->checkState(0), Qt::Unchecked);
}

TEST_F(MonitorTest, RefreshIsRefusedWhileMonitoringRuns) {
  write_settings("类别=<新闻>\r\n");
  make_database("insert into rule(id,class,name,url,isdo,type) values(1,1,'a','http://a/',0,0);");
  start();
  window_->栏目框.topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
  // Whether monitoring runs is read from the 运行 button's text. With 停止监控 the refresh is refused
  // and the tick is kept. With 监控勾选 the tree is rebuilt from isdo, which is 0 here, so the tick
  // goes.
  platform::ui::set_text(window_->运行, "停止监控"_gbk);
  menu_refresh_rules();
  ASSERT_EQ(prompts_.seen().size(), 1u);
  EXPECT_EQ(prompts_.seen()[0].text, "请先停止进行中的任务！"_gbk);
  EXPECT_EQ(window_->栏目框.topLevelItem(0)->child(0)->checkState(0), Qt::Checked);
  platform::ui::set_text(window_->运行, "监控勾选"_gbk);
  menu_refresh_rules();
  EXPECT_EQ(window_->栏目框.topLevelItem(0)->child(0)->checkState(0), Qt::Unchecked);
}

TEST_F(MonitorTest, SettingsShapeTheWindow) {
  // A size of -1: the screen's available area.
  struct Case {
    // Missing, negative or non-numeric values fall back to 1000 by 720, a frequency of 600 and the
    // default label.
    std::string settings;
    int width, height;
    std::string label, frequency;
  } cases[] = {
      {"", 1000, 720, "沃兰网站新文章提醒工具", "600"},
      {"高度=540\r\n宽度=780\r\n别名=我的监控\r\n频率=30\r\n", 780, 540, "我的监控", "30"},
      {"高度=-5\r\n宽度=abc\r\n别名=\r\n频率=\r\n", 1000, 720, "沃兰网站新文章提醒工具", "600"},
      // Larger than the screen: the close button would be out of reach.
      {"高度=99999\r\n宽度=2147483648\r\n", -1, -1, "沃兰网站新文章提醒工具", "600"},
      {"高度=500\r\n宽度=99999\r\n", -1, 500, "沃兰网站新文章提醒工具", "600"},
  };
  make_database();
  for (const Case& c : cases) {
    write_settings(c.settings);
    start();
    const QRect area = platform::ui::available_area(window_->window);
    ASSERT_GT(area.width(), 760);  // the cases above fit the test screen
    ASSERT_GT(area.height(), 540);
    // Each side is limited on its own: a height of 500 stays while a width of 99999 becomes the
    // available width. 2147483648 does not fit an int and is also taken as too large.
    EXPECT_EQ(window_->window.width(), c.width < 0 ? area.width() : c.width) << c.settings;
    EXPECT_EQ(window_->window.height(), c.height < 0 ? area.height() : c.height) << c.settings;
    EXPECT_EQ(platform::gbk_to_utf8(text_of(window_->软件名标签)), c.label);
    EXPECT_EQ(platform::gbk_to_utf8(text_of(window_->频率框)), c.frequency);
    // Tears the window down before the next case calls start() again.
    exit_cleanup();
  }
}

TEST(MonitorProgram, EndsByItselfWithoutItsDatabase) {
  test_support::TempDir dir;
  platform::ScriptedPrompts prompts;
  platform::set_program_dir(dir.path());
  EXPECT_EQ(run_monitor(), 0);  // returns without entering the message loop
  // Resets the program directory, so later tests do not use this temporary one.
  platform::set_program_dir({});
  EXPECT_EQ(prompts.seen().size(), 1u);
  EXPECT_EQ(main_window, nullptr);
}

TEST(MonitorProgram, AStopSignalDuringAStartUpBoxEndsItBeforeTheWindowRuns) {
  test_support::TempDir dir;
  test_support::write_file(dir.file("vorlan.sdb"), std::string(2048, 'x'));
  platform::set_program_dir(dir.path());
  // The signal's call runs in the box's own loop, before the program's loop has begun.
  platform::set_prompt_responder([](const platform::Prompt&) {
    end_from_outside();
    return platform::PromptReply{};
  });
  bool loop_ran = false;
  QObject guard;
  // Fires only if run_monitor reaches the program's loop. Tying the timer to guard drops the call
  // once guard is destroyed, so it cannot fire in a later test.
  QTimer::singleShot(3000, &guard, [&] {
    loop_ran = true;
    QCoreApplication::quit();
  });
  EXPECT_EQ(run_monitor(), 0);
  platform::set_prompt_responder({});
  platform::set_program_dir({});
  EXPECT_FALSE(loop_ran);
  // The program would end here; this process goes on, so its quit is taken back by a loop.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
  EXPECT_EQ(main_window, nullptr);
}
