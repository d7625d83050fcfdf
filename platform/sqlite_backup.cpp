// The copy of a database file made before it is opened, and the copy of an open one.
#include "platform/sqlite.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "platform/paths.h"
#include "platform/text.h"

namespace platform {
namespace {

// The engine's reason for the last failure of `db`, with the system's where it gave one.
std::string engine_reason(sqlite3* db) {
  std::string reason = sqlite3_errmsg(db);
  if (const int error = sqlite3_system_errno(db))
    reason += "（"_gbk + system_reason(error) + "）"_gbk;
  return reason;
}

// The engine's copy of every page of `source` into the empty file `target`.
bool copy_database(sqlite3* source, const std::string& target, std::string* reason) {
  sqlite3* copy = nullptr;
  int rc = sqlite3_open_v2(target.c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr);
  // No journal: the copy is thrown away if it fails, and a journal of a failed copy would be
  // left beside it, in the user's folder.
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(copy, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
    if (backup) {
      sqlite3_backup_step(backup, -1);
      rc = sqlite3_backup_finish(backup);
    } else {
      rc = sqlite3_errcode(copy);
    }
  }
  if (rc != SQLITE_OK) *reason = copy ? engine_reason(copy) : sqlite3_errstr(rc);
  sqlite3_close_v2(copy);
  return rc == SQLITE_OK;
}

// Makes the copy under a name of its own beside `target` with `copy` (given that name and the
// file open for writing), syncs it, and only then gives it the name: no cut copy ever stands
// there. The reason of a failure in *reason.
bool copy_whole(
    const std::string& target, std::string* reason,
    const std::function<bool(const std::string& name, int fd, std::string* reason)>& copy) {
  std::string unused;
  if (!reason) reason = &unused;
  std::string temporary;
  const int fd = create_beside(target, 0644, &temporary);
  if (fd < 0) {
    *reason = system_reason(errno);
    return false;
  }
  bool copied = copy(temporary, fd, reason);
  if (copied && fsync(fd) != 0) {
    copied = false;
    *reason = system_reason(errno);
  }
  ::close(fd);
  if (copied && !rename_durably(temporary, target)) {
    copied = false;
    *reason = system_reason(errno);
  }
  if (!copied) unlink(temporary.c_str());
  return copied;
}

}  // namespace

bool SqliteDB::backup_to(const std::string& target, std::string* reason) {
  if (!db_) return false;
  return copy_whole(target, reason, [&](const std::string& name, int, std::string* why) {
    return copy_database(db_, name, why);
  });
}

namespace {

// Opens the file and begins a read transaction: while it lasts no other connection can change
// the file itself (rows committed meanwhile go to a log beside it). nullptr when the file
// cannot be read as a database.
sqlite3* open_steady(const std::string& path, std::string* reason) {
  constexpr const char* kBegin = "BEGIN; SELECT count(*) FROM sqlite_master";
  sqlite3* db = nullptr;
  // Read-only: making the copy never changes the file, yet the engine still reads its log.
  bool open = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, kBegin, nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!open && db && sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK) {
    // A writer died in the middle of a transaction. Only a connection that may write puts the
    // last committed state back, as the opening that follows the copy would do anyway.
    sqlite3_close_v2(db);
    db = nullptr;
    open = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
           sqlite3_exec(db, kBegin, nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  if (open) return db;
  *reason = db ? engine_reason(db) : sqlite3_errstr(SQLITE_NOMEM);
  sqlite3_close_v2(db);
  return nullptr;
}

// True when the engine keeps the file in write-ahead logging: its log may hold committed rows,
// and a checkpoint may write into the file while it is read.
bool write_ahead_logged(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  bool wal = true;  // a file that cannot say is copied the safe way
  if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    wal = !mode || equals_ignore_case(mode, "wal");
  }
  sqlite3_finalize(stmt);
  return wal;
}

// True when no committed row lives beside the file: no write-ahead log with frames in it and
// no rollback journal. Anything unreadable counts as pending.
bool nothing_beside(const std::string& path) {
  for (const char* suffix : {"-wal", "-journal"}) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path + suffix, error);
    if (error ? error != std::errc::no_such_file_or_directory : size > 0) return false;
  }
  return true;
}

// The file's bytes copied by the system into the file `out`: shared blocks where the file
// system can, else a copy inside the kernel.
bool copy_file_bytes(const std::string& source, int out) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  bool copied = ioctl(out, FICLONE, in) == 0;
  while (!copied) {
    const ssize_t n = copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0);
    if (n < 0 && errno != EINTR) break;
    copied = n == 0;
  }
  ::close(in);
  return copied;
}

}  // namespace

bool SqliteDB::backup_file(const std::string& source, const std::string& target,
                           std::string* reason) {
  std::string unused;
  if (!reason) reason = &unused;
  // Through a link the engine opens the file it leads to, and keeps the log and the journal
  // beside that file.
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(source, error);
  const std::string file = error ? source : real.string();
  sqlite3* db = open_steady(file, reason);
  if (!db) return false;
  // A file in rollback mode with nothing beside it is the whole database, held still by the
  // read transaction: the system copies it at the speed of a file copy. Otherwise the engine
  // copies page by page, taking the rows from the log; so it does where the system cannot, and
  // then says why the copy failed.
  bool copied = !write_ahead_logged(db) && nothing_beside(file) &&
                copy_whole(target, reason, [&](const std::string&, int fd, std::string*) {
                  return copy_file_bytes(file, fd);
                });
  if (!copied)
    copied = copy_whole(target, reason, [&](const std::string& name, int, std::string* why) {
      return copy_database(db, name, why);
    });
  sqlite3_close_v2(db);
  return copied;
}

}  // namespace platform
