#include <QGroupBox>
#include <QTest>

#include "platform/ui/splitter_bar.h"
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
