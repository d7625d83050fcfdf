/*
 * Runs a modal window that builds one new row for the table shown in the main window.
 * load_insert_record_window builds the window and its units and binds the buttons, then
 * insert_window_created checks the shown table and lists its fields. open_insert_record_window
 * waits in a local event loop until the window hides, then unloads everything. File-scope state
 * holds the table's names plus two vectors indexed by field: the_pending, which is shown again
 * when a field is reselected, and set_values, which the INSERT writes. Each assignment fills both
 * for the selected field, and commit inserts only the fields that got a value.
 */
#include "dbmanager/insert_record.h"

#include <QEventLoop>
#include <QPointer>
#include <memory>
#include <optional>

#include "dbmanager/database_waits.h"
#include "dbmanager/insert_record_design.h"
#include "dbmanager/manager.h"
#include "dbmanager/manager_window_design.h"
#include "dbmanager/operation_log.h"
#include "dbmanager/record_grid.h"
#include "dbmanager/tree_selection.h"
#include "dbmanager/typed_text.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/sqlite.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"
#include "platform/ui/widgets.h"

namespace dunlin {
namespace {

// A window of the main window's: the main window takes it down if it goes first.
QPointer<platform::ui::Window> the_window;
// Holds references to the_window's children, so unload resets it before the window is deleted.
std::unique_ptr<InsertRecordWindow> the_units;
// Set before the window is closed, so insert_record_window_open turns false at once and load can
// tell that setup closed the window.
bool closing = false;
std::string insert_table_name;
std::vector<std::string> insert_columns;
// The same names as the file stores them, which the INSERT is made of.
std::string insert_stored_name;
std::vector<std::string> insert_stored_columns;
// One entry per column, in column order. A field number minus one indexes this, set_values and
// insert_stored_columns alike.
std::vector<PendingFieldValue> the_pending;
// The values the INSERT will write, by field; a field without one is left out.
std::vector<std::optional<platform::SqlValue>> set_values;

void close_window() {
  closing = true;
  if (the_window) the_window->close();
}

void say(const std::string& text) {
  show_message(text, 0, the_window.data());
}

// Every connection uses the window as its context object, so Qt drops them all when the window is
// deleted.
void bind(InsertRecordWindow& u) {
  QObject* owner = &u.window;
  auto clicked = [owner](QPushButton& button, auto handler) {
    QObject::connect(&button, &QPushButton::clicked, owner, handler);
  };
  // All three write buttons run one handler, which takes the value's kind from the tab page shown
  // and not from the button pressed.
  clicked(u.按钮_写文本字段值, assign_insert_value);
  clicked(u.按钮_写整数字段值, assign_insert_value);
  clicked(u.按钮_写小数字段值, assign_insert_value);
  clicked(u.按钮_清除字节集字段, on_insert_clear_blob_clicked);
  clicked(u.按钮_从文件写到字节集字段, on_insert_blob_from_file_clicked);
  clicked(u.按钮_确定, commit_inserted_record);
  clicked(u.按钮_取消, cancel_insert_record);
  QObject::connect(&u.编辑框_文本字段值, &QPlainTextEdit::textChanged, owner,
                   on_insert_text_changed);
}

}  // namespace

InsertRecordWindow::InsertRecordWindow(platform::ui::Window& w)
    : window(w),
      高级表格1(w.unit<platform::ui::DataGrid>("高级表格1")),
      高级选择夹1(w.unit<QTabWidget>("高级选择夹1")),
      标签_文本长度(w.unit<QLabel>("标签_文本长度")),
      编辑框_文本字段值(w.unit<QPlainTextEdit>("编辑框_文本字段值")),
      按钮_写文本字段值(w.unit<QPushButton>("按钮_写文本字段值")),
      编辑框_整数字段值(w.unit<QLineEdit>("编辑框_整数字段值")),
      按钮_写整数字段值(w.unit<QPushButton>("按钮_写整数字段值")),
      编辑框_小数字段值(w.unit<QLineEdit>("编辑框_小数字段值")),
      按钮_写小数字段值(w.unit<QPushButton>("按钮_写小数字段值")),
      标签_字节集长度(w.unit<QLabel>("标签_字节集长度")),
      按钮_清除字节集字段(w.unit<QPushButton>("按钮_清除字节集字段")),
      按钮_从文件写到字节集字段(w.unit<QPushButton>("按钮_从文件写到字节集字段")),
      图片框_字节集预览(w.unit<QLabel>("图片框_字节集预览")),
      按钮_确定(w.unit<QPushButton>("按钮_确定")),
      按钮_取消(w.unit<QPushButton>("按钮_取消")) {}

// Unload runs on both paths, so a window that closed during setup is still torn down.
void open_insert_record_window() {
  if (load_insert_record_window()) {
    QEventLoop loop;
    // Closing by the title bar ends here too: nothing is inserted.
    the_window->on_hidden = [&loop] { loop.quit(); };
    loop.exec();
  }
  unload_insert_record_window();
}

bool load_insert_record_window() {
  // Tears down any earlier window first, so a repeated load leaves no stale units or values.
  unload_insert_record_window();
  closing = false;
  the_window = new platform::ui::Window(insert_record_design);
  platform::ui::make_modal_over(*the_window, manager_window().window);
  // The units are looked up only after the window exists, because each one is a reference to a
  // child found by name.
  the_units = std::make_unique<InsertRecordWindow>(*the_window);
  the_window->unit<QLabel>("标签1").setWordWrap(true);
  bind(*the_units);
  insert_window_created();
  // insert_window_created closes the window when there is no table or no field; such a window is
  // never shown.
  if (closing) return false;
  platform::ui::show_over(*the_window, manager_window().window);
  return true;
}

// The units go before the window because they refer to its children. If the main window already
// took the window down, the QPointer is null and the delete does nothing.
void unload_insert_record_window() {
  the_units.reset();
  delete the_window.data();
  set_values.clear();
  the_pending.clear();
}

InsertRecordWindow& insert_record_window() {
  return *the_units;
}

bool insert_record_window_open() {
  return the_window && !closing;
}

const std::vector<PendingFieldValue>& pending_values() {
  return the_pending;
}

void insert_window_created() {
  ManagerGlobals& g = globals();
  // Only a table shown from the tree: not a view, not the rows of a query.
  if (!is_table_selected() || !g.shown_table.is_open() || g.shown_table.is_view() ||
      g.shown_table.stored_name() != selected_object_stored_name()) {
    say("没有要操作的表！"_gbk);
    return close_window();
  }
  insert_table_name = g.shown_table.table_name();
  insert_stored_name = g.shown_table.stored_name();
  the_window->setWindowTitle(
      platform::to_qstring("向表 "_gbk + insert_table_name + " 中插入新记录..."_gbk));
  insert_columns = g.shown_table.column_names();
  insert_stored_columns = g.shown_table.stored_column_names();
  if (insert_columns.empty()) {
    say("表中没有字段，无法插入记录！"_gbk);
    return close_window();
  }
  InsertRecordWindow& u = insert_record_window();
  platform::ui::DataGrid& list = u.高级表格1;
  // Row i of the list is column i of the table.
  list.set_row_count(static_cast<int>(insert_columns.size()));
  for (size_t i = 0; i < insert_columns.size(); ++i)
    list.set_cell(static_cast<int>(i), 0, insert_columns[i]);
  list.set_editable(false);
  list.setColumnWidth(0, list.width() - 24);
  list.set_cursor(0, 0);
  // kValueClear and nullopt mark a field with no value yet; commit leaves such a field out.
  the_pending.assign(insert_columns.size(), PendingFieldValue{});
  set_values.assign(insert_columns.size(), std::nullopt);
  // Bound once the list is filled, so setting it up asks nothing.
  QObject::connect(&list, &platform::ui::DataGrid::cursor_moved, &u.window, show_insert_value);
}

// Cursor rows count from 0 and field numbers from 1, so a cursor row below 0 gives a number below
// 1, which callers refuse.
int insert_selected_field_number() {
  return insert_record_window().高级表格1.cursor_row() + 1;
}

void clear_insert_editors() {
  InsertRecordWindow& u = insert_record_window();
  platform::ui::set_text(u.编辑框_文本字段值, "");
  platform::ui::set_text(u.编辑框_整数字段值, "");
  platform::ui::set_text(u.编辑框_小数字段值, "");
  platform::ui::set_picture(u.图片框_字节集预览, "");
}

void show_insert_value() {
  // The editors are cleared first, so a field that has no value shows empty editors and stays on
  // the current page.
  clear_insert_editors();
  const int field = insert_selected_field_number();
  if (field < 1) return say("请选择要赋值的字段！"_gbk);
  const PendingFieldValue& value = the_pending[static_cast<size_t>(field - 1)];
  if (value.kind == kValueClear) return;
  insert_record_window().高级选择夹1.setCurrentIndex(value_page_of_kind(value.kind));
  show_insert_pending_value(value);
}

void show_insert_pending_value(const PendingFieldValue& value) {
  InsertRecordWindow& u = insert_record_window();
  // Every editor and the preview get the same pending value; only the page that show_insert_value
  // switched to is the one the user sees.
  platform::ui::set_text(u.编辑框_文本字段值, value.text);
  platform::ui::set_text(u.编辑框_整数字段值, value.text);
  platform::ui::set_text(u.编辑框_小数字段值, value.text);
  platform::ui::set_picture(u.图片框_字节集预览, value.bytes);
  platform::ui::set_text(u.标签_字节集长度,
                         "长度(字节)："_gbk + std::to_string(value.bytes.size()));
}

void assign_insert_value() {
  InsertRecordWindow& u = insert_record_window();
  const int field = insert_selected_field_number();
  if (field < 1) return say("请选择要赋值的字段！"_gbk);
  const ValueKind kind = value_kind_of_page(u.高级选择夹1.currentIndex());
  const QString typed = kind == kValueText ? platform::ui::shown_text(u.编辑框_文本字段值)
                        : kind == kValueInteger ? u.编辑框_整数字段值.text()
                        : kind == kValueDecimal ? u.编辑框_小数字段值.text()
                                                : QString();
  // On the byte page the typed text is an empty QString. A refusal here leaves both the pending
  // value and set_values unchanged.
  if (!file_can_hold(typed, "字段值"_gbk, "未为字段赋值。"_gbk, &u.window)) return;
  PendingFieldValue& pending = the_pending[static_cast<size_t>(field - 1)];
  pending.kind = kind;
  // The integer and decimal pages hand over their text as typed: the column's type affinity
  // decides what is stored.
  platform::SqlValue value;
  switch (pending.kind) {
    case kValueInteger:
      value = pending.text = platform::ui::text_of(u.编辑框_整数字段值);
      break;
    case kValueDecimal:
      value = pending.text = platform::ui::text_of(u.编辑框_小数字段值);
      break;
    case kValueBytes:
      // The bytes come from the preview picture, so the clear and from-file handlers set the
      // picture before they call this.
      pending.bytes = platform::ui::picture_of(u.图片框_字节集预览);
      value = platform::Blob{pending.bytes};
      break;
    default:
      value = pending.text = platform::ui::text_of(u.编辑框_文本字段值);
      break;
  }
  // For example, field 3 writes index 2 and replaces any value given to that field before.
  set_values[static_cast<size_t>(field - 1)] = std::move(value);
  say("已成功写入字段值。"_gbk);
}

void on_insert_text_changed() {
  InsertRecordWindow& u = insert_record_window();
  // The bytes the file would hold, as every length of a stored text counts them.
  // A character the file cannot hold makes the text one that cannot be stored at all.
  const platform::SqliteDB& db = globals().manager_db;
  const bool held =
      !platform::first_unheld_character(platform::ui::shown_text(u.编辑框_文本字段值));
  platform::ui::set_text(u.标签_文本长度,
                         "文本长度(字符数)："_gbk +
                             (held ? std::to_string(db.stored_size(
                                         db.file_text(platform::ui::text_of(u.编辑框_文本字段值))))
                                   : "含无法保存的字符"_gbk));
}

// The clear button sits on the byte page, so assign_insert_value reads kValueBytes from the page
// shown.
void on_insert_clear_blob_clicked() {
  InsertRecordWindow& u = insert_record_window();
  platform::ui::set_picture(u.图片框_字节集预览, "");
  platform::ui::set_text(u.标签_字节集长度, "字节集长度(字节)：0"_gbk);
  assign_insert_value();  // a zero-length blob, not NULL
}

void on_insert_blob_from_file_clicked() {
  InsertRecordWindow& u = insert_record_window();
  std::optional<std::string> path =
      platform::ui::open_file_dialog({}, any_file_filter(), &u.window);
  // A cancelled dialog or an empty path leaves the field as it was.
  if (!path || path->empty()) return;
  platform::FileFailure failure;
  std::optional<std::string> bytes = platform::read_whole_file(*path, &failure);
  // A file that cannot be read must not be taken for an empty one.
  if (!bytes) return show_message(failure.message, platform::kIconError, the_window.data());
  platform::ui::set_picture(u.图片框_字节集预览, *bytes);
  platform::ui::set_text(u.标签_字节集长度,
                         "字节集长度(字节)："_gbk +
                             std::to_string(platform::ui::picture_of(u.图片框_字节集预览).size()));
  assign_insert_value();
}

// Builds the column list and the numbered placeholders together. For example, with values only for
// columns 0 and 2 of three, columns holds those two quoted names, marks is "?1,?2", and params
// holds two values.
void commit_inserted_record() {
  platform::SqliteDB& db = globals().manager_db;
  std::string columns, marks;
  std::vector<platform::SqlValue> params;
  for (size_t i = 0; i < set_values.size(); ++i) {
    if (!set_values[i]) continue;
    if (!params.empty()) {
      columns += ",";
      marks += ",";
    }
    columns += platform::quote_identifier(insert_stored_columns[i]);
    params.push_back(*set_values[i]);
    // Each placeholder takes the count of params after the push, so the numbers run 1..n with no
    // gaps for skipped fields.
    marks += "?" + std::to_string(params.size());
  }
  // An INSERT needs at least one column; the engine's text is then empty.
  if (params.empty()) return show_db_error("插入记录失败！"_gbk, "", the_window.data());
  // A trigger can make the insert run long; a stopped one leaves the window as the user left it.
  const std::optional<bool> inserted = run_stoppable(
      the_window.data(), "正在插入记录……"_gbk, "已停止插入记录，未作任何修改。"_gbk, [&] {
        return db.execute_stored("INSERT INTO " + platform::quote_identifier(insert_stored_name) +
                                     "(" + columns + ") VALUES(" + marks + ")",
                                 params);
      });
  // nullopt means the user stopped the insert: the window stays open with every value kept.
  if (!inserted) return;
  if (!*inserted)
    return show_db_error("插入记录失败！"_gbk, db.short_error_text(), the_window.data());
  say("已成功插入记录！"_gbk);
  // The refresh shows the new row in the main window. close_window then ends
  // open_insert_record_window's loop.
  refresh_current_object();
  close_window();
}

void cancel_insert_record() {
  // Dropping the values means nothing could be inserted even if the window stayed up.
  set_values.assign(set_values.size(), std::nullopt);
  close_window();
}

}  // namespace dunlin
