// The DataGrid unit: a grid of GBK text cells with typed columns (text, number, drop-down
// list), at most one fixed row and one fixed column (shown as the grid's headers, so they stay
// in view while scrolling), a cursor cell, and the events the windows bind: cursor moved, edit
// begins, edit finished, key down and right button up.
//
// Rows and columns are counted from 0 and include the fixed ones, as the windows address
// them; cell (0, 0) of a grid with a fixed row and column is the corner.
#pragma once

#include <QTableView>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class GridModel;

enum class ColumnKind { Text, Number, DropDown };

class DataGrid : public QTableView {
  Q_OBJECT

 public:
  explicit DataGrid(QWidget* parent = nullptr);

  // Back to the empty layout: one cell, no fixed row or column, text columns. (Not named
  // reset: that is the view's own virtual slot, called on every model reset.)
  void reset_grid();

  int row_count() const;
  int column_count() const;
  // New cells are empty; a fixed row or column beyond the grid is dropped.
  void set_row_count(int rows);
  void set_column_count(int columns);
  int fixed_rows() const;
  int fixed_columns() const;
  // 0 or 1. A grid of one row (or column) may have it fixed: it then shows its header alone.
  void set_fixed_rows(int rows);
  void set_fixed_columns(int columns);

  std::string cell(int row, int column) const;
  // Out-of-range cells are ignored.
  void set_cell(int row, int column, std::string_view gbk);
  // Writes a block of cells starting at (row, column) at once, clipped to the grid.
  void set_cells(const std::vector<std::vector<std::string>>& block, int row = 0, int column = 0);

  // An empty row or column at a position; one outside the normal rows/columns appends.
  void insert_row(int position);
  void insert_column(std::string_view heading, int position);
  // Out-of-range positions and fixed rows are left alone.
  void delete_row(int position);

  void set_column_kind(int column, ColumnKind kind, std::vector<std::string> items = {});
  ColumnKind column_kind(int column) const;

  // The cursor cell, -1 and -1 without one.
  int cursor_row() const;
  int cursor_column() const;
  void set_cursor(int row, int column);

  // Whether the user may edit the normal cells.
  void set_editable(bool editable);
  bool editable() const;
  // Keeps one cell of an editable grid from editing (until reset_grid), for a reason the caller
  // names by a number of its own; the first reason given for a cell stands.
  void keep_cell(int row, int column, int why);
  // The reason a cell is kept for; none for a cell that is not.
  std::optional<int> why_kept(int row, int column) const;
  // The reasons cells are kept for, each once, smallest first.
  std::set<int> kept_reasons() const;
  bool cell_editable(int row, int column) const;

  // The text the last finished edit handed over, as the user typed it: where the cell holds "?"
  // for a character the program's text cannot hold, this still holds the character.
  const QString& edited_text() const;

  // Column widths fitted to their texts, none wider than max_width.
  void fit_columns(int max_width);
  // The column width that shows a text whole in a cell, in the grid's font and style.
  int fitting_width(std::string_view gbk) const;

 signals:
  void cursor_moved(int row, int column);
  void edit_begins(int row, int column);
  // The cell already holds the new text.
  void edit_finished(int row, int column);
  // The user tried to edit a cell kept from editing, alone or with the whole grid (a double
  // click, F2 or a character typed on it).
  void edit_refused(int row, int column);
  void key_down(int key, int modifiers);
  void right_button_up(int x, int y);

 protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void commitData(QWidget* editor) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void show_headers();
  void fit_corner();
  // Grid coordinates of a model index.
  int grid_row(const QModelIndex& index) const;
  int grid_column(const QModelIndex& index) const;

  GridModel* model_;
  QPersistentModelIndex editing_;  // the cell whose editor is open
  int committed_row_ = -1;
  int committed_column_ = -1;
};

}  // namespace platform::ui
