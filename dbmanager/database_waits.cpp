#include "dbmanager/database_waits.h"

#include <QApplication>
#include <QElapsedTimer>

#include "dbmanager/manager.h"
#include "platform/text.h"
#include "platform/ui/wait_box.h"

namespace dunlin {
namespace {

platform::ui::WaitBox& wait_box() {
  static platform::ui::WaitBox box;
  return box;
}

int reads_running = 0;

// The box sits over the window the user works in: a modal one (the SQL window) or the main
// window.
QWidget* box_parent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return &manager_window().window;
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
    return waited.elapsed() < kLockWaitMs && box.keep_going();
  });
}

StoppableRead::StoppableRead(QWidget* parent, const std::string& text) {
  ++reads_running;
  wait_box().begin(parent, text);
  stoppable_ = std::make_unique<platform::SqliteStoppable>(globals().manager_db,
                                                           [] { return wait_box().keep_going(); });
}

StoppableRead::~StoppableRead() {
  stoppable_.reset();
  wait_box().end();
  --reads_running;
}

bool StoppableRead::stopped() const {
  return stoppable_->stopped();
}

bool StoppableRead::running() {
  return reads_running > 0;
}

}  // namespace dunlin
