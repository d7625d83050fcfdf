#include "dbmanager/record_grid.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QSignalBlocker>

#include "dbmanager/database_waits.h"
#include "dbmanager/encoding_decision.h"
#include "dbmanager/kept_values.h"
#include "dbmanager/manager.h"
#include "dbmanager/operation_log.h"
#include "dbmanager/tree_selection.h"
#include "dbmanager/typed_text.h"
#include "dbmanager/value_panel.h"
#include "dbmanager/value_text.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"

namespace dunlin {
namespace {

// Nothing of the object shown before may stay in view: its rows would pass for this one's.
// The definition box keeps the stored CREATE text of the object that failed.
void open_failed(const std::string& kind, const std::string& name, const std::string& engine_text) {
  ManagerWindow& w = manager_window();
  const std::string definition = platform::ui::text_of(w.编辑框_表或视图定义);
  clear_table_view();
  platform::ui::set_text(w.编辑框_表或视图定义, definition);
  show_db_error("打开"_gbk + kind + "失败："_gbk + name, engine_text);
  append_log_line("[×]打开"_gbk + kind + "失败！"_gbk + name);
}

// Says why the cell the user tried to edit cannot be edited.
void on_grid_edit_refused(int row, int column) {
  ManagerWindow& w = manager_window();
  const platform::ui::DataGrid& grid = w.高级表格1;
  std::string why;
  if (grid.editable()) {
    const std::optional<Kept> kept = why_kept(grid, row, column);
    if (!kept) return;
    why = kept_reason(*kept);
  } else if (grid.fixed_rows() == 0) {
    return;  // no rows shown
  } else if (is_view_selected()) {
    why = kept_reason(Kept::kView);
  } else if (is_table_selected()) {
    const std::string table = read_only_reason(globals().shown_table);
    if (table.empty()) return;
    why = table + kept_reason(Kept::kRowless);
  } else {
    why = kept_reason(Kept::kQueryResult);
  }
  show_message(why, 0, &w.window);
}

}  // namespace

void fill_grid_from_array(platform::ui::DataGrid& grid,
                          const std::vector<std::vector<std::string>>& rows, bool header,
                          bool number_column) {
  int r = static_cast<int>(rows.size());
  int c = rows.empty() ? 0 : static_cast<int>(rows.front().size());
  grid.reset_grid();
  r = std::max(r, 1);
  c = std::max(c, 1);
  grid.set_row_count(r);
  grid.set_column_count(c);
  grid.set_cells(rows);
  if (number_column) {
    grid.insert_column("序号"_gbk, 0);
    std::vector<std::vector<std::string>> numbers(static_cast<size_t>(r));
    for (int i = 1; i <= r; ++i)
      numbers[static_cast<size_t>(i - 1)] = {i == 1 && header ? "序号"_gbk
                                                              : std::to_string(header ? i - 1 : i)};
    grid.set_cells(numbers);
  }
  grid.set_fixed_rows(header ? 1 : 0);
  grid.set_fixed_columns(number_column ? 1 : 0);
}

void fill_combo_from_texts(QComboBox& combo, const std::vector<std::string>& texts, int selection) {
  QStringList items;
  for (const std::string& text : texts) items << platform::to_qstring(text);
  {
    // Filling passes through other choices on the way; only the final one is announced.
    QSignalBlocker quiet(&combo);
    combo.clear();
    combo.addItems(items);
  }
  combo.setCurrentIndex(selection);
}

void fill_combo_with_numbers(QComboBox& combo, int first, int last, int selection) {
  QStringList items;
  for (int n = first; n <= last; ++n) items << QString::number(n);
  {
    QSignalBlocker quiet(&combo);
    combo.clear();
    combo.addItems(items);
  }
  combo.setCurrentIndex(selection);
}

std::string read_only_reason(const platform::SqliteTable& table) {
  const std::string name = "表 "_gbk + table.table_name();
  switch (table.read_only()) {
    case platform::ReadOnly::kWithoutRowid:
      return name + " 没有行号（WITHOUT ROWID），其记录不能逐条定位，只能查看。"_gbk;
    case platform::ReadOnly::kRowidShadowed:
      return name + " 的字段名占用了 rowid、_rowid_ 和 oid，读不到行号，其记录只能查看。"_gbk;
    case platform::ReadOnly::kTooManyColumns:
      return name + " 有"_gbk + std::to_string(table.column_count()) +
             "个字段，再加上行号就超出了一次能读出的列数，其记录只能查看。"_gbk;
    case platform::ReadOnly::kNo:
    case platform::ReadOnly::kView:
      break;
  }
  return {};
}

void show_table_or_view(const std::string& stored_name, int item_data) {
  // A read already running lets events in through its box; another one waits for a new choice.
  if (stored_name.empty() || StoppableStatements::running()) return;
  ManagerGlobals& g = globals();
  ManagerWindow& w = manager_window();
  QElapsedTimer elapsed;
  elapsed.start();
  const std::string name = g.manager_db.program_text(stored_name);
  platform::ui::set_text(w.编辑框_表或视图定义,
                         g.manager_db.program_text(g.manager_db.stored_create_sql(stored_name)));
  const bool table = item_data == kTableItem;
  const std::string kind = table ? "表"_gbk : "视图"_gbk;

  // Showing the same table again keeps the cursor cell, and with it the value panel's field.
  const bool again = g.shown_table.is_open() && g.shown_table.stored_name() == stored_name;
  const int cursor_row = again ? w.高级表格1.cursor_row() : -1;
  const int cursor_column = again ? w.高级表格1.cursor_column() : -1;

  // Only the rows shown are read, in row-id order, each with the row id it is written back by.
  // A view can be slow or endless: the user may stop the read, and keeps what it read.
  g.shown_rows = {};
  std::optional<platform::TableRows> read;
  std::string engine_text;
  {
    StoppableStatements reading(&w.window, "正在读取"_gbk + kind + " " + name + "……"_gbk);
    const bool waited = encoding_waits_for_reads();
    if (g.shown_table.open_stored(g.manager_db, stored_name))
      read = g.shown_table.read_first_rows(g.row_limit, kShownTextBytes);
    after_reading(waited);
    if (!read) engine_text = g.manager_db.short_error_text();
  }
  if (!read) {
    g.shown_table.close();
    return open_failed(kind, name, engine_text);
  }
  g.shown_rows = std::move(*read);
  const int shown = static_cast<int>(g.shown_rows.rows.size());

  fill_combo_from_texts(w.组合框_字段名称, g.shown_table.column_names(), -1);
  fill_combo_with_numbers(w.组合框_记录序号, 1, shown, -1);

  std::vector<std::vector<std::string>> rows;
  if (shown > 0) {
    rows.reserve(static_cast<size_t>(shown) + 1);
    rows.push_back(g.shown_rows.columns);
    rows.insert(rows.end(), g.shown_rows.rows.begin(), g.shown_rows.rows.end());
  }
  // A BLOB shows its kind and size, a long text its start; the value panel edits both.
  for (const auto& [r, c] : g.shown_rows.blob_cells) {
    std::string& cell = rows[r + 1][c];
    cell = blob_placeholder(cell.size());
  }
  for (const platform::TableRows::CutText& cut : g.shown_rows.cut_texts) {
    std::string& cell = rows[cut.row + 1][cut.column];
    cell = long_text_placeholder(cell, cut.bytes);
  }
  fill_grid_from_array(w.高级表格1, rows, true, true);
  // Rows without a row id to write them back by are shown read-only.
  const bool editable = table && g.shown_table.rows_addressable();
  platform::ui::DataGrid& grid = w.高级表格1;
  grid.set_editable(editable);
  if (editable) {
    const auto keep = [&grid](size_t r, size_t c, Kept why) {
      keep_from_editing(grid, static_cast<int>(r) + 1, static_cast<int>(c) + 1, why);
    };
    // A cell whose bytes an editor cannot hand back unchanged is not edited in place; the user
    // is told why when trying.
    for (const auto& [r, c] : g.shown_rows.blob_cells) keep(r, c, Kept::kBlob);
    // Nor a text shown with a mark where the program's text could not carry it.
    for (const auto& [r, c] : g.shown_rows.marked_cells) keep(r, c, Kept::kUnreadable);
    // Writing a cut text back would cut the stored one.
    for (const platform::TableRows::CutText& cut : g.shown_rows.cut_texts)
      keep(cut.row, cut.column, cut.bytes > kEditorTextBytes ? Kept::kLongText : Kept::kCutText);
    for (size_t r = 0; r < g.shown_rows.rows.size(); ++r)
      for (size_t c = 0; c < g.shown_rows.rows[r].size(); ++c)
        if (const std::optional<Kept> why = kept_in_grid(g.shown_rows.rows[r][c])) keep(r, c, *why);
  }
  w.高级表格1.fit_columns(240);
  // The value panel addresses records by row id, as edits do.
  w.分组框_字段读写.setVisible(editable);
  // The panel never keeps a value of the rows shown before.
  clear_value_editors();
  if (cursor_row >= 1 && cursor_row <= shown && cursor_column >= 1 &&
      cursor_column < w.高级表格1.column_count())
    w.高级表格1.set_cursor(cursor_row, cursor_column);

  // Counting a big table or a slow view takes long: the rows go on screen first, and the user
  // may stop the count.
  bool complete = false;
  if (!g.shown_rows.stopped) {
    platform::ui::set_text(w.编辑框_表基本信息, "正在统计记录数……"_gbk);
    w.window.repaint();
    StoppableStatements counting(&w.window, "正在统计"_gbk + kind + " " + name + " 的记录数……"_gbk);
    complete = g.shown_table.count_rows();
    if (!complete && !platform::was_interrupted(g.manager_db)) {
      engine_text = g.manager_db.short_error_text();
      g.shown_rows = {};
      g.shown_table.close();
    }
  }
  if (!g.shown_table.is_open()) return open_failed(kind, name, engine_text);
  const std::optional<std::int64_t> count =
      g.shown_rows.stopped ? shown : g.shown_table.row_count();

  std::string summary;
  if (complete) {
    summary = "共"_gbk + std::to_string(*count) + "条记录，"_gbk;
    summary += g.row_limit <= *count ? "显示前"_gbk + std::to_string(g.row_limit) + "条，"_gbk
                                     : "已全部显示，"_gbk;
  } else if (count) {
    summary = "已数到"_gbk + std::to_string(*count) + "条记录（计数已停止，未数完），显示前"_gbk +
              std::to_string(shown) + "条，"_gbk;
  } else {
    summary = "计数已停止，记录总数未知，显示前"_gbk + std::to_string(shown) + "条，"_gbk;
  }
  summary += "耗时"_gbk + std::to_string(elapsed.elapsed()) + "毫秒。"_gbk;
  if (editable) summary += in_place_editing_note(grid);
  platform::ui::set_text(w.编辑框_表基本信息, summary);

  append_log_line("打开"_gbk + kind + "："_gbk + name);
  if (!complete) append_log_line("已停止读取"_gbk + kind + " " + name + "，记录数未数完。"_gbk);
  if (table && !editable) append_log_line(read_only_reason(g.shown_table));
}

void show_selected_object() {
  QTreeWidgetItem* item = manager_window().树型框1.currentItem();
  const int data = item ? item_data(*item) : 0;
  if (data < kTableItem) {
    clear_table_view();
    return;
  }
  show_table_or_view(item_stored_name(*item), data);
}

void refresh_current_object() {
  show_selected_object();
}

void clear_table_view() {
  ManagerWindow& w = manager_window();
  w.分组框_字段读写.hide();
  platform::ui::DataGrid& grid = w.高级表格1;
  grid.reset_grid();
  grid.set_cell(0, 0, "无数据"_gbk);
  grid.set_editable(false);
  platform::ui::set_text(w.编辑框_表基本信息, "");
  platform::ui::set_text(w.编辑框_表或视图定义, "");
  w.组合框_记录序号.clear();
  w.组合框_字段名称.clear();
  clear_value_editors();
}

void on_grid_edit_begin(int row, int column) {
  if (row < 0 || column < 0) return;
  globals().cell_text_before_edit = manager_window().高级表格1.cell(row, column);
}

void on_grid_edit_end(int row, int column) {
  ManagerGlobals& g = globals();
  platform::ui::DataGrid& grid = manager_window().高级表格1;
  if (!is_table_selected() || !g.shown_table.is_open() || row < 1 || column < 1) return;
  if (static_cast<size_t>(row) > g.shown_rows.rowids.size()) return;
  // A character the file cannot hold would be stored as "?": the cell keeps what it held.
  if (!edited_cell_held(grid, row, column, g.cell_text_before_edit, "字段值"_gbk,
                        "字段值未修改。"_gbk))
    return;
  const std::string text = grid.cell(row, column);
  if (text == g.cell_text_before_edit) return;
  const std::int64_t rowid = g.shown_rows.rowids[static_cast<size_t>(row - 1)];
  const std::optional<std::optional<std::int64_t>> written = run_stoppable(
      &manager_window().window, "正在修改字段值……"_gbk, "已停止修改字段值，未作任何修改。"_gbk,
      [&] { return g.shown_table.update_field(rowid, column - 1, text); });
  // Stopped: the grid shows again what the file holds.
  if (!written) return refresh_current_object();
  const std::optional<std::int64_t>& now = *written;
  if (!now) {
    show_db_error("修改字段值失败！"_gbk);
    return;
  }
  append_log_line("已修改 "_gbk + grid.cell(0, column) + " 字段值："_gbk + text);
  // The row-id column was written: the grid's rows must be tied to their records anew.
  if (*now != rowid) return refresh_current_object();
  // The panel shows what is stored now, so that its "写入" cannot put the old value back.
  read_field_for_current_tab();
}

void on_grid_cursor_moved(int row, int column) {
  ManagerWindow& w = manager_window();
  {
    // One read for the new cell, not one per combo.
    QSignalBlocker quiet_record(&w.组合框_记录序号);
    QSignalBlocker quiet_field(&w.组合框_字段名称);
    w.组合框_记录序号.setCurrentIndex(row - 1);
    w.组合框_字段名称.setCurrentIndex(column - 1);
  }
  read_field_for_current_tab();
}

void bind_record_grid(ManagerWindow& w) {
  platform::ui::DataGrid& grid = w.高级表格1;
  QObject::connect(&grid, &platform::ui::DataGrid::edit_begins, &w.window, on_grid_edit_begin);
  QObject::connect(&grid, &platform::ui::DataGrid::edit_finished, &w.window, on_grid_edit_end);
  QObject::connect(&grid, &platform::ui::DataGrid::cursor_moved, &w.window, on_grid_cursor_moved);
  QObject::connect(&grid, &platform::ui::DataGrid::edit_refused, &w.window, on_grid_edit_refused);
  QObject::connect(&grid, &platform::ui::DataGrid::right_button_up, &w.window, [&w] {
    if (is_table_selected()) w.window.menu("表").popup(QCursor::pos());
  });
}

}  // namespace dunlin
