// dunlin's shared state: the globals created before the main window and released at exit,
// and the main window's units.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/sqlite.h"
#include "platform/sqlite_table.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/window.h"

namespace dunlin {

struct ManagerGlobals {
  platform::SqliteDB manager_db;
  // The table or view shown in the grid, and the rows the grid holds with their row ids.
  platform::SqliteTable shown_table;
  platform::TableRows shown_rows;
  // A file-system path; the empty text while no file is open.
  std::string current_db_path;
  std::string base_caption;
  std::string cell_text_before_edit;
  int row_limit = 0;
  // The names of the objects as the file stores them.
  std::vector<std::string> table_list, view_list, temp_table_list, temp_view_list;
};

void init_manager_globals();
// Closes the database and drops every global.
void release_globals();
ManagerGlobals& globals();

// The main window's units, found once when the window is built.
struct ManagerWindow {
  explicit ManagerWindow(platform::ui::Window& w);

  platform::ui::Window& window;
  QToolBar& 工具条1;
  QComboBox& 组合框_显示内容;
  QTreeWidget& 树型框1;
  QPlainTextEdit& 编辑框_表或视图定义;
  platform::ui::DataGrid& 高级表格1;
  QLineEdit& 编辑框_表基本信息;
  QPushButton& 超级按钮_写日志到文件;
  QPushButton& 超级按钮_清除日志;
  QPlainTextEdit& 编辑框_操作日志;
  QGroupBox& 分组框_字段读写;
  QComboBox& 组合框_记录序号;
  QComboBox& 组合框_字段名称;
  QTabWidget& 高级选择夹1;
  QPlainTextEdit& 编辑框_文本字段值;
  QPushButton& 按钮_从文件读入文本;
  QPushButton& 按钮_写文本到文件;
  QPushButton& 按钮_读文本字段值;
  QPushButton& 按钮_写文本字段值;
  QLineEdit& 编辑框_整数字段值;
  QPushButton& 按钮_读整数字段值;
  QPushButton& 按钮_写整数字段值;
  QLineEdit& 编辑框_小数字段值;
  QPushButton& 按钮_读小数字段值;
  QPushButton& 按钮_写小数字段值;
  QPushButton& 按钮_写字节集字段值到文件;
  QPushButton& 按钮_从文件写到字节集字段;
  QPushButton& 按钮_清除字节集字段;
  QLabel& 图片框_字节集预览;
  QLabel& 标签7;
  QLabel& 标签8;
};

// Builds and shows the main window, then runs its created handler with the command-line
// arguments (after the program path).
void load_manager_window(const std::vector<std::string>& args);
// Destroys the main window (nothing when none is loaded).
void unload_manager_window();
// The loaded main window; only valid between load and unload.
ManagerWindow& manager_window();

// Runs a handler when the main window's menu item of that name is chosen.
void bind_menu_item(ManagerWindow& w, const char* item, void (*handler)());

// The main window's file paths as texts for captions, boxes and the log.
std::string path_text(const std::string& path);

}  // namespace dunlin
