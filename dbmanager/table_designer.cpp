/*
 * Runs the table designer as a modal window, either to create a table (mode 1) or to change one
 * (mode 0). It keeps the grid and a parallel list of DesignField records in step. run_modal loads
 * the window, runs a local event loop until the window hides, then always unloads it. Grid rows
 * count only live records: a deleted record stays in the list with its flag set, and
 * design_row_to_record_index maps a row to a record by counting records not deleted. Confirming
 * validates the records, then creates or rebuilds the table, and closes the window only on
 * success.
 */
#include "dbmanager/table_designer.h"

#include <QEventLoop>
#include <QHeaderView>
#include <QPointer>
#include <memory>

#include "dbmanager/manager.h"
#include "dbmanager/operation_log.h"
#include "dbmanager/structure_tree.h"
#include "dbmanager/table_definition.h"
#include "dbmanager/table_designer_design.h"
#include "dbmanager/table_rebuild.h"
#include "dbmanager/typed_text.h"
#include "platform/prompt.h"
#include "platform/sqlite_table.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"

namespace dunlin {
namespace {

// A window of the main window's: the main window takes it down if it goes first.
QPointer<platform::ui::Window> the_window;
// The unit wrappers point into the window, so they are reset before the window is deleted in
// unload_table_designer.
std::unique_ptr<TableDesignerWindow> the_units;
DesignerState the_state;
// Set by close_table_designer. It tells load_table_designer not to show a window that
// designer_created has already closed, and it stops the cursor handler.
bool closing = false;
// The declarations read by load_table_definition, one per loaded row.
std::vector<ColumnDeclaration> loaded_declarations;

// Valid only between load_table_designer and unload_table_designer, while the_units is set.
platform::ui::DataGrid& grid() {
  return the_units->高级表格1;
}

void bind(TableDesignerWindow& d) {
  QObject* owner = &d.window;
  QObject::connect(&d.按钮_向前插入字段, &QPushButton::clicked, owner,
                   [] { insert_design_row(true); });
  QObject::connect(&d.按钮_向后插入字段, &QPushButton::clicked, owner,
                   [] { insert_design_row(false); });
  QObject::connect(&d.按钮_删除字段, &QPushButton::clicked, owner, delete_design_field);
  QObject::connect(&d.按钮_确定, &QPushButton::clicked, owner, confirm_table_design);
  QObject::connect(&d.按钮_取消, &QPushButton::clicked, owner, close_table_designer);
  QObject::connect(&d.高级表格1, &platform::ui::DataGrid::key_down, owner,
                   [](int key, int) { on_design_key_down(key); });
  QObject::connect(&d.高级表格1, &platform::ui::DataGrid::edit_finished, owner,
                   on_design_cell_edited);
  // Queued: the handler may delete a row, which must not happen inside the view's own
  // handling of the key or click that moved the cursor.
  QObject::connect(&d.高级表格1, &platform::ui::DataGrid::cursor_moved, owner,
                   on_design_cursor_moved, Qt::QueuedConnection);
}

void run_modal(int mode, const std::string& table_name) {
  if (load_table_designer(mode, table_name)) {
    QEventLoop loop;
    // Hiding the window ends the loop, and the unload that follows runs whether loading succeeded
    // or failed.
    the_window->on_hidden = [&loop] { loop.quit(); };
    loop.exec();
  }
  unload_table_designer();
}

}  // namespace

DesignerState& designer() {
  return the_state;
}

TableDesignerWindow::TableDesignerWindow(platform::ui::Window& w)
    : window(w),
      高级表格1(w.unit<platform::ui::DataGrid>("高级表格1")),
      按钮_向前插入字段(w.unit<QPushButton>("按钮_向前插入字段")),
      按钮_向后插入字段(w.unit<QPushButton>("按钮_向后插入字段")),
      按钮_删除字段(w.unit<QPushButton>("按钮_删除字段")),
      按钮_确定(w.unit<QPushButton>("按钮_确定")),
      按钮_取消(w.unit<QPushButton>("按钮_取消")) {}

void open_designer_for_create() {
  run_modal(1, "");
}

void open_designer_for_modify() {
  if (!is_table_selected()) return show_message("请先选中一个表，然后执行修改操作！"_gbk);
  // The designer and its rebuild name the table in the program's text: a name that text cannot
  // carry back to the file's bytes would reach another table, or none.
  const std::string name = selected_object_name();
  if (globals().manager_db.file_text(name) != selected_object_stored_name())
    return show_message(
        "表 "_gbk + name +
            " 的名称含有本程序不能原样写回的字节，表设计器无法修改它。可先用“修改表名称”为它改名。"_gbk,
        platform::kIconWarning);
  run_modal(0, name);
}

bool load_table_designer(int mode, const std::string& table_name) {
  // Any earlier designer window is removed before a new one is made.
  unload_table_designer();
  the_state.designer_mode = mode;
  the_state.designer_table_name = mode == 1 ? std::string() : table_name;
  closing = false;
  the_window = new platform::ui::Window(table_designer_design);
  platform::ui::make_modal_over(*the_window, manager_window().window);
  the_units = std::make_unique<TableDesignerWindow>(*the_window);
  bind(*the_units);
  designer_created();
  // designer_created closes the window itself when the table is missing or its definition cannot
  // be read; closing is then true and the window is never shown.
  if (closing) return false;
  platform::ui::show_over(*the_window, manager_window().window);
  return true;
}

void unload_table_designer() {
  the_units.reset();
  delete the_window.data();
}

TableDesignerWindow& table_designer_window() {
  return *the_units;
}

bool table_designer_open() {
  return the_window && !closing;
}

void designer_created() {
  DesignerState& s = the_state;
  // The grid is set up before rows are loaded, and records are built after loading, so each record
  // starts as a copy of its row. In create mode, the header row and one empty field row give one
  // record.
  setup_design_grid();
  const std::string caption =
      s.designer_mode == 1 ? "创建表"_gbk : "修改表 - "_gbk + s.designer_table_name;
  the_window->setWindowTitle(platform::to_qstring(caption));
  loaded_declarations.clear();
  if (s.designer_mode == 0) {
    if (!globals().manager_db.table_exists(s.designer_table_name)) {
      show_message("不存在表："_gbk + s.designer_table_name + "！"_gbk, platform::kIconError,
                   the_window.data());
      return close_table_designer();
    }
    if (!load_table_definition()) return close_table_designer();
  }
  rebuild_design_records();
  renumber_design_rows();
  // The cursor starts on the first field's name cell.
  grid().set_cursor(1, 1);
}

void setup_design_grid() {
  platform::ui::DataGrid& g = grid();
  g.reset_grid();
  g.set_column_count(4);
  g.set_row_count(2);
  // Row 0 holds the headings and column 0 the row numbers; both are fixed.
  g.set_cells({{"序号"_gbk, "字段名称"_gbk, "字段类型"_gbk, "最大文本长度"_gbk}});
  g.set_fixed_rows(1);
  g.set_fixed_columns(1);
  g.set_column_kind(1, platform::ui::ColumnKind::Text);
  g.set_column_kind(2, platform::ui::ColumnKind::DropDown, design_type_items());
  g.set_column_kind(3, platform::ui::ColumnKind::Number);
  // The number column is the grid's fixed column; the others are counted after it.
  g.verticalHeader()->setMinimumWidth(32);
  g.setColumnWidth(0, 130);
  // The type column fits its longest type name in the font the grid has here.
  int type_width = 100;
  for (const std::string& item : design_type_items())
    type_width = std::max(type_width, g.fitting_width(item));
  g.setColumnWidth(1, type_width);
  g.setColumnWidth(2, 100);
}

bool load_table_definition() {
  DesignerState& s = the_state;
  platform::SqliteDB& db = globals().manager_db;
  // A table object of its own: the main window keeps its open table.
  platform::SqliteTable table;
  std::optional<TableDefinition> definition;
  // A view yields no definition, so the check below refuses it.
  if (table.open(db, s.designer_table_name) && !table.is_view())
    definition = read_table_definition(db, s.designer_table_name);
  // The rows must be the table's columns as the engine reports them, one for one: a column
  // missing from the grid would be lost by the rebuild.
  std::vector<std::string> declared;
  if (definition)
    for (const ColumnDeclaration& column : definition->columns) declared.push_back(column.name);
  // The declared names must equal the engine's column names exactly and in order. If the parser
  // missed or merged a column, the table is refused rather than rebuilt without it.
  if (!definition || declared.empty() || declared != table.column_names()) {
    show_message("无法读取表 "_gbk + s.designer_table_name + " 的字段定义，不能修改该表！"_gbk,
                 platform::kIconError, the_window.data());
    return false;
  }
  s.loaded_column_names = table.column_names();
  loaded_declarations = std::move(definition->columns);
  platform::ui::DataGrid& g = grid();
  // One row per column, plus the heading row.
  g.set_row_count(static_cast<int>(loaded_declarations.size()) + 1);
  for (size_t i = 0; i < loaded_declarations.size(); ++i) {
    const ColumnDeclaration& column = loaded_declarations[i];
    const int row = static_cast<int>(i) + 1;
    g.set_cell(row, 1, column.name);
    g.set_cell(row, 2, column.display_type);
    // A column without a bracketed size shows length "0".
    g.set_cell(row, 3, std::to_string(column.length));
  }
  return true;
}

void rebuild_design_records() {
  std::vector<DesignField>& fields = the_state.design_fields;
  // Every record is replaced; loaded rows and the initial row of create mode are not marked new.
  fields.assign(static_cast<size_t>(std::max(0, grid().row_count() - 1)), DesignField{});
  for (size_t i = 0; i < fields.size(); ++i) {
    sync_design_row(static_cast<int>(i) + 1, static_cast<int>(i));
    // Rows beyond the loaded declarations have no original column.
    if (i >= loaded_declarations.size()) continue;
    const ColumnDeclaration& column = loaded_declarations[i];
    fields[i].original_name = column.name;
    fields[i].original_type = column.display_type;
    fields[i].original_length = column.length;
  }
}

void renumber_design_rows() {
  platform::ui::DataGrid& g = grid();
  for (int row = 1; row < g.row_count(); ++row) g.set_cell(row, 0, std::to_string(row));
}

int design_row_to_record_index(const std::vector<DesignField>& fields, int row) {
  if (row < 1) return -1;
  int seen = 0;
  for (size_t i = 0; i < fields.size(); ++i)
    if (!fields[i].deleted && ++seen == row) return static_cast<int>(i);
  // A row past the live count maps to the list's end, the place to append a record.
  return static_cast<int>(fields.size());
}

void insert_design_row(bool before) {
  platform::ui::DataGrid& g = grid();
  const int row = g.cursor_row();
  const int column = std::max(1, g.cursor_column());
  if (row < 1) return;
  // "After" on row 2 inserts at row 3. The record index is taken before the grid changes, so the
  // new record lands where that row's record was, or at the end.
  const int position = before ? row : row + 1;
  std::vector<DesignField>& fields = the_state.design_fields;
  const int index = design_row_to_record_index(fields, position);
  g.insert_row(position);
  DesignField added;
  added.is_new = true;
  fields.insert(fields.begin() + index, added);
  renumber_design_rows();
  g.set_cursor(position, column);
}

void sync_design_row(int row, int record) {
  std::vector<DesignField>& fields = the_state.design_fields;
  // A record index out of range leaves the records untouched.
  if (record < 0 || static_cast<size_t>(record) >= fields.size()) return;
  DesignField& field = fields[static_cast<size_t>(record)];
  platform::ui::DataGrid& g = grid();
  field.name = g.cell(row, 1);
  field.type = g.cell(row, 2);
  field.length = g.cell(row, 3);
}

void on_design_cell_edited(int row, int column) {
  if (row < 1) return;
  const int record = design_row_to_record_index(the_state.design_fields, row);
  if (record < 0 || static_cast<size_t>(record) >= the_state.design_fields.size()) return;
  // The cell shows again what its record holds.
  const DesignField& field = the_state.design_fields[static_cast<size_t>(record)];
  // The name column falls to the last branch, so before is the value the record last synced for
  // that cell.
  const std::string& before = column == 2 ? field.type : column == 3 ? field.length : field.name;
  const std::string heading = grid().cell(0, column);
  // A type label is never written: the engine's own type word for it is (display_type_to_code),
  // and a label of no type is refused when the design is confirmed.
  if (column != 2 && !edited_cell_held(grid(), row, column, before, heading,
                                       heading + "未修改。"_gbk, the_window.data()))
    return;
  sync_design_row(row, record);
}

void delete_design_field() {
  platform::ui::DataGrid& g = grid();
  const int row = g.cursor_row();
  if (row < 1) return;
  if (platform::ui::message_box("您确认要删除字段 "_gbk + g.cell(row, 1) + " 吗？"_gbk, {},
                                platform::kButtonsYesNoCancel | platform::kIconQuestion,
                                the_window.data()) != platform::kAnswerYes)
    return;
  remove_design_row(row);
}

void remove_design_row(int row) {
  platform::ui::DataGrid& g = grid();
  std::vector<DesignField>& fields = the_state.design_fields;
  // The record is found while the row still counts. The record is flagged rather than erased, so
  // deleted_columns can still report the column when the design is confirmed.
  const int index = design_row_to_record_index(fields, row);
  if (row < 1 || row >= g.row_count()) return;
  const int column = std::max(1, g.cursor_column());
  g.delete_row(row);
  if (index >= 0 && static_cast<size_t>(index) < fields.size())
    fields[static_cast<size_t>(index)].deleted = true;
  renumber_design_rows();
  // The cursor stays on the same row number, clamped to the new last row: deleting the last of
  // three field rows puts it on row 2.
  if (g.row_count() > 1) g.set_cursor(std::min(row, g.row_count() - 1), column);
}

void on_design_key_down(int key) {
  DesignerState& s = the_state;
  // The flag is cleared on every key and set only by Up; on_design_cursor_moved reads it.
  s.up_key_pressed = false;
  platform::ui::DataGrid& g = grid();
  if (key == Qt::Key_Down) {
    const int row = g.cursor_row();
    // Down on a last row that has a name adds an empty row below it, and the cursor then moves
    // into that row.
    if (row >= 1 && row == g.row_count() - 1 && !g.cell(row, 1).empty()) {
      const int column = g.cursor_column();
      insert_design_row(false);
      g.set_cursor(row + 1, column);
    }
  } else if (key == Qt::Key_Up) {
    s.up_key_pressed = true;
  }
}

void on_design_cursor_moved(int row, int column) {
  if (!the_units || closing) return;
  platform::ui::DataGrid& g = grid();
  const int last = g.row_count() - 1;
  // A move already overtaken by another is stale.
  if (last <= 1 || row < 0 || row != g.cursor_row()) return;
  // Staying on the last row keeps it unless Up was pressed. Moving away, or pressing Up, removes a
  // last row whose name is blank.
  if (row == last && !the_state.up_key_pressed) return;
  if (!platform::trim_text(g.cell(last, 1)).empty()) return;
  g.delete_row(last);
  std::vector<DesignField>& fields = the_state.design_fields;
  // The last live record belongs to the last row; it is erased, not flagged, so no column is
  // reported deleted for it.
  for (size_t i = fields.size(); i-- > 0;)
    if (!fields[i].deleted) {
      fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  // Deleting a row resets the grid's cursor; it goes back where the user moved it.
  g.set_cursor(std::min(row, last - 1), std::max(1, column));
}

void close_table_designer() {
  // closing is set before the window closes, so table_designer_open and the cursor handler already
  // treat the window as gone while it closes.
  closing = true;
  if (the_window) the_window->close();
}

void confirm_table_design() {
  auto checked = validate_design(the_state.design_fields);
  if (const auto* problem = std::get_if<DesignProblem>(&checked)) {
    // A problem tied to a cell moves the cursor there before the message.
    if (problem->row > 0) grid().set_cursor(problem->row, problem->column);
    return show_message(problem->message, problem->flags, the_window.get());
  }
  const auto& fields = std::get<std::vector<DesignedField>>(checked);
  // Mode 1 creates the table; otherwise the table is rebuilt with the columns whose records were
  // flagged deleted.
  const bool done = the_state.designer_mode == 1
                        ? create_table_by_input(fields, the_window.get())
                        : rebuild_table(the_state.designer_table_name, fields,
                                        deleted_columns(the_state.design_fields), the_window.get());
  // On failure the window stays open so the design can be corrected.
  if (done) close_table_designer();
}

}  // namespace dunlin
