/*
 * Runs the transaction statements of the "其它操作" menu on the manager's connection, reporting
 * success or the engine's error. It settles an open transaction before work that would end it, and
 * shows the engine's last error text, error code and inserted row id in boxes over the main
 * window. bind_transactions connects each menu item to its handler.
 */
#include "dbmanager/transactions.h"

#include <string>

#include "dbmanager/manager.h"
#include "dbmanager/operation_log.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"

namespace dunlin {
namespace {

void run(const char* sql, const std::string& done, const std::string& failed) {
  // On failure it returns after the error box, so the success message is not shown.
  if (!globals().manager_db.execute(sql)) return show_db_error(failed);
  show_message(done);
}

void inform(const std::string& text, const std::string& title) {
  platform::ui::message_box(text, title, 0, &manager_window().window);
}

}  // namespace

void on_begin_menu() {
  run("BEGIN TRANSACTION ", "已成功启动事务。"_gbk, "启动事务失败！"_gbk);
}
void on_commit_menu() {
  run("COMMIT TRANSACTION ", "已成功提交事务。"_gbk, "提交事务失败！"_gbk);
}
void on_rollback_menu() {
  run("ROLLBACK TRANSACTION ", "已成功回滚事务。"_gbk, "回滚事务失败！"_gbk);
}

bool settle_open_transaction(QWidget* over) {
  platform::SqliteDB& db = globals().manager_db;
  // With no transaction open there is nothing to ask, and the work may go on.
  if (!db.in_transaction()) return true;
  const int answer = platform::ui::message_box(
      "当前有尚未提交的事务，是否提交？\r\n\r\n选“是”提交事务，选“否”回滚事务，选“取消”返回。"_gbk,
      {}, platform::kButtonsYesNoCancel | platform::kIconQuestion,
      over ? over : &manager_window().window);
  // 取消, or closing the box, answers neither yes nor no, so the caller stops.
  if (answer != platform::kAnswerYes && answer != platform::kAnswerNo) return false;
  const bool commit = answer == platform::kAnswerYes;
  // If the commit or rollback fails, the transaction stays open, so the answer is false and
  // nothing is logged.
  if (!db.execute(commit ? "COMMIT TRANSACTION " : "ROLLBACK TRANSACTION ")) {
    show_db_error(commit ? "提交事务失败！"_gbk : "回滚事务失败！"_gbk);
    return false;
  }
  append_log_line(commit ? "已提交事务。"_gbk : "已回滚事务，其中的修改已放弃。"_gbk);
  return true;
}

void show_last_error_text() {
  inform("最近一次操作的错误信息："_gbk + globals().manager_db.short_error_text(),
         "取错误文本()："_gbk);
}
void show_last_error_code() {
  inform("最近一次操作的错误码："_gbk + std::to_string(globals().manager_db.error_code()),
         "取错误码()："_gbk);
}
void show_last_insert_rowid() {
  inform("最近一次插入记录时自动生成的记录ID："_gbk +
             std::to_string(globals().manager_db.last_insert_rowid()),
         "取最新插入ID()："_gbk);
}

void bind_transactions(ManagerWindow& w) {
  bind_menu_item(w, "菜单_开始事务", on_begin_menu);
  bind_menu_item(w, "菜单_提交事务", on_commit_menu);
  bind_menu_item(w, "菜单_回滚事务", on_rollback_menu);
  bind_menu_item(w, "菜单_取错误文本", show_last_error_text);
  bind_menu_item(w, "菜单_取错误码", show_last_error_code);
  bind_menu_item(w, "菜单_取最新插入ID", show_last_insert_rowid);
}

}  // namespace dunlin
