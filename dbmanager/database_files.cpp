/*
 * Opens, creates, backs up and closes the manager's database file, and switches the window between
 * its database and no-database states. The menu handlers lead to open_database_dialog, which
 * closes the current file before open_database_file backs up and opens the chosen one. The backup
 * takes a dated copy into a folder beside the program, named from the local clock, which tests can
 * replace through set_clock. close_database undoes each window change that open_database_file
 * makes: the title, the toolbar buttons, the menus, the tree and the table.
 */
#include "dbmanager/database_files.h"

#include <QMenu>
#include <filesystem>

#include "dbmanager/encoding_decision.h"
#include "dbmanager/manager.h"
#include "dbmanager/manager_window_design.h"
#include "dbmanager/operation_log.h"
#include "dbmanager/record_grid.h"
#include "dbmanager/structure_tree.h"
#include "dbmanager/transactions.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"

namespace dunlin {
namespace {

namespace fs = std::filesystem;

// Empty means the real local clock; local_now tests it on each call.
std::function<std::tm()> clock_override;

std::tm local_now() {
  if (clock_override) return clock_override();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// Toolbar action indexes that follow the database state; set_toolbar_buttons_state skips any index
// past the toolbar's end.
constexpr std::initializer_list<int> kDatabaseButtons = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

}  // namespace

void set_clock(std::function<std::tm()> clock) {
  clock_override = std::move(clock);
}

// Trailing zero parts are dropped, but an inner zero is kept: 10:05:00 gives "2017年9月18日10时5分",
// and 00:05:00 gives "…日0时5分". Months and days get no leading zero.
std::string backup_time_text(const std::tm& t) {
  auto n = [](int value) { return std::to_string(value); };
  std::string text = n(t.tm_year + 1900) + "年" + n(t.tm_mon + 1) + "月" + n(t.tm_mday) + "日";
  if (t.tm_sec != 0) return text + n(t.tm_hour) + "时" + n(t.tm_min) + "分" + n(t.tm_sec) + "秒";
  if (t.tm_min != 0) return text + n(t.tm_hour) + "时" + n(t.tm_min) + "分";
  if (t.tm_hour != 0) return text + n(t.tm_hour) + "时";
  return text;
}

// Only '/' splits the path, so "/data/a.sdb" at midnight gives "a.sdb__2017年9月18日". Two backups in
// the same second get the same name.
std::string backup_file_name(const std::string& path, const std::tm& time) {
  size_t slash = path.rfind('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  return file + "__" + backup_time_text(time);
}

// Gets the toolbar's actions afresh on each call.
void set_toolbar_buttons_state(bool disable, std::initializer_list<int> indexes) {
  const QList<QAction*> buttons = manager_window().工具条1.actions();
  for (int index : indexes)
    if (index >= 0 && index < buttons.size()) buttons[index]->setEnabled(!disable);
}

void set_db_menus_disabled(bool disabled) {
  platform::ui::Window& w = manager_window().window;
  w.menu_item("菜单_关闭数据库").setEnabled(!disabled);
  for (const char* menu : {"表", "视图", "其它操作"})
    w.menu(menu).menuAction()->setEnabled(!disabled);
}

void open_database_dialog(bool create) {
  QWidget* parent = &manager_window().window;
  std::optional<std::string> chosen =
      create ? platform::ui::save_file_dialog("新建数据库"_gbk, database_file_filter(), parent)
             : platform::ui::open_file_dialog("打开数据库"_gbk, database_file_filter(), parent);
  // A cancelled or empty choice returns before the current database is closed.
  if (!chosen || chosen->empty()) return;
  std::string path = *chosen;
  // The dialog's default extension.
  if (create && fs::path(path).extension().empty()) path += ".sdb";
  // The connection goes first, so a file being replaced is never the open one.
  if (!close_database()) return;
  // The remove's error is ignored. Because the file is gone, open_database_file's backup finds
  // nothing to copy for a replaced file.
  if (create && platform::file_exists(path)) {
    std::error_code ignored;
    fs::remove(path, ignored);
  }
  open_database_file(path, create);
}

// On a failed open, the path, title and window state stay as they were. The caller has normally
// closed the previous database already.
bool open_database_file(const std::string& path, bool create) {
  ManagerGlobals& g = globals();
  // Runs before the open, so the copy shows the file as it was before this program touched it.
  backup_database_file(path);
  const std::string kind = create ? "新建"_gbk : "打开"_gbk;
  if (!g.manager_db.open(path, create)) {
    platform::ui::message_box("不能"_gbk + kind + "数据库 ["_gbk + path_text(path) + "]！"_gbk +
                                  "错误信息如下：\r\n\r\n"_gbk + g.manager_db.short_error_text(),
                              {}, platform::kIconError, &manager_window().window);
    append_log_line("[×]"_gbk + kind + "数据库失败！["_gbk + path_text(path) + "]");
    return false;
  }
  // The texts of the file are read and written in the encoding they are in.
  const std::string encoding_line = decide_encoding_at_open(create);
  g.current_db_path = path;
  manager_window().window.setWindowTitle(
      platform::to_qstring(g.base_caption + " - " + path_text(path)));
  reload_structure();
  set_toolbar_buttons_state(false, kDatabaseButtons);
  set_db_menus_disabled(false);
  manager_window().window.menu_item("菜单_备份数据库").setEnabled(true);
  append_log_line(kind + "数据库："_gbk + path_text(path));
  append_log_line(encoding_line);
  return true;
}

void backup_database_file(const std::string& path) {
  if (!platform::file_exists(path)) return;
  ManagerGlobals& g = globals();
  const fs::path folder = fs::path(platform::program_dir()) / "数据库备份";
  std::error_code error;
  fs::create_directories(folder, error);
  // The folder's creation error is not checked; a failure there shows up as a failed copy with its
  // reason.
  const std::string target = (folder / backup_file_name(path, local_now())).string();
  // Every committed row, also those still in a write-ahead log: the open file is copied through
  // its own connection, any other by the engine, which leaves the copy to the system only when
  // the file alone holds them all.
  std::string reason;
  const bool copied = g.manager_db.is_open() && path == g.current_db_path
                          ? g.manager_db.backup_to(target, &reason)
                          : platform::SqliteDB::backup_file(path, target, &reason);
  if (copied)
    append_log_line("已将数据库文件备份到："_gbk + path_text(target));
  else
    append_log_line("[×]备份数据库失败！["_gbk + path_text(target) + "]："_gbk + reason);
}

// When settle_open_transaction declines, nothing is closed and no state changes.
bool close_database() {
  ManagerGlobals& g = globals();
  if (!settle_open_transaction()) return false;
  // Nothing may hold the connection when it closes.
  g.shown_rows = {};
  g.shown_table.close();
  g.manager_db.close();
  // Puts the program's text back to its non-UTF-8 form, which take() in encoding_decision sets for
  // GBK.
  platform::set_wide_text(false);
  g.current_db_path.clear();
  ManagerWindow& w = manager_window();
  w.window.setWindowTitle(platform::to_qstring(g.base_caption));
  set_toolbar_buttons_state(true, kDatabaseButtons);
  set_db_menus_disabled(true);
  w.window.menu_item("菜单_备份数据库").setEnabled(false);
  {
    // Blocked, so anything connected to the tree's signals does not react while it is emptied.
    QSignalBlocker quiet(&w.树型框1);
    w.树型框1.clear();
  }
  clear_table_view();
  return true;
}

void on_close_database_menu() {
  close_database();
}

void on_new_database_menu() {
  open_database_dialog(true);
}
void on_open_database_menu() {
  open_database_dialog(false);
}
// Backs up the open file through its own connection, because the path equals current_db_path.
void on_backup_menu() {
  backup_database_file(globals().current_db_path);
}

}  // namespace dunlin
