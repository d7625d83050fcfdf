/*
 * Runs the two record commands of the menu '表' on the table shown in the grid. Each checks that a
 * table is selected and open, runs its statement through run_stoppable so the user can stop it,
 * and tells apart a stop (no value), an engine failure (false) and success. After success the
 * shown object is read again, so the grid, combos and summary show the file as it is now.
 */
#include "dbmanager/record_commands.h"

#include "dbmanager/database_waits.h"
#include "dbmanager/manager.h"
#include "dbmanager/operation_log.h"
#include "dbmanager/record_grid.h"
#include "dbmanager/structure_tree.h"
#include "dbmanager/value_panel.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"

namespace dunlin {
void insert_empty_record() {
  ManagerGlobals& g = globals();
  if (!is_table_selected() || !g.shown_table.is_open()) return;
  std::string values;
  // One null per column, commas only between them: three columns give "null,null,null".
  for (int i = 0; i < g.shown_table.column_count(); ++i) values += i ? ",null" : "null";
  const std::string& table = g.shown_table.table_name();
  // A trigger can make the insert run long.
  const std::optional<bool> inserted = run_stoppable(
      &manager_window().window, "正在插入空记录……"_gbk, "已停止插入空记录，未作任何修改。"_gbk,
      [&] {
        // The stored name is quoted as the file holds it, so a name in another encoding still
        // finds its table.
        return g.manager_db.execute_stored("insert into " +
                                           platform::quote_identifier(g.shown_table.stored_name()) +
                                           " values(" + values + ")");
      });
  // No value means the user stopped the insert; the stop text passed above covers that case.
  if (!inserted) return;
  if (!*inserted)
    return show_message("插入空记录失败！表 "_gbk + table +
                        " 不允许插入空记录，可能因为：存在主键；某字段不允许为null。"_gbk);
  // Reading again puts the new record into the grid and the summary's count.
  refresh_current_object();
  show_message("已成功插入空记录。"_gbk);
}

void delete_current_record() {
  ManagerGlobals& g = globals();
  if (!is_table_selected()) return show_message("只有表才可以被删除记录！"_gbk);
  if (!g.shown_table.is_open()) return show_message("表尚未打开。"_gbk, platform::kIconError);
  // Asking first would be pointless: such a record cannot be told apart to be deleted.
  if (const std::string why = read_only_reason(g.shown_table); !why.empty())
    return show_message("不能删除当前记录："_gbk + why, platform::kIconWarning);
  // Only Yes goes on; No, Cancel and closing the box all leave the record.
  if (platform::ui::message_box("您确认要删除当前记录吗？"_gbk, {},
                                platform::kButtonsYesNoCancel | platform::kIconQuestion,
                                &manager_window().window) != platform::kAnswerYes)
    return;
  // The record chosen in the record-number combo, by the row id it was read with.
  std::optional<std::int64_t> rowid = record_rowid(selected_record_number());
  const std::optional<bool> deleted = run_stoppable(
      &manager_window().window, "正在删除当前记录……"_gbk, "已停止删除当前记录，未作任何修改。"_gbk,
      [&] { return rowid && g.shown_table.delete_row(*rowid); });
  if (!deleted) return;
  if (!*deleted) return show_db_error("删除当前记录失败！"_gbk);
  refresh_current_object();
  show_message("已成功删除当前记录。"_gbk);
}

void bind_record_commands(ManagerWindow& w) {
  bind_menu_item(w, "菜单_插入空记录", insert_empty_record);
  bind_menu_item(w, "菜单_删除当前记录", delete_current_record);
}

}  // namespace dunlin
