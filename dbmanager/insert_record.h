// The insert-record window: one new record for the table shown in the main window, its fields
// given values one by one as a text, an integer, a decimal or a byte set (from a file), then
// inserted with only the fields that got a value.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <string>
#include <vector>

#include "dbmanager/value_panel.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/window.h"

namespace dunlin {

struct InsertRecordWindow {
  explicit InsertRecordWindow(platform::ui::Window& w);

  platform::ui::Window& window;
  platform::ui::DataGrid& 高级表格1;
  QTabWidget& 高级选择夹1;
  QLabel& 标签_文本长度;
  QPlainTextEdit& 编辑框_文本字段值;
  QPushButton& 按钮_写文本字段值;
  QLineEdit& 编辑框_整数字段值;
  QPushButton& 按钮_写整数字段值;
  QLineEdit& 编辑框_小数字段值;
  QPushButton& 按钮_写小数字段值;
  QLabel& 标签_字节集长度;
  QPushButton& 按钮_清除字节集字段;
  QPushButton& 按钮_从文件写到字节集字段;
  QLabel& 图片框_字节集预览;
  QPushButton& 按钮_确定;
  QPushButton& 按钮_取消;
};

// What was last assigned to a field, to show it again.
struct PendingFieldValue {
  ValueKind kind = kValueClear;  // kValueClear: no value yet
  std::string text;
  std::string bytes;
};

// Shows the window modal and returns when it is closed.
void open_insert_record_window();
// Builds and shows the window without waiting; false when it closed at once.
bool load_insert_record_window();
void unload_insert_record_window();
// The loaded window; only valid between load and unload.
InsertRecordWindow& insert_record_window();
bool insert_record_window_open();
const std::vector<PendingFieldValue>& pending_values();

void insert_window_created();
int insert_selected_field_number();
void assign_insert_value();
void show_insert_value();
void clear_insert_editors();
void show_insert_pending_value(const PendingFieldValue& value);
void on_insert_text_changed();
void on_insert_clear_blob_clicked();
void on_insert_blob_from_file_clicked();
void commit_inserted_record();
void cancel_insert_record();

}  // namespace dunlin
