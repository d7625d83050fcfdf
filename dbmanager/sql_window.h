// The SQL window: free SQL typed, loaded from a file or taken from the template list, run
// against the open database as a query (rows to the main grid) or as statements (structure
// reloaded); names of tables and views pasted from a copy of the structure tree.
#pragma once

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/data_grid.h"
#include "platform/ui/window.h"

namespace dunlin {

struct SqlWindow {
  explicit SqlWindow(platform::ui::Window& w);

  platform::ui::Window& window;
  QTreeWidget& 树型框1;
  QPlainTextEdit& 编辑框_SQL语句;
  QRadioButton& 单选框_查询类SQL;
  QRadioButton& 单选框_执行类SQL;
  QPushButton& 按钮_从文件导入;
  QPushButton& 按钮_从模板导入;
  QPushButton& 按钮_确定;
  QPushButton& 按钮_关闭;
  platform::ui::DataGrid& 高级表格1;
};

// Shows the window modal and returns when it is closed.
void open_sql_window();
// Builds and shows the window (its created handler included) without waiting for it.
void load_sql_window();
// Destroys the window (nothing when none is loaded).
void unload_sql_window();
// The loaded window; only valid between load and unload.
SqlWindow& sql_window();

// The templates of a template file: one a line, lines ended by "\r\n"; the text ends at the
// first zero byte and a final line break adds no template.
std::vector<std::string> parse_sql_templates(std::string_view file_bytes);

void sql_window_created();
// Checks the radio button the text's first word calls for; other texts change nothing.
void classify_sql_statement();
void run_sql_statement();
void apply_selected_template();
void toggle_template_list();
void load_sql_from_file();
// Inserts the double-clicked table or view name at the cursor of the SQL box.
void on_sql_tree_double_click(QTreeWidgetItem* item);
void close_sql_window();

}  // namespace dunlin
