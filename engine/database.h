// The monitor's shared connection to vorlan.sdb and the busy lock that orders its users.
//
// main_db and main_recordset are used by the user-interface thread and the monitoring threads;
// every use holds DbBusyLock. A waiter polls the lock: on the user-interface thread it keeps
// processing events between polls, on a worker it gives up when the worker is asked to stop.
// The holder never processes events while it holds the lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sqlite.h"

extern platform::SqliteDB main_db;
extern platform::SqliteDataset main_recordset;

// Opens main_db on the monitor's file and keeps its commits cheap without making them less
// durable: write-ahead logging with a sync of the log at every commit costs one sync per
// monitoring run, where a rollback journal costs four and a journal file made and removed.
// The mode stays with the file; one that cannot be switched keeps its journal. Statements on it
// can call gbk_like (platform/sqlite_like.h).
bool open_main_db(const std::string& path);

class DbBusyLock {
 public:
  // Waits in steps of poll_ms until the lock is free, then takes it.
  explicit DbBusyLock(int poll_ms);
  ~DbBusyLock();
  DbBusyLock(const DbBusyLock&) = delete;
  DbBusyLock& operator=(const DbBusyLock&) = delete;

  // False when the wait ended by a stop request instead.
  bool owns() const { return owns_; }
  explicit operator bool() const { return owns_; }

  // True while somebody holds the lock.
  static bool held();

 private:
  bool owns_ = false;
};

// Under the busy lock: the number of `info` rows whose url is `text` (count mode), or 1 when
// the SQL text runs on main_db, else 0. The link is bound, so any text is only compared.
std::int64_t info_db(std::string_view text, bool count_mode = false);
