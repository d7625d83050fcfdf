/*
 * Exercises DataGrid, a Qt item view addressed in grid coordinates where the fixed rows and
 * columns come first, while its model indexes only the normal cells and shows the fixed ones as
 * header data. The helpers read a whole column and open a cell's editor as a double click would,
 * mapping grid coordinates to a model index. The tests cover inserting and deleting rows and
 * columns, the cursor and edit signals, typed editors, byte-exact round trips through unchanged
 * editors, the corner button's width and how a text too wide for its column is cut.
 */
#include "platform/ui/data_grid.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>

#include "platform/text.h"

using platform::ui::ColumnKind;
using platform::ui::DataGrid;

namespace {

// Includes fixed rows, so each expected vector starts with the header text.
std::vector<std::string> column(const DataGrid& grid, int c) {
  std::vector<std::string> texts;
  for (int r = 0; r < grid.row_count(); ++r) texts.push_back(grid.cell(r, c));
  return texts;
}

// Opens the editor of a cell as a double click would.
QWidget* open_editor(DataGrid& grid, int row, int col) {
  // Model indexes leave out fixed rows and columns, so with one fixed row grid row 2 is model row
  // 1.
  QModelIndex index = grid.model()->index(row - grid.fixed_rows(), col - grid.fixed_columns());
  grid.setCurrentIndex(index);
  static_cast<QAbstractItemView&>(grid).edit(index);
  // The editor is found as a visible line edit or combo box in the viewport; nullptr means none
  // opened, which the tests use to check read-only cells.
  for (QWidget* w : grid.viewport()->findChildren<QWidget*>())
    if (w->isVisible() && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w))) return w;
  return nullptr;
}

}  // namespace

TEST(DataGrid, RowsAndColumnsInsertedAndDeletedAtPositions) {
  DataGrid grid;
  grid.set_row_count(3);
  grid.set_column_count(1);
  grid.set_cells({{"h"}, {"a"}, {"b"}});
  grid.set_fixed_rows(1);
  // From h, a, b this gives h, a, empty, b, and the next line fills the new row 2 with "new".
  grid.insert_row(2);
  grid.set_cell(2, 0, "new");
  // Row 99 does not exist, so the empty row goes after "b" and becomes row 4.
  grid.insert_row(99);  // beyond the last row: appended
  grid.set_cell(4, 0, "end");
  grid.insert_row(0);  // before the normal rows: appended
  EXPECT_EQ(column(grid, 0), (std::vector<std::string>{"h", "a", "new", "b", "end", ""}));
  // Removes "a"; the next two calls name a fixed row and a row past the end, and both leave the
  // grid as it is.
  grid.delete_row(1);
  grid.delete_row(0);  // the fixed row stays
  grid.delete_row(42);
  EXPECT_EQ(column(grid, 0), (std::vector<std::string>{"h", "new", "b", "end", ""}));

  grid.set_fixed_columns(1);
  // The given text lands in the fixed row's cell of the new column, as cell(0, 1) shows; position
  // 0 lies among the fixed columns, so "last" is appended like the rows were.
  grid.insert_column("mid", 1);
  grid.insert_column("last", 0);  // before the normal columns: appended
  EXPECT_EQ(grid.column_count(), 3);
  EXPECT_EQ(grid.cell(0, 1), "mid");
  EXPECT_EQ(grid.cell(0, 2), "last");
  // Header data comes from the fixed row and column: model column 0 is grid column 1, and model
  // row 0 is grid row 1, which now holds "new".
  EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "mid");
  EXPECT_EQ(grid.model()->headerData(0, Qt::Vertical).toString(), "new");
}

TEST(DataGrid, CursorAndEditEventsUseGridCoordinates) {
  DataGrid grid;
  grid.show();
  grid.set_row_count(3);
  grid.set_column_count(3);
  grid.set_fixed_rows(1);
  grid.set_fixed_columns(1);
  grid.set_cell(2, 2, "old");
  QSignalSpy moved(&grid, &DataGrid::cursor_moved);
  QSignalSpy begins(&grid, &DataGrid::edit_begins);
  QSignalSpy finished(&grid, &DataGrid::edit_finished);
  // No cursor has been set yet, which reads as -1.
  EXPECT_EQ(grid.cursor_row(), -1);
  grid.set_cursor(2, 2);
  ASSERT_EQ(moved.size(), 1);
  // Signal arguments are grid coordinates, (2, 2), not the model's (1, 1).
  EXPECT_EQ(moved[0], (QList<QVariant>{2, 2}));
  auto* editor = qobject_cast<QLineEdit*>(open_editor(grid, 2, 2));
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(begins.size(), 1);
  EXPECT_EQ(begins[0], (QList<QVariant>{2, 2}));
  editor->setText("new");
  // Return commits; processing events lets the commit finish before the spy and the cell are
  // checked.
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  ASSERT_EQ(finished.size(), 1);
  EXPECT_EQ(finished[0], (QList<QVariant>{2, 2}));
  EXPECT_EQ(grid.cell(2, 2), "new");

  grid.set_editable(false);
  // With editing switched off, even a normal cell opens no editor.
  EXPECT_EQ(open_editor(grid, 1, 1), nullptr);
}

TEST(DataGrid, TypedColumnsGiveTheirEditors) {
  DataGrid grid;
  grid.show();
  grid.set_row_count(2);
  grid.set_column_count(2);
  grid.set_column_kind(0, ColumnKind::Number);
  grid.set_column_kind(1, ColumnKind::DropDown, {"TEXT", "INTEGER"});
  auto* number = qobject_cast<QLineEdit*>(open_editor(grid, 0, 0));
  ASSERT_NE(number, nullptr);
  // The number editor refuses characters that cannot belong to a number: the letter goes, the
  // minus sign and the dot stay.
  QTest::keyClicks(number, "-1a2.5");
  EXPECT_EQ(number->text(), "-12.5");
  QTest::keyClick(number, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(grid.cell(0, 0), "-12.5");

  auto* list = qobject_cast<QComboBox*>(open_editor(grid, 1, 1));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  list->setCurrentIndex(1);
  // Moving the cursor commits the open combo box without Return and stores the chosen item's text.
  grid.set_cursor(0, 0);  // moving on commits the editor
  EXPECT_EQ(grid.cell(1, 1), "INTEGER");
}

// An editor left as it was hands back its own text; the cell keeps its bytes, also those that
// are not GBK. A read-only cell opens no editor; reset_grid frees it again.
TEST(DataGrid, UnchangedEditorsKeepTheCellsBytes) {
  DataGrid grid;
  grid.show();
  grid.set_row_count(1);
  grid.set_column_count(3);
  // These bytes are not valid GBK; leaving the editor unchanged must keep them exactly, so the
  // grid cannot simply store the editor's converted text back.
  const std::string not_gbk = "a\xFFz\x81";
  grid.set_cells({{not_gbk, "\xD6\xD0", "locked"}});
  // keep_cell locks the cell and records a reason code, 7, which why_kept returns; an unlocked
  // cell gives nullopt.
  grid.keep_cell(0, 2, 7);
  EXPECT_EQ(grid.why_kept(0, 2), 7);
  EXPECT_EQ(grid.why_kept(0, 1), std::nullopt);
  QSignalSpy finished(&grid, &DataGrid::edit_finished);
  // Both editable cells are opened and confirmed without change, yet edit_finished still fires
  // once for each.
  for (int c = 0; c < 2; ++c) {
    auto* editor = qobject_cast<QLineEdit*>(open_editor(grid, 0, c));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(finished.count(), 2);
  EXPECT_EQ(grid.cell(0, 0), not_gbk);
  EXPECT_EQ(grid.cell(0, 1), "\xD6\xD0");
  EXPECT_FALSE(grid.cell_editable(0, 2));
  EXPECT_EQ(open_editor(grid, 0, 2), nullptr);

  // A real change replaces the stored bytes with the editor's text converted to GBK.
  auto* editor = qobject_cast<QLineEdit*>(open_editor(grid, 0, 0));
  ASSERT_NE(editor, nullptr);
  editor->setText(platform::to_qstring("新"_gbk));
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(grid.cell(0, 0), "新"_gbk);

  // reset_grid drops the locks as well, so after the columns are rebuilt the same cell opens
  // again.
  grid.reset_grid();
  grid.set_column_count(3);
  EXPECT_TRUE(grid.cell_editable(0, 2));
}

TEST(DataGrid, TheCornerShowsItsTextWholeHoweverNarrowTheRowNumbers) {
  struct Case {
    const char* corner;
    int rows;
  } cases[] = {{"序号", 2}, {"序号", 12}, {"序号", 1200}, {"较长的角上文字", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.corner << " " << c.rows);
    DataGrid grid;
    grid.resize(300, 200);
    grid.set_column_count(2);
    grid.set_row_count(c.rows);
    // Cells take GBK bytes, while the width below is measured from the UTF-8 literal, so both must
    // name the same text.
    std::vector<std::vector<std::string>> cells{{platform::utf8_to_gbk(c.corner), "h"}};
    for (int r = 1; r < c.rows; ++r) cells.push_back({std::to_string(r), "x"});
    grid.set_cells(cells);
    grid.set_fixed_rows(1);
    grid.set_fixed_columns(1);
    grid.show();
    QCoreApplication::processEvents();
    // The corner is taken as the grid's first button child.
    auto* corner = grid.findChild<QAbstractButton*>();
    ASSERT_NE(corner, nullptr);
    // Its width must hold the whole text plus the style's header margin on both sides, whether the
    // row numbers are one digit wide or four.
    const int margin = grid.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, corner);
    EXPECT_GE(corner->width(),
              corner->fontMetrics().horizontalAdvance(QString::fromUtf8(c.corner)) + 2 * margin);
  }
}

// A cell shows one line: a text wider than its column shows its start, cut with "…" at the
// column's edge, whatever breaks the text holds.
TEST(DataGrid, ATextWiderThanItsColumnShowsItsStart) {
  struct Case {
    const char* text;
    int width;
  } cases[] = {
      {"a long text of words", 37},  {"a long text of words", 60},
      {"abcdefghij klmnop qrs", 37}, {"很长的中文文本内容比列宽得多", 48},
      {"中文 and words", 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " in " << c.width);
    DataGrid grid;
    grid.resize(300, 200);
    grid.set_column_count(1);
    grid.set_row_count(2);
    grid.setColumnWidth(0, c.width);
    grid.show();
    QCoreApplication::processEvents();
    const QModelIndex cut = grid.model()->index(0, 0), shown = grid.model()->index(1, 0);
    // The start that fits the cell's text room with "…" after it: put in a cell of its own, it
    // is drawn as it is.
    QStyleOptionViewItem option;
    // Builds the option the view would use for the cut cell, to learn how much room its text gets.
    option.initFrom(grid.viewport());
    option.rect = grid.visualRect(cut);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = QString::fromUtf8(c.text);
    // The room is the text rectangle less a margin of the focus-frame metric plus one on each
    // side.
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    const int room =
        grid.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &grid).width() -
        2 * margin;
    const QString start = grid.fontMetrics().elidedText(option.text, Qt::ElideRight, room);
    // Each case must be wider than its column; otherwise nothing would be cut and the check would
    // prove nothing.
    ASSERT_TRUE(start.endsWith(QChar(0x2026)));
    ASSERT_GE(start.size(), 2);
    // Row 1 holds the start already cut; if the grid cuts row 0 at the same point, the two cell
    // images are identical pixel for pixel.
    grid.set_cells({{platform::utf8_to_gbk(c.text)}, {platform::from_qstring(start)}});
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.viewport()->grab(grid.visualRect(cut)).toImage(),
              grid.viewport()->grab(grid.visualRect(shown)).toImage())
        << start.toStdString();
  }
}
