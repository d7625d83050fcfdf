// The record grid: a table or view shown with its first row_limit rows, its definition and
// summary, in-place editing of a table's cells, and filling a grid from rows of texts.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class QComboBox;

namespace platform::ui {
class DataGrid;
}

namespace platform {
class SqliteTable;
}

namespace dunlin {

struct ManagerWindow;

// Reads the table or view into the grid, its first row_limit rows and its row count; the user
// may stop a long read. A failure clears the view and shows the engine's message. The name is
// given as the file stores it.
void show_table_or_view(const std::string& stored_name, int item_data);
// Shows the table or view selected in the structure tree; clears the view for a root or no
// selection.
void show_selected_object();
void refresh_current_object();
// Why the records of the open table can only be viewed; empty when they can be written.
std::string read_only_reason(const platform::SqliteTable& table);

void clear_table_view();

// Fills a grid from rows of texts: with `header` the first row becomes the fixed header row;
// with `number_column` a fixed column "序号" numbers the rows.
void fill_grid_from_array(platform::ui::DataGrid& grid,
                          const std::vector<std::vector<std::string>>& rows, bool header = false,
                          bool number_column = true);
void fill_combo_from_texts(QComboBox& combo, const std::vector<std::string>& texts,
                           int selection = 0);
void fill_combo_with_numbers(QComboBox& combo, int first, int last, int selection = 0);

void on_grid_edit_begin(int row, int column);
void on_grid_edit_end(int row, int column);
void on_grid_cursor_moved(int row, int column);

void bind_record_grid(ManagerWindow& w);

}  // namespace dunlin
