#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

#include "platform/text.h"
#include "platform/ui/elided_line.h"
#include "platform/ui/splitter_bar.h"
#include "platform/ui/widgets.h"
#include "tests/dbmanager/manager_fixture.h"

using namespace dunlin_test;

using ManagerLayout = ManagerTest;

TEST_F(ManagerLayout, TheSplitterBarMovesTheBoundaryBetweenTreeAndGrid) {
  start();
  platform::ui::SplitterBar& bar = w().window.unit<platform::ui::SplitterBar>("分隔条1");
  QWidget& definition_group = w().window.unit<QGroupBox>("分组框1");
  QWidget& tree = w().树型框1;
  QWidget& grid = w().高级表格1;
  struct Case {
    int drag;
    int bar_x;  // where the bar ends up: the tree and the grid keep a usable width
  } cases[] = {{-60, 161}, {100, 261}, {-1000, 125}, {1000, 485}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag);
    const QPoint grip(2, 100);
    QTest::mousePress(&bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(&bar, grip + QPoint(c.drag, 0));
    // The pointer is let go over the bar where it now stands.
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, grip);
    EXPECT_EQ(bar.x(), c.bar_x);
    // The gaps around the bar stay as designed: 5 pixels on the left, 7 on the right.
    EXPECT_EQ(tree.x() + tree.width(), c.bar_x - 5);
    EXPECT_EQ(w().组合框_显示内容.x() + w().组合框_显示内容.width(), c.bar_x - 5);
    for (QWidget* unit : {&definition_group, &grid}) {
      EXPECT_EQ(unit->x(), c.bar_x + 4 + 7);
      EXPECT_EQ(unit->x() + unit->width(), 616);  // the right edge stays
    }
    // The summary line shares its row with the log's buttons: it never covers them.
    QWidget& summary = w().编辑框_表基本信息;
    EXPECT_EQ(summary.x(), std::max(c.bar_x + 4 + 7, 232));
    EXPECT_EQ(summary.x() + summary.width(), 616);
    EXPECT_EQ(w().编辑框_表或视图定义.width(), definition_group.width() - 16);
    // The units that are no part of either column stay put.
    EXPECT_EQ(w().分组框_字段读写.x(), 624);
    EXPECT_EQ(w().编辑框_操作日志.geometry(), QRect(8, 472, 608, 64));
  }
}

TEST_F(ManagerLayout, TheRecordAreaGrowsWithTheWindowAndShrinksBackToTheDesign) {
  start();
  QWidget& window = w().window;
  auto unit = [&](const char* name) -> QWidget& {
    return *window.findChild<QWidget*>(QString::fromUtf8(name));
  };
  // Each unit's designed place, and how it follows 300 more pixels of width and 200 of height.
  struct Case {
    const char* name;
    QRect design;
    QRect grown;
  } cases[] = {
      {"树型框1", {8, 80, 208, 368}, {8, 80, 208, 568}},
      {"分隔条1", {221, 56, 4, 412}, {221, 56, 4, 612}},
      {"分组框1", {232, 56, 384, 56}, {232, 56, 684, 56}},
      {"编辑框_表或视图定义", {8, 16, 368, 32}, {8, 16, 668, 32}},
      {"高级表格1", {232, 120, 384, 328}, {232, 120, 684, 528}},
      {"编辑框_表基本信息", {232, 451, 384, 16}, {232, 651, 684, 16}},
      {"标签2", {8, 452, 64, 16}, {8, 652, 64, 16}},
      {"超级按钮_写日志到文件", {88, 448, 72, 24}, {88, 648, 72, 24}},
      {"超级按钮_清除日志", {160, 448, 56, 24}, {160, 648, 56, 24}},
      {"编辑框_操作日志", {8, 472, 608, 64}, {8, 672, 908, 64}},
      // The value panel and the link labels keep their size at the right.
      {"分组框_字段读写", {624, 56, 168, 392}, {924, 56, 168, 392}},
      {"标签7", {624, 472, 170, 32}, {924, 672, 170, 32}},
      {"标签8", {624, 504, 166, 30}, {924, 704, 166, 30}},
      {"标签6", {8, 40, 776, 2}, {8, 40, 1076, 2}},
      {"组合框_显示内容", {80, 56, 136, 20}, {80, 56, 136, 20}},
  };
  const QSize design = window.size();
  for (QSize size : {design + QSize(300, 200), design - QSize(0, 100), design}) {
    window.resize(size);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << size.width() << "x" << size.height());
      // Lower than the design, the design stands (narrower: see below).
      EXPECT_EQ(unit(c.name).geometry(), size.width() > design.width() ? c.grown : c.design);
    }
  }

  // The splitter bar still divides the grown window: the grid keeps the room it gained.
  window.resize(design + QSize(300, 200));
  platform::ui::SplitterBar& bar = *window.findChild<platform::ui::SplitterBar*>();
  const QPoint grip(2, 100);
  QTest::mousePress(&bar, Qt::LeftButton, {}, grip);
  QTest::mouseMove(&bar, grip + QPoint(600, 0));
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, grip);
  EXPECT_EQ(bar.x(), 785);  // the grid keeps its narrowest usable width
  EXPECT_EQ(w().高级表格1.geometry(), QRect(796, 120, 120, 528));
  // Shrinking back gives the grid that width at least, with the bar as far right as it may be.
  window.resize(design);
  EXPECT_EQ(bar.x(), 485);
  EXPECT_EQ(w().高级表格1.geometry(), QRect(496, 120, 120, 328));
  EXPECT_EQ(w().树型框1.geometry(), QRect(8, 80, 472, 368));
}

// The summary line of a big table is wider than the line at the window's design size: it shows
// its start and its end, cut between clauses (after a "，" or "。") with "…" for what it leaves
// out, so that no number is cut and the row counts stay whole; it holds the whole text, and with
// room enough it shows all of it.
TEST_F(ManagerLayout, ASummaryWiderThanItsLineIsCutBetweenClauses) {
  struct Case {
    const char* whole;
    const char* kept;  // the start that stays whole
  } cases[] = {
      {"共2500000条记录，显示前1000条，耗时164毫秒。可直接修改文本字段。",
       "共2500000条记录，显示前1000条，"},
      {"共40000000条记录，显示前1000条，耗时1056毫秒。可直接修改文本字段（含无法读出字节的字段值除"
       "外）。",
       "共40000000条记录，显示前1000条，"},
      {"已数到40000000条记录（计数已停止，未数完），显示前1000条，耗时1056毫秒。",
       "已数到40000000条记录（计数已停止，未数完），显示前1000条，"},
      {"计数已停止，记录总数未知，显示前1000条，耗时31056毫秒。可直接修改文本字段。",
       "计数已停止，记录总数未知，显示前1000条，"},
  };
  start();
  QLineEdit& summary = w().编辑框_表基本信息;
  const QString gap = QString::fromUtf8("…");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.whole);
    const QString whole = QString::fromUtf8(c.whole);
    platform::ui::set_text(summary, platform::from_qstring(whole));
    const QString shown = platform::ui::shown_text(summary);
    EXPECT_NE(shown, whole);
    EXPECT_LT(summary.fontMetrics().horizontalAdvance(shown), summary.width());
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.kept))) << shown.toStdString();
    // What is left out is whole clauses: each side of the "…" ends or begins at a clause's edge.
    const qsizetype cut = shown.indexOf(gap);
    ASSERT_GE(cut, 0) << shown.toStdString();
    const QString head = shown.left(cut), tail = shown.mid(cut + 1);
    EXPECT_TRUE(whole.startsWith(head) &&
                (head.endsWith(QString::fromUtf8("，")) || head.endsWith(QString::fromUtf8("。"))))
        << shown.toStdString();
    EXPECT_TRUE(whole.endsWith(tail)) << shown.toStdString();
    if (!tail.isEmpty()) {
      const QChar before = whole.at(whole.size() - tail.size() - 1);
      EXPECT_TRUE(before == QChar(0xFF0C) || before == QChar(0x3002)) << shown.toStdString();
    }
    EXPECT_EQ(summary.text(), whole);
  }

  w().window.resize(w().window.size() + QSize(300, 0));
  EXPECT_EQ(platform::ui::shown_text(summary), summary.text());
}

// The window narrows no further than its layout stays whole: the record column (the definition
// box, the grid and the summary line) gives up its width down to a usable one, and the value
// panel and the link labels keep their size inside the window, as does every tool-bar button.
TEST_F(ManagerLayout, TheWindowIsNeverNarrowerThanItsLayoutNeeds) {
  start();
  QWidget& window = w().window;
  const QSize design = window.size();
  QWidget& definition_group = w().window.unit<QGroupBox>("分组框1");
  auto whole = [&] {
    const int width = window.width();
    for (QWidget* unit : std::initializer_list<QWidget*>{
             &w().分组框_字段读写, &w().标签7, &w().标签8, &w().编辑框_操作日志, &w().工具条1}) {
      SCOPED_TRACE(unit->objectName().toStdString());
      EXPECT_LE(unit->x() + unit->width(), width);
    }
    // The record column keeps a usable width and stays left of the value panel.
    for (QWidget* unit : std::initializer_list<QWidget*>{&definition_group, &w().高级表格1,
                                                         &w().编辑框_表基本信息}) {
      SCOPED_TRACE(unit->objectName().toStdString());
      EXPECT_GE(unit->width(), 120);
      EXPECT_LT(unit->x() + unit->width(), w().分组框_字段读写.x());
    }
    EXPECT_EQ(w().分组框_字段读写.size(), QSize(168, 392));
    for (QAction* button : w().工具条1.actions()) {
      if (button->isSeparator()) continue;
      const QWidget* shown = w().工具条1.widgetForAction(button);
      ASSERT_NE(shown, nullptr) << button->text().toStdString();
      EXPECT_TRUE(shown->isVisible()) << button->text().toStdString();
    }
  };
  // A little narrower than the design: the record column gives the width up.
  window.resize(design - QSize(40, 0));
  EXPECT_EQ(window.width(), design.width() - 40);
  EXPECT_EQ(w().高级表格1.width(), 384 - 40);
  EXPECT_EQ(w().分组框_字段读写.x(), 624 - 40);
  whole();
  // Far narrower: the window stops at the least width that keeps the layout whole.
  window.resize(300, design.height());
  EXPECT_GT(window.width(), 300);
  EXPECT_LT(window.width(), design.width() - 40);
  whole();
  // Back at its design's width, every unit is where it was designed.
  window.resize(design);
  EXPECT_EQ(w().高级表格1.geometry(), QRect(232, 120, 384, 328));
}
