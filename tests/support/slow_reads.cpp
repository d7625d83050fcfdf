/*
 * Slows every read of SQLite database files. The constructor installs a file system that copies
 * the default one except for xOpen. That xOpen swaps each opened file's method table for a copy
 * whose xRead sleeps for the shared delay and then calls the real xRead. Each copy sits in a fixed
 * table next to the real one, so slow_read can find the real method from the pointer the file
 * holds.
 */
#include "tests/support/slow_reads.h"

#include <sqlite3.h>

#include <array>
#include <thread>

namespace test_support {
namespace {

// Read before every slow read on whichever thread SQLite reads, so set_delay takes effect at the
// next read.
std::atomic<long long> delay_us{0};
sqlite3_vfs* real_vfs = nullptr;
sqlite3_vfs slow_vfs;

// The real file system's tables of file methods, each with its slow copy: the copy reads
// slowly and does everything else as the real one, on the same file.
struct Methods {
  const sqlite3_io_methods* real = nullptr;
  sqlite3_io_methods slow{};
};
// Eight pairs at most. Once every slot holds another real table, slow_copy returns the real one,
// so those files read at full speed.
std::array<Methods, 8> methods;

const sqlite3_io_methods* real_methods(const sqlite3_io_methods* slow) {
  for (const Methods& m : methods)
    if (&m.slow == slow) return m.real;
  return nullptr;
}

int slow_read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  if (const long long us = delay_us.load())
    std::this_thread::sleep_for(std::chrono::microseconds(us));
  return real_methods(file->pMethods)->xRead(file, buffer, amount, offset);
}

// A real table already seen gets its existing copy back; a new one takes the first empty slot.
const sqlite3_io_methods* slow_copy(const sqlite3_io_methods* real) {
  for (Methods& m : methods) {
    if (m.real == real) return &m.slow;
    if (m.real) continue;
    m.real = real;
    m.slow = *real;
    m.slow.xRead = slow_read;
    return &m.slow;
  }
  return real;
}

int slow_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  const int rc = real_vfs->xOpen(real_vfs, name, file, flags, out_flags);
  if (file->pMethods) file->pMethods = slow_copy(file->pMethods);
  return rc;
}

}  // namespace

SlowReads::SlowReads(std::chrono::microseconds delay) {
  set_delay(delay);
  // The slow VFS is built from the default only once, and later SlowReads objects register that
  // same one again.
  if (!real_vfs) {
    real_vfs = sqlite3_vfs_find(nullptr);
    slow_vfs = *real_vfs;
    slow_vfs.zName = "slow_reads";
    slow_vfs.xOpen = slow_open;
  }
  sqlite3_vfs_register(&slow_vfs, 1);
}

SlowReads::~SlowReads() {
  // Makes the real file system the default again before the slow one is unregistered.
  sqlite3_vfs_register(real_vfs, 1);
  sqlite3_vfs_unregister(&slow_vfs);
  set_delay(std::chrono::microseconds(0));
}

void SlowReads::set_delay(std::chrono::microseconds delay) {
  delay_us = delay.count();
}

}  // namespace test_support
