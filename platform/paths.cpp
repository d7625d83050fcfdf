#include "platform/paths.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/text.h"

namespace platform {
namespace {

std::mutex dir_mutex;
std::string dir_override;

// Stands for "no regular file" while a read is under way; no system error has this number.
constexpr int kNoRegularFile = -1;

// Nothing larger can be stored in a field or run as SQL: the engine's largest value.
constexpr off_t kLargestRead = 1'000'000'000;

// A box's text: what failed, the file's path and the reason, the system's unless given.
void describe(FileFailure* failure, const std::string& what, const std::string& path, int error,
              std::string reason = {}) {
  if (!failure) return;
  failure->error = error;
  if (reason.empty() && !error) reason = "不是普通文件"_gbk;
  if (reason.empty() && error) reason = system_reason(error);
  failure->message = what + utf8_to_gbk(path) + "\r\n" + reason;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;  // no progress, and the system gave no reason
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Where a write to `path` lands: through every link to the file it names, which may not exist
// yet. nullopt, with the reason in errno, when a link cannot be followed.
std::optional<std::string> write_target(const std::string& path) {
  if (char* real = realpath(path.c_str(), nullptr)) {
    std::string target = real;
    free(real);
    return target;
  }
  if (errno != ENOENT) return std::nullopt;
  // Something on the way does not exist: a new file, or one that a link names. The links are
  // followed by hand as far as they go, each read from its own folder; as many as the system
  // follows before it calls them a loop.
  std::string target = path;
  for (int links = 0; links < 40; ++links) {
    struct stat st {};
    if (lstat(target.c_str(), &st) != 0)
      return errno == ENOENT ? std::optional<std::string>(target) : std::nullopt;
    if (!S_ISLNK(st.st_mode)) return target;
    char text[PATH_MAX];
    const ssize_t n = readlink(target.c_str(), text, sizeof text);
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) == sizeof text) {
      errno = ENAMETOOLONG;
      return std::nullopt;
    }
    const std::string_view name(text, static_cast<size_t>(n));
    const size_t slash = target.rfind('/');
    target = name.starts_with('/') || slash == std::string::npos
                 ? std::string(name)
                 : target.substr(0, slash + 1) + std::string(name);
  }
  errno = ELOOP;
  return std::nullopt;
}

// The owner and group of the file `old` describes, given to the new file that takes its place
// before anything is written to it; false when they cannot be (another user's file, saved by one
// who is not root). The rights follow the bytes: a write by anyone but root clears the set-user
// and set-group bits, and so does a change of owner.
bool take_owner(int fd, const struct stat& old) {
  struct stat now {};
  if (fstat(fd, &now) != 0) return false;
  return (now.st_uid == old.st_uid && now.st_gid == old.st_gid) ||
         fchown(fd, old.st_uid, old.st_gid) == 0;
}

// Room for `size` bytes in the open file, reserved before any of its own is written over, so
// that a file too large for the size limit, the disk or the user's quota is refused untouched.
// 0 when there is room, or the file system cannot reserve ahead; else the system's error.
int reserve(int fd, off_t size) {
  // The reservation itself may pass the size limit, which only a write meets.
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(size) > limit.rlim_cur)
    return EFBIG;
  if (size == 0) return 0;
  // The file keeps its size: a reservation that fails leaves it as it was.
  while (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0) {
    if (errno != EINTR) return errno == EOPNOTSUPP ? 0 : errno;
  }
  return 0;
}

// What write_in_place returns when the file was left as it was.
constexpr int kUntouched = -2;

// Writes the bytes over the file's own, then cuts it to their length and syncs it. 0 when done;
// else the system's error, or kUntouched (the error in errno) when the file could not be opened
// or has no room for the bytes.
int write_in_place(const std::string& target, std::string_view bytes, mode_t mode) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return kUntouched;
  if (const int error = reserve(fd, static_cast<off_t>(bytes.size()))) {
    ::close(fd);
    errno = error;
    return kUntouched;
  }
  bool ok = write_all(fd, bytes) && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
  // The set-user and set-group bits the write cleared are given back where the user may (the
  // owner or root); the bytes are saved either way.
  struct stat now {};
  if (ok && fstat(fd, &now) == 0 && (now.st_mode & 07777) != (mode & 07777))
    fchmod(fd, mode & 07777);
  ok = ok && fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) error = errno;
  return error;
}

}  // namespace

std::string program_dir() {
  {
    std::lock_guard lock(dir_mutex);
    if (!dir_override.empty()) return dir_override;
  }
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

void set_program_dir(std::string dir) {
  std::lock_guard lock(dir_mutex);
  dir_override = std::move(dir);
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> read_whole_file(const std::string& path, FileFailure* failure) {
  // Not blocking: a pipe without a writer would hold the caller forever before it is refused.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    describe(failure, "读取文件失败："_gbk, path, errno);
    return std::nullopt;
  }
  std::string bytes;
  int error = 0;
  std::string reason;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : kNoRegularFile;
  } else if (st.st_size > kLargestRead) {
    error = EFBIG;
    reason = "文件太大（"_gbk + std::to_string(st.st_size) + " 字节），超过了可读入的上限（"_gbk +
             std::to_string(kLargestRead) + " 字节）"_gbk;
  }
  // Memory that runs out fails the read like any other reason, not the caller.
  try {
    if (error == 0) bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    while (error == 0) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error = errno;
      if (n <= 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  }
  ::close(fd);
  if (error == 0) return bytes;
  describe(failure, "读取文件失败："_gbk, path, error == kNoRegularFile ? 0 : error, reason);
  return std::nullopt;
}

int create_beside(const std::string& path, mode_t mode, std::string* name) {
  // Beside the file, so that the rename stays on its file system; a short name of its own, so
  // that a name near the length limit still leaves room.
  const size_t slash = path.rfind('/');
  const std::string beside = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = beside + ".~" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    const int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool rename_durably(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) return false;
  // Until its folder is synced the rename may be lost to a power cut, and the old file come
  // back. A folder that cannot be opened is left to the system: the file itself is written.
  const size_t slash = to.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : to.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    ::close(fd);
  }
  return true;
}

std::string system_reason(int error) {
  char buffer[256];
  // In the user's language, as the user's locale encodes it.
  return from_qstring(QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer)));
}

bool write_whole_file(const std::string& path, std::string_view bytes, FileFailure* failure) {
  const auto fail = [&](int error, std::string more = {}) {
    describe(failure, "写入文件失败："_gbk, path, error);
    if (failure) failure->message += more;
    return false;
  };
  // Through a link to the file it names, so that the link stays.
  const std::optional<std::string> resolved = write_target(path);
  if (!resolved) return fail(errno);
  const std::string& target = *resolved;
  struct stat st {};
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return fail(S_ISDIR(st.st_mode) ? EISDIR : 0);
  // A file the user may not write is not replaced behind its back; without its owner's write
  // bit it is read-only also to root.
  if (exists && !(st.st_mode & S_IWUSR)) return fail(EACCES);
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return fail(errno);

  // Written over where a new file in its place would lose something: the file's other names
  // would keep the old bytes, the folder takes no new file, or its owner cannot be given back.
  const auto write_over = [&] {
    const int error = write_in_place(target, bytes, st.st_mode);
    if (error == kUntouched) return fail(errno);
    return error == 0 || fail(error, "\r\n文件可能已被截断，内容不完整。"_gbk);
  };
  if (exists && st.st_nlink > 1) return write_over();
  std::string temporary;
  // A new file gets the rights the user's umask gives; a replaced one keeps its own.
  const int fd = create_beside(target, exists ? 0600 : 0666, &temporary);
  if (fd < 0 && exists && (errno == EACCES || errno == EPERM || errno == EROFS))
    return write_over();
  if (fd < 0) return fail(errno);
  if (exists && !take_owner(fd, st)) {
    ::close(fd);
    unlink(temporary.c_str());
    return write_over();
  }
  bool ok =
      write_all(fd, bytes) && (!exists || fchmod(fd, st.st_mode & 07777) == 0) && fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && !rename_durably(temporary, target)) {
    ok = false;
    error = errno;
  }
  if (ok) return true;
  unlink(temporary.c_str());
  // A file that is a mount point of its own (a file bound over it) takes no other in its place.
  if (exists && (error == EBUSY || error == EXDEV)) return write_over();
  return fail(error);
}

}  // namespace platform
