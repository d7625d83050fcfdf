// Long statements on the open database and waits for another program's lock: the window
// stays responsive (a small box appears when they take a while) and the user can stop them. A
// stop leaves the file as it was before the statement it stopped; a stopped lock wait fails as
// a lock does.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/sqlite.h"

class QWidget;

namespace dunlin {

// How long a statement waits for another program's lock before failing with the engine's
// "database is locked".
inline constexpr int kLockWaitMs = 5000;

// Makes the connection wait for locks, with the box up while it waits.
void wait_for_locks_with_box(platform::SqliteDB& db);

// Statements of manager_db that the user can stop, from its construction to end(); the box
// shows `text` (GBK) over `parent`. A stopped statement undoes itself. Stopping a write inside
// the transaction that was open before would undo that whole transaction (the engine knows no
// other way): the user is asked first, and a "no" lets the statement run on.
class StoppableStatements {
 public:
  StoppableStatements(QWidget* parent, const std::string& text);
  ~StoppableStatements();
  StoppableStatements(const StoppableStatements&) = delete;
  StoppableStatements& operator=(const StoppableStatements&) = delete;

  // Ends the wait and closes the box; the statements that follow cannot be stopped.
  void end();
  // True once the user has stopped a statement.
  bool stopped() const;
  // True once the transaction that was open at the start is gone, its changes undone.
  bool undid_transaction() const;
  // True while one runs: a handler that would start more statements (reached through the
  // events the box lets in) does nothing meanwhile.
  static bool running();

 private:
  std::unique_ptr<platform::SqliteStoppable> stoppable_;
  bool transaction_before_ = false;
  bool stopped_ = false;
};

// From now on every statement that can be stopped stops at once, and so does a wait for a lock,
// without asking: the program is ending. A stopped write inside the transaction open before
// undoes that transaction, as the engine does.
void stop_statements_for_good();

// True once stop_statements_for_good has been called.
bool statements_stopped_for_good();

// Closes `window` in the event pass after the last stoppable statement running now has ended:
// a close that asks a question or runs a COMMIT must not run inside a statement that a box's
// events reached. Asked for again meanwhile, the window still closes once.
void close_after_statements(QWidget& window);

// What a command says when the transaction open before it was rolled back.
std::string earlier_changes_undone();

// Tells the user that `statements` were stopped: `text`, and that the transaction open before
// is gone, if so.
void tell_stopped(const StoppableStatements& statements, const std::string& text, QWidget* parent);

// Runs `work`, statements of manager_db, stoppable (the box shows `text` over `parent`). When
// the user stops it, tells them `stopped` (and that the transaction open before is gone, if
// so) and gives nullopt; else gives what `work` gave.
template <typename Work>
auto run_stoppable(QWidget* parent, const std::string& text, const std::string& stopped,
                   Work&& work) -> std::optional<decltype(work())> {
  StoppableStatements statements(parent, text);
  auto result = work();
  statements.end();
  if (!statements.stopped()) return result;
  tell_stopped(statements, stopped, parent);
  return std::nullopt;
}

}  // namespace dunlin
