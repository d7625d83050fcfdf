// Stopping a connection's statements, and waiting for another connection's locks.
#include "platform/sqlite.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {
namespace {

// Engine steps between two calls of a stoppable statement's check: a few microseconds.
constexpr int kProgressSteps = 1000;

}  // namespace

void SqliteDB::wait_for_locks(int timeout_ms, std::function<bool()> waiting) {
  lock_timeout_ms_ = timeout_ms;
  lock_waiting_ = std::move(waiting);
  if (db_) apply_lock_wait(db_);
}

void SqliteDB::apply_lock_wait(sqlite3* db) {
  sqlite3_busy_handler(db, lock_timeout_ms_ > 0 ? on_busy : nullptr, this);
}

int SqliteDB::on_busy(void* self, int count) {
  auto* db = static_cast<SqliteDB*>(self);
  const auto now = std::chrono::steady_clock::now();
  if (count == 0) db->lock_wait_start_ = now;
  if (now - db->lock_wait_start_ >= std::chrono::milliseconds(db->lock_timeout_ms_)) return 0;
  // A step aside waits on a worker: `waiting` belongs to the thread that waits for it.
  if (db->aside_stop_) {
    if (*db->aside_stop_) return 0;
  } else if (db->lock_waiting_ && !db->lock_waiting_()) {
    return 0;
  }
  sqlite3_sleep(5);
  return 1;
}

int SqliteDB::step_aside(sqlite3_stmt* stmt) {
  SqliteStoppable* stoppable = stoppable_;
  if (!stoppable || !sqlite3_threadsafe()) return sqlite3_step(stmt);
  // The engine calls back on the thread that steps, where the stoppable's checks must not run.
  sqlite3_progress_handler(db_, 0, nullptr, nullptr);
  std::atomic<bool> stop = false;
  aside_stop_ = &stop;
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  int rc = SQLITE_OK;
  std::thread worker([&] {
    const int result = sqlite3_step(stmt);
    std::lock_guard lock(mutex);
    rc = result;
    done = true;
    ended.notify_one();
  });
  std::unique_lock lock(mutex);
  while (!done) {
    lock.unlock();
    if (stop || !stoppable->keep_going_()) {
      stop = true;
      stoppable->stopped_ = true;
      // At every pass: a step that had not begun yet forgets an interrupt when it begins.
      sqlite3_interrupt(db_);
    }
    lock.lock();
    ended.wait_for(lock, std::chrono::milliseconds(5), [&] { return done; });
  }
  lock.unlock();
  worker.join();
  aside_stop_ = nullptr;
  sqlite3_progress_handler(db_, kProgressSteps, SqliteStoppable::on_progress, stoppable);
  return rc;
}

SqliteStoppable::SqliteStoppable(SqliteDB& db, std::function<bool()> keep_going,
                                 std::function<bool()> undo_transaction)
    : db_(db),
      keep_going_(std::move(keep_going)),
      undo_transaction_(std::move(undo_transaction)),
      transaction_before_(db.in_transaction()) {
  db_.stoppable_ = this;
  if (db_.handle()) sqlite3_progress_handler(db_.handle(), kProgressSteps, on_progress, this);
}

SqliteStoppable::~SqliteStoppable() {
  if (db_.handle()) sqlite3_progress_handler(db_.handle(), 0, nullptr, nullptr);
  db_.stoppable_ = nullptr;
}

int SqliteStoppable::on_progress(void* self) {
  auto* stoppable = static_cast<SqliteStoppable*>(self);
  if (stoppable->keep_going_()) return 0;
  sqlite3* db = stoppable->db_.handle();
  if (stoppable->transaction_before_ && !sqlite3_get_autocommit(db)) {
    bool writing = false;
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(db, nullptr); stmt && !writing;
         stmt = sqlite3_next_stmt(db, stmt))
      writing = sqlite3_stmt_busy(stmt) && !sqlite3_stmt_readonly(stmt);
    if (writing && !(stoppable->undo_transaction_ && stoppable->undo_transaction_())) return 0;
  }
  stoppable->stopped_ = true;
  return 1;
}

bool SqliteDB::stopped() const {
  return stoppable_ && stoppable_->stopped();
}

bool was_interrupted(const SqliteDB& db) {
  return db.error_code() == SQLITE_INTERRUPT;
}

}  // namespace platform
