// The table designer: a modal window whose grid lists a table's fields (name, display type,
// maximum text length), to create a new table or change an existing one. The rows are mirrored
// in design records, which creation and rebuild read.
#pragma once

#include <QPushButton>
#include <string>
#include <vector>

#include "dbmanager/table_definition.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/window.h"

namespace dunlin {

struct DesignerState {
  int designer_mode = 1;  // 1 create, 0 modify
  std::string designer_table_name;
  std::vector<DesignField> design_fields;
  // The modified table's columns as the engine reports them when the window opened.
  std::vector<std::string> loaded_column_names;
  bool up_key_pressed = false;
};
DesignerState& designer();

struct TableDesignerWindow {
  explicit TableDesignerWindow(platform::ui::Window& w);

  platform::ui::Window& window;
  platform::ui::DataGrid& 高级表格1;
  QPushButton& 按钮_向前插入字段;
  QPushButton& 按钮_向后插入字段;
  QPushButton& 按钮_删除字段;
  QPushButton& 按钮_确定;
  QPushButton& 按钮_取消;
};

// Show the window modal and return when it closes.
void open_designer_for_create();
void open_designer_for_modify();
// Builds and shows the window (its created handler included) without waiting; false when it
// closed at once (the table is gone or unreadable).
bool load_table_designer(int mode, const std::string& table_name);
void unload_table_designer();
// The loaded window; only valid between load and unload.
TableDesignerWindow& table_designer_window();
// Whether the window is loaded and not yet closed.
bool table_designer_open();

void designer_created();
void setup_design_grid();
// Fills the grid from the table's stored definition; false (with a message) when the
// table's columns or definition cannot be read.
bool load_table_definition();
void rebuild_design_records();
void renumber_design_rows();
// The index in the list of the record of a grid field row (rows from 1): the list's length
// (an append) beyond the last row's record, -1 for a row below 1.
int design_row_to_record_index(const std::vector<DesignField>& fields, int row);
void insert_design_row(bool before);
void sync_design_row(int row, int record);
// The cell edited, wherever the edit left the cursor (Tab moves it on first).
void on_design_cell_edited(int row, int column);
void delete_design_field();
void remove_design_row(int row);
void on_design_key_down(int key);
void on_design_cursor_moved(int row, int column);
void close_table_designer();
// "确定": checks the design, then creates the table or rebuilds it; the window closes when that
// succeeded.
void confirm_table_design();

}  // namespace dunlin
