#include "dbmanager/schema_commands.h"

#include "dbmanager/database_waits.h"
#include "dbmanager/manager.h"
#include "dbmanager/operation_log.h"
#include "dbmanager/record_grid.h"
#include "dbmanager/structure_tree.h"
#include "dbmanager/typed_text.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"

namespace dunlin {
bool rename_table(const std::string& old_stored_name, const std::string& new_name,
                  std::string& engine_text) {
  platform::SqliteDB& db = globals().manager_db;
  if (db.execute_stored("ALTER TABLE " + platform::quote_identifier(old_stored_name) +
                        " RENAME TO " + platform::quote_identifier(db.written_text(new_name))))
    return true;
  engine_text = db.short_error_text();
  return false;
}

std::string renamed_view_sql(const std::string& create_sql, const std::string& old_name,
                             const std::string& new_name) {
  const long view = platform::find_text(create_sql, " VIEW ", 1, true);
  if (view <= 1) return {};
  long name = platform::find_text(create_sql, old_name, view + 6, true);
  if (name <= 1) return {};
  long after = name + static_cast<long>(old_name.size());  // 1-based, just past the name
  const long as = platform::find_text(create_sql, " AS ", after, true);
  if (as <= 1) return {};
  // A quoted name takes its closing quote with it; a column list after the name stays, so
  // the view keeps its column names.
  const char open = create_sql[static_cast<size_t>(name - 2)];
  const char close = open == '[' ? ']' : open;
  if ((open == '"' || open == '`' || open == '[') && after <= as &&
      create_sql[static_cast<size_t>(after - 1)] == close) {
    --name;
    ++after;
  }
  if (after > as) return {};
  const size_t head = static_cast<size_t>(view) + 5;  // up to and including " VIEW "
  // Whatever stood before the name (IF NOT EXISTS, a schema) is left off, as it always was.
  return create_sql.substr(0, head) + platform::quote_identifier(new_name) +
         create_sql.substr(static_cast<size_t>(after - 1));
}

bool rename_view(const std::string& old_stored_name, const std::string& new_name,
                 std::string& engine_text) {
  platform::SqliteDB& db = globals().manager_db;
  // Made of the stored definition's bytes: only the name changes.
  const std::string sql = renamed_view_sql(db.stored_create_sql(old_stored_name), old_stored_name,
                                           db.written_text(new_name));
  if (sql.empty()) return false;
  platform::SqliteSavepoint savepoint(db);
  if (savepoint.ok() &&
      db.execute_stored("DROP VIEW " + platform::quote_identifier(old_stored_name)) &&
      db.execute_stored(sql) && savepoint.release())
    return true;
  // Taken before the savepoint's rollback replaces it.
  engine_text = db.short_error_text();
  return false;
}

void rename_object(bool is_table) {
  const std::string kind = is_table ? "表"_gbk : "视图"_gbk;
  if (!is_table_selected() && !is_view_selected())
    return show_message("请先选择要改名的"_gbk + kind + "！"_gbk);
  const std::string old_name = selected_object_name();
  const std::string old_stored_name = selected_object_stored_name();
  std::optional<std::string> new_name =
      platform::ui::input_box("请输入新的"_gbk + kind + "名称："_gbk, {}, old_name,
                              &manager_window().window, held_by_file(kind + "名称"_gbk, old_name));
  if (!new_name) return;
  if (new_name->empty()) return show_message(kind + "名称不能为空！"_gbk);
  // A name confirmed as shown renames nothing, even where the file holds it in another
  // encoding's bytes (another program's GBK in a UTF-8 file): writing it anew would choose an
  // encoding without asking. A name typed anew is compared as the file would store it.
  if (*new_name == old_name || globals().manager_db.file_text(*new_name) == old_stored_name)
    return show_message("您输入的"_gbk + kind + "名称与原名称相同！无需修改。"_gbk);
  std::string engine_text;
  const std::optional<bool> done =
      run_stoppable(&manager_window().window, "正在修改"_gbk + kind + "名称……"_gbk,
                    "已停止修改"_gbk + kind + "名称，未作任何修改。"_gbk, [&] {
                      return is_table ? rename_table(old_stored_name, *new_name, engine_text)
                                      : rename_view(old_stored_name, *new_name, engine_text);
                    });
  if (!done) return;
  if (!*done) return show_db_error("修改"_gbk + kind + "名称时发生错误！"_gbk, engine_text);
  show_message("已成功修改"_gbk + kind + "名称！"_gbk);
  reload_structure();
  refresh_current_object();
}

void drop_object(const std::string& stored_name, bool is_table) {
  const std::string kind = is_table ? "表"_gbk : "视图"_gbk;
  const std::string name = globals().manager_db.program_text(stored_name);
  if (!is_table_selected() && !is_view_selected())
    return show_message("请先选中一个"_gbk + kind + "，然后执行删除操作！"_gbk);
  if (platform::ui::message_box("您确认要删除"_gbk + kind + " " + name + " 吗？"_gbk, {},
                                platform::kButtonsYesNoCancel | platform::kIconQuestion,
                                &manager_window().window) != platform::kAnswerYes)
    return;
  const std::optional<bool> dropped = run_stoppable(
      &manager_window().window, "正在删除"_gbk + kind + " " + name + "……"_gbk,
      "已停止删除"_gbk + kind + " " + name + "，未作任何修改。"_gbk, [&] {
        return globals().manager_db.execute_stored(std::string("drop") +
                                                   (is_table ? " table " : " view ") +
                                                   platform::quote_identifier(stored_name));
      });
  if (!dropped) return;
  if (!*dropped) return show_message("删除失败！"_gbk, platform::kIconError);
  show_message("已删除。"_gbk);
  reload_structure();
}

void create_view_by_input() {
  std::optional<std::string> sql = platform::ui::input_box(
      "请输入创建视图的SQL语句"_gbk, "新建视图"_gbk, "CREATE VIEW <视图名称> AS <select语句>"_gbk,
      &manager_window().window, held_by_file("SQL语句"_gbk));
  if (!sql) return;
  // The user's own statement: it runs as typed.
  const std::optional<bool> done = run_stoppable(
      &manager_window().window, "正在执行……"_gbk, "已停止执行，被停止的语句未作任何修改。"_gbk,
      [&] { return globals().manager_db.execute(*sql); });
  if (!done) return;
  if (!*done) return show_message("执行失败！"_gbk, platform::kIconError);
  show_message("执行成功。"_gbk);
  reload_structure();
}

void modify_view_by_input() {
  if (!is_view_selected()) return show_message("请先选中一个视图，然后执行修改操作！"_gbk);
  const std::string name = selected_object_name();
  std::optional<std::string> select = platform::ui::input_box(
      "请输入新的视图定义SQL语句（只需输入select部分）"_gbk, "修改视图"_gbk,
      "SELECT * FROM <表名>"_gbk, &manager_window().window, held_by_file("SQL语句"_gbk));
  if (!select) return;
  platform::SqliteDB& db = globals().manager_db;
  // The view's name as the file stores it; the definition typed goes in the file's encoding.
  const std::string quoted = platform::quote_identifier(selected_object_stored_name());
  QWidget* over = &manager_window().window;
  StoppableStatements replacing(over, "正在修改视图 "_gbk + name + "……"_gbk);
  // Dropping and re-creating is one change: a definition the engine refuses leaves the old
  // view exactly as it was.
  platform::SqliteSavepoint savepoint(db);
  const bool dropped = savepoint.ok() && db.execute_stored("DROP VIEW " + quoted);
  // The engine takes a view of a missing table; reading it once tells a usable definition.
  const bool replaced =
      dropped && db.execute_stored("CREATE VIEW " + quoted + " AS " + db.written_text(*select)) &&
      db.execute_stored("SELECT * FROM " + quoted + " LIMIT 0") && savepoint.release();
  const std::string engine_text = db.short_error_text();
  savepoint.rollback();
  replacing.end();
  if (replacing.stopped())
    return tell_stopped(replacing, "已停止修改视图 "_gbk + name + "，视图保持原样。"_gbk, over);
  if (!dropped) return show_message("修改视图失败！"_gbk);
  if (!replaced) return show_db_error("修改视图失败！"_gbk, engine_text);
  show_message("视图修改成功。"_gbk);
  refresh_current_object();
}

void on_rename_table_menu() {
  rename_object(true);
}
void on_rename_view_menu() {
  rename_object(false);
}
void on_drop_table_menu() {
  drop_object(selected_object_stored_name(), true);
}
void on_drop_view_menu() {
  drop_object(selected_object_stored_name(), false);
}

void bind_schema_commands(ManagerWindow& w) {
  bind_menu_item(w, "菜单_修改表名称", on_rename_table_menu);
  bind_menu_item(w, "菜单_修改视图名称", on_rename_view_menu);
  bind_menu_item(w, "菜单_删除表", on_drop_table_menu);
  bind_menu_item(w, "菜单_删除视图", on_drop_view_menu);
  bind_menu_item(w, "菜单_新建视图", create_view_by_input);
  bind_menu_item(w, "菜单_修改视图", modify_view_by_input);
}

}  // namespace dunlin
