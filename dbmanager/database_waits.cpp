#include "dbmanager/database_waits.h"

#include <QPointer>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <utility>

#include "dbmanager/manager.h"
#include "dbmanager/operation_log.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"
#include "platform/ui/wait_box.h"

namespace dunlin {
namespace {

platform::ui::WaitBox& wait_box() {
  static platform::ui::WaitBox box;
  return box;
}

// The box sits over the window the user works in: a modal one (the SQL window) or the main
// window.
QWidget* box_parent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return &manager_window().window;
}

int statements_running = 0;
// The window whose close waits until the last statement has ended.
QPointer<QWidget> window_to_close;
bool stopping_for_good = false;

bool keep_going() {
  return wait_box().keep_going() && !stopping_for_good;
}

// Asked when a stop would undo the transaction the user had open; a "no" takes the stop back.
// The program ending asks nothing, also when it ends while the question is on screen.
bool undo_transaction() {
  if (stopping_for_good) return true;
  const bool undo =
      platform::ui::message_box(
          "停止正在执行的语句会回滚整个事务，开始执行之前尚未提交的改动都将被撤销。\r\n\r\n"
          "确实要停止吗？"_gbk,
          {}, platform::kButtonsYesNo | platform::kIconQuestion,
          box_parent()) == platform::kAnswerYes ||
      stopping_for_good;
  if (!undo) wait_box().resume();
  return undo;
}

}  // namespace

void wait_for_locks_with_box(platform::SqliteDB& db) {
  db.wait_for_locks(kLockWaitMs, [] {
    platform::ui::WaitBox& box = wait_box();
    const bool own = !box.running();
    box.begin(box_parent(), "数据库文件正被其他程序锁定，正在等待它释放……"_gbk);
    // A wait inside any statement is over when the program is back in its event loop; one
    // inside a read ends with the read.
    if (own) box.end_when_idle();
    // The statements that follow a timed-out one in the same wait give up at once: a click
    // that runs several of them waits once, not once for each.
    static int wait_number = 0;
    static QElapsedTimer waited;
    if (box.wait_number() != wait_number) {
      wait_number = box.wait_number();
      waited.start();
    }
    return waited.elapsed() < kLockWaitMs && keep_going();
  });
}

StoppableStatements::StoppableStatements(QWidget* parent, const std::string& text)
    : transaction_before_(globals().manager_db.in_transaction()) {
  ++statements_running;
  wait_box().begin(parent, text);
  stoppable_ = std::make_unique<platform::SqliteStoppable>(globals().manager_db, keep_going,
                                                           undo_transaction);
}

StoppableStatements::~StoppableStatements() {
  end();
}

void StoppableStatements::end() {
  if (!stoppable_) return;
  stopped_ = stoppable_->stopped();
  stoppable_.reset();
  wait_box().end();
  if (--statements_running > 0) return;
  if (QWidget* window = std::exchange(window_to_close, nullptr))
    QTimer::singleShot(0, window, [window] { window->close(); });
}

bool StoppableStatements::stopped() const {
  return stoppable_ ? stoppable_->stopped() : stopped_;
}

bool StoppableStatements::undid_transaction() const {
  return transaction_before_ && !globals().manager_db.in_transaction();
}

bool StoppableStatements::running() {
  return statements_running > 0;
}

void stop_statements_for_good() {
  stopping_for_good = true;
}

bool statements_stopped_for_good() {
  return stopping_for_good;
}

void close_after_statements(QWidget& window) {
  window_to_close = &window;
}

std::string earlier_changes_undone() {
  return "开始执行之前尚未提交的改动已被撤销（事务已回滚）。"_gbk;
}

void tell_stopped(const StoppableStatements& statements, const std::string& text, QWidget* parent) {
  show_message(statements.undid_transaction() ? text + "\r\n" + earlier_changes_undone() : text, 0,
               parent);
}

}  // namespace dunlin
