/*
 * Checks that register_row_colours paints alternating row colours on a tree widget and can be
 * called again on the same widget, and that the 行高 setting fixes the row height of 文章列表框 after
 * start().
 */
#include "monitor/row_style.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTreeWidget>

#include "tests/monitor/monitor_fixture.h"

namespace {

// Samples one pixel of the rendered viewport, a quarter of the row width right of the row's
// centre, which lands in the row's fill.
QColor cell_colour(QTreeWidget& list, int row) {
  QImage image = list.viewport()->grab().toImage();
  QRect rect = list.visualItemRect(list.topLevelItem(row));
  return image.pixelColor(rect.center().x() + rect.width() / 4, rect.center().y());
}

}  // namespace

TEST(RowStyle, AlternatingColoursAndReRegistration) {
  QTreeWidget list;
  list.setColumnCount(2);
  list.resize(300, 300);
  for (int i = 0; i < 5; ++i) new QTreeWidgetItem(&list, {QString(), QString()});
  list.show();
  // The colours are passed with red in the low byte: 0x0000FF reads back as QColor(255, 0, 0).
  register_row_colours(list, 0x0000FF, 0x00FF00);  // red, green
  for (int row : {0, 2, 4}) EXPECT_EQ(cell_colour(list, row), QColor(255, 0, 0)) << row;
  for (int row : {1, 3}) EXPECT_EQ(cell_colour(list, row), QColor(0, 255, 0)) << row;
  register_row_colours(list, 0xFF0000, -1);  // blue, the design colour
  EXPECT_EQ(cell_colour(list, 0), QColor(0, 0, 255));
  EXPECT_EQ(cell_colour(list, 1), QColor(251, 251, 251));
  // Another list keeps its own look.
  QTreeWidget other;
  EXPECT_NE(other.itemDelegate(), list.itemDelegate());
}

TEST_F(MonitorTest, RowHeightFromTheSettings) {
  struct Case {
    std::string setting;
    int height;
  } cases[] = {{"", 30}, {"行高=17\r\n", 30}, {"行高=18\r\n", 18}, {"行高=40\r\n", 40}};
  make_database();
  // A missing key and a height below 18 both give 30, while 18 and 40 are used as written.
  for (const Case& c : cases) {
    write_settings(c.setting);
    start();
    new QTreeWidgetItem(&window_->文章列表框, {"1", "a", "b"});
    EXPECT_EQ(window_->文章列表框.visualItemRect(window_->文章列表框.topLevelItem(0)).height(),
              c.height)
        << c.setting;
  }
}
