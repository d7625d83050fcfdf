#include "engine/database.h"

#include "platform/sqlite_like.h"
#include "platform/threads.h"

platform::SqliteDB main_db;
platform::SqliteDataset main_recordset(main_db);

namespace {
std::atomic<bool> db_busy{false};
}  // namespace

bool open_main_db(const std::string& path) {
  if (!main_db.open(path, false)) return false;
  // The title search; LIKE itself stays the engine's, as other tools on the file expect.
  platform::install_gbk_like(main_db);
  main_db.execute("PRAGMA journal_mode=WAL");
  main_db.execute("PRAGMA synchronous=FULL");
  return true;
}

DbBusyLock::DbBusyLock(int poll_ms) {
  for (;;) {
    bool expected = false;
    if (db_busy.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
      owns_ = true;
      return;
    }
    if (!platform::delay_with_events(poll_ms)) return;  // stopped while waiting
  }
}

DbBusyLock::~DbBusyLock() {
  if (owns_) db_busy.store(false, std::memory_order_release);
}

bool DbBusyLock::held() {
  return db_busy.load(std::memory_order_acquire);
}

std::int64_t info_db(std::string_view text, bool count_mode) {
  DbBusyLock lock(100);
  if (!lock) return 0;
  if (count_mode) {
    std::string url(text);
    return main_db.query_int("SELECT count(*) FROM info where url=?", {url}).value_or(0);
  }
  // The SQL box of the options window runs the user's own statements here.
  return main_db.execute(text) ? 1 : 0;
}
