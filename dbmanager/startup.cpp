#include "dbmanager/startup.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>

#include "dbmanager/database_files.h"
#include "dbmanager/database_waits.h"
#include "dbmanager/file_association.h"
#include "dbmanager/insert_record.h"
#include "dbmanager/manager.h"
#include "dbmanager/manager_layout.h"
#include "dbmanager/manager_window_design.h"
#include "dbmanager/operation_log.h"
#include "dbmanager/record_commands.h"
#include "dbmanager/record_grid.h"
#include "dbmanager/schema_commands.h"
#include "dbmanager/sql_window.h"
#include "dbmanager/structure_tree.h"
#include "dbmanager/table_designer.h"
#include "dbmanager/transactions.h"
#include "dbmanager/value_panel.h"
#include "platform/stop_signals.h"
#include "platform/text.h"
#include "platform/ui/design_look.h"
#include "platform/ui/prompt_windows.h"
#include "platform/ui/window.h"

namespace dunlin {
namespace {

std::unique_ptr<ManagerGlobals> the_globals;
std::unique_ptr<platform::ui::Window> the_window;
std::unique_ptr<ManagerWindow> the_units;

// Runs a handler when the left mouse button goes down on a unit.
class LeftButtonDown : public QObject {
 public:
  LeftButtonDown(QWidget& unit, void (*handler)()) : QObject(&unit), handler_(handler) {
    unit.installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      handler_();
    return false;
  }

 private:
  void (*handler_)();
};

// A termination request (log-out, kill, Ctrl+C) ends the program at once and asks nothing,
// whatever runs: a statement running is stopped, every box and window goes, and the message
// loop ends; the open transaction is then rolled back as the connection closes.
void end_from_outside() {
  stop_statements_for_good();
  platform::ui::end_all_event_loops();
}

void bind_menus(ManagerWindow& w) {
  bind_menu_item(w, "菜单_新建数据库", on_new_database_menu);
  bind_menu_item(w, "菜单_打开数据库", on_open_database_menu);
  bind_menu_item(w, "菜单_关闭数据库", on_close_database_menu);
  bind_menu_item(w, "菜单_备份数据库", on_backup_menu);
  bind_menu_item(w, "菜单_退出", on_exit_menu);
  bind_menu_item(w, "菜单_关于", show_about);
}

}  // namespace

void init_manager_globals() {
  the_globals = std::make_unique<ManagerGlobals>();
  wait_for_locks_with_box(the_globals->manager_db);
}

void release_globals() {
  if (!the_globals) return;
  the_globals->shown_rows = {};
  the_globals->shown_table.close();
  // A transaction still open here was neither committed nor rolled back by the user (the
  // program was ended from outside): the engine's close would roll it back, but only once no
  // statement of the connection is left, so it is rolled back now.
  if (the_globals->manager_db.in_transaction()) the_globals->manager_db.execute("ROLLBACK");
  the_globals->manager_db.close();
  platform::set_wide_text(false);
  the_globals.reset();
}

ManagerGlobals& globals() {
  return *the_globals;
}
ManagerWindow& manager_window() {
  return *the_units;
}

void bind_menu_item(ManagerWindow& w, const char* item, void (*handler)()) {
  QObject::connect(&w.window.menu_item(item), &QAction::triggered, &w.window, handler);
}

std::string path_text(const std::string& path) {
  return platform::utf8_to_gbk(path);
}

ManagerWindow::ManagerWindow(platform::ui::Window& w)
    : window(w),
      工具条1(w.unit<QToolBar>("工具条1")),
      组合框_显示内容(w.unit<QComboBox>("组合框_显示内容")),
      树型框1(w.unit<QTreeWidget>("树型框1")),
      编辑框_表或视图定义(w.unit<QPlainTextEdit>("编辑框_表或视图定义")),
      高级表格1(w.unit<platform::ui::DataGrid>("高级表格1")),
      编辑框_表基本信息(w.unit<QLineEdit>("编辑框_表基本信息")),
      超级按钮_写日志到文件(w.unit<QPushButton>("超级按钮_写日志到文件")),
      超级按钮_清除日志(w.unit<QPushButton>("超级按钮_清除日志")),
      编辑框_操作日志(w.unit<QPlainTextEdit>("编辑框_操作日志")),
      分组框_字段读写(w.unit<QGroupBox>("分组框_字段读写")),
      组合框_记录序号(w.unit<QComboBox>("组合框_记录序号")),
      组合框_字段名称(w.unit<QComboBox>("组合框_字段名称")),
      高级选择夹1(w.unit<QTabWidget>("高级选择夹1")),
      编辑框_文本字段值(w.unit<QPlainTextEdit>("编辑框_文本字段值")),
      按钮_从文件读入文本(w.unit<QPushButton>("按钮_从文件读入文本")),
      按钮_写文本到文件(w.unit<QPushButton>("按钮_写文本到文件")),
      按钮_读文本字段值(w.unit<QPushButton>("按钮_读文本字段值")),
      按钮_写文本字段值(w.unit<QPushButton>("按钮_写文本字段值")),
      编辑框_整数字段值(w.unit<QLineEdit>("编辑框_整数字段值")),
      按钮_读整数字段值(w.unit<QPushButton>("按钮_读整数字段值")),
      按钮_写整数字段值(w.unit<QPushButton>("按钮_写整数字段值")),
      编辑框_小数字段值(w.unit<QLineEdit>("编辑框_小数字段值")),
      按钮_读小数字段值(w.unit<QPushButton>("按钮_读小数字段值")),
      按钮_写小数字段值(w.unit<QPushButton>("按钮_写小数字段值")),
      按钮_写字节集字段值到文件(w.unit<QPushButton>("按钮_写字节集字段值到文件")),
      按钮_从文件写到字节集字段(w.unit<QPushButton>("按钮_从文件写到字节集字段")),
      按钮_清除字节集字段(w.unit<QPushButton>("按钮_清除字节集字段")),
      图片框_字节集预览(w.unit<QLabel>("图片框_字节集预览")),
      标签7(w.unit<QLabel>("标签7")),
      标签8(w.unit<QLabel>("标签8")) {}

void load_manager_window(const std::vector<std::string>& args) {
  the_window = std::make_unique<platform::ui::Window>(manager_window_design);
  the_window->move(50, 50);
  the_units = std::make_unique<ManagerWindow>(*the_window);
  ManagerWindow& w = *the_units;
  w.window.unit<QLabel>("标签6").setFrameStyle(QFrame::HLine | QFrame::Sunken);
  QObject::connect(&w.工具条1, &QToolBar::actionTriggered, &w.window,
                   [](QAction* button) { on_toolbar_clicked(button->data().toInt()); });
  QObject::connect(&w.超级按钮_写日志到文件, &QPushButton::clicked, &w.window, save_log_to_file);
  QObject::connect(&w.超级按钮_清除日志, &QPushButton::clicked, &w.window, clear_log);
  new LeftButtonDown(w.标签7, on_site_link_clicked);
  new LeftButtonDown(w.标签8, on_forum_link_clicked);
  bind_menus(w);
  bind_structure_tree(w);
  bind_record_grid(w);
  bind_manager_layout(w);
  bind_value_panel(w);
  bind_schema_commands(w);
  bind_record_commands(w);
  bind_transactions(w);
  bind_menu_item(w, "菜单_执行SQL语句", open_sql_window);
  bind_menu_item(w, "菜单_新建表", open_designer_for_create);
  bind_menu_item(w, "菜单_修改表", open_designer_for_modify);
  bind_menu_item(w, "菜单_插入记录", open_insert_record_window);
  // Boxes raised without a window of their own (an edit box refusing a paste) open over the
  // window the user works in: this one, or the modal window above it.
  platform::ui::set_prompt_owner(&w.window);
  // Leaving by the title bar asks about an open transaction as the menu does. A close asked for
  // while a statement runs (its box lets events in) waits until the statement has stopped.
  w.window.on_close_query = [] {
    if (!StoppableStatements::running()) return settle_open_transaction();
    close_after_statements(manager_window().window);
    return false;
  };
  w.window.show();
  main_window_created(args);
}

void unload_manager_window() {
  the_units.reset();
  the_window.reset();
}

void main_window_created(const std::vector<std::string>& args) {
  ManagerGlobals& g = globals();
  g.base_caption = "dunlin（sdb文件编辑器） v1.0"_gbk;
  manager_window().window.setWindowTitle(platform::to_qstring(g.base_caption));
  close_database();
  register_file_association();
  g.row_limit = 1000;
  if (!args.empty()) open_database_file(args.front(), false);
}

void on_toolbar_clicked(int index) {
  switch (index) {
    case kToolNewDatabase:
      on_new_database_menu();
      break;
    case kToolOpenDatabase:
      on_open_database_menu();
      break;
    case kToolCloseDatabase:
      on_close_database_menu();
      break;
    case kToolNewTable:
      open_designer_for_create();
      break;
    case kToolModifyTable:
      open_designer_for_modify();
      break;
    case kToolDropTable:
      on_drop_table_menu();
      break;
    case kToolNewView:
      create_view_by_input();
      break;
    case kToolModifyView:
      modify_view_by_input();
      break;
    case kToolDropView:
      on_drop_view_menu();
      break;
    case kToolRunSql:
      open_sql_window();
      break;
    default:
      break;
  }
}

void on_exit_menu() {
  // Staying was chosen over an open transaction.
  if (!close_database()) return;
  manager_window().window.close();
}

int program_start(int argc, char** argv) {
  platform::ui::Application app(argc, argv);
  platform::ui::install_prompt_windows();
  platform::on_stop_signals(end_from_outside);
  init_manager_globals();
  std::vector<std::string> args;
  const QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
  load_manager_window(args);
  // Ended while starting (a box of the start-up runs events), the loop is not entered: the
  // end would be lost when it begins.
  if (!statements_stopped_for_good()) QApplication::exec();
  unload_manager_window();
  release_globals();
  return 0;
}

}  // namespace dunlin
