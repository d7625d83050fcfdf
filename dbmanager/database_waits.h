// Long reads of the open database and waits for another program's lock: the window stays
// responsive (a small box appears when they take a while) and the user can stop them. A
// stop never writes: only reads are stopped, and a stopped lock wait fails as a lock does.
#pragma once

#include <memory>
#include <string>

#include "platform/sqlite.h"

class QWidget;

namespace dunlin {

// How long a statement waits for another program's lock before failing with the engine's
// "database is locked".
inline constexpr int kLockWaitMs = 5000;

// Makes the connection wait for locks, with the box up while it waits.
void wait_for_locks_with_box(platform::SqliteDB& db);

// A read of manager_db that the user can stop, from its construction to its end; the box
// shows `text` (GBK) over `parent`.
class StoppableRead {
 public:
  StoppableRead(QWidget* parent, const std::string& text);
  ~StoppableRead();
  StoppableRead(const StoppableRead&) = delete;
  StoppableRead& operator=(const StoppableRead&) = delete;

  // True once the user has stopped it.
  bool stopped() const;
  // True while one runs: a handler that would start another read (reached through the events
  // the box lets in) does nothing meanwhile.
  static bool running();

 private:
  std::unique_ptr<platform::SqliteStoppable> stoppable_;
};

}  // namespace dunlin
