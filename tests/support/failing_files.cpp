/*
 * Builds, at a chosen path, something whose read or write fails in a given way, and undoes it
 * afterwards. FailingRead or FailingWrite sets the path up in its constructor. Its during() runs
 * the caller's code under what the failure needs: dropped rights through WithoutRights, or a
 * lowered RLIMIT_FSIZE through FileSizeLimit. The destructor removes the path again. with_mounts
 * runs code in a forked child with a private mount namespace and brings its returned string back
 * over a pipe.
 */
#include "tests/support/failing_files.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/text.h"
#include "tests/support/temp_dir.h"

namespace test_support {
namespace {

// The user and group the process switches to while WithoutRights lives, when it started as root.
constexpr uid_t kNobody = 65534;

// Throws with errno appended, so a setup step that fails stops the test instead of leaving a path
// that does not fail as expected.
void check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + ": " + std::to_string(errno));
}

// "a/b/c" gives "a/b"; a bare "c" with no slash gives ".".
std::string parent_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

const char* name_of(ReadFailure failure) {
  switch (failure) {
    case ReadFailure::kPipeClosedEarly:
      return "pipe closed early";
    case ReadFailure::kDiskError:
      return "disk error";
    case ReadFailure::kDirectory:
      return "directory";
    case ReadFailure::kNoReadRight:
      return "no read right";
  }
  return "?";
}

const char* name_of(WriteFailure failure) {
  switch (failure) {
    case WriteFailure::kDirectory:
      return "directory";
    case WriteFailure::kNoWriteRight:
      return "no write right";
    case WriteFailure::kCutShort:
      return "cut short";
    case WriteFailure::kPipe:
      return "pipe";
  }
  return "?";
}

int error_of(ReadFailure failure) {
  switch (failure) {
    case ReadFailure::kPipeClosedEarly:
      return 0;
    case ReadFailure::kDiskError:
      return EIO;
    case ReadFailure::kDirectory:
      return EISDIR;
    case ReadFailure::kNoReadRight:
      return EACCES;
  }
  return 0;
}

int error_of(WriteFailure failure) {
  switch (failure) {
    case WriteFailure::kDirectory:
      return EISDIR;
    case WriteFailure::kNoWriteRight:
      return EACCES;
    case WriteFailure::kCutShort:
      return EFBIG;
    case WriteFailure::kPipe:
      return 0;
  }
  return 0;
}

// A nonzero error gives the C library's message converted from UTF-8 to GBK; 0 gives one fixed GBK
// text.
std::string reason_of(int error) {
  return error ? platform::utf8_to_gbk(std::strerror(error)) : "不是普通文件"_gbk;
}

FailingRead::FailingRead(ReadFailure failure, const std::string& path)
    : failure_(failure), path_(path) {
  switch (failure) {
    case ReadFailure::kPipeClosedEarly:
      check(mkfifo(path.c_str(), 0600) == 0, "mkfifo " + path);
      // A write to a pipe whose reader has gone must not end the tests.
      std::signal(SIGPIPE, SIG_IGN);
      // The writer waits for a reader, writes, and closes at once.
      writer_ = std::thread([path] {
        // The open waits until a reader opens the FIFO; if it fails, the thread writes nothing.
        int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        // Seven bytes go in and the write end closes at once, so the reader sees "partial" and
        // then end of file.
        [[maybe_unused]] ssize_t n = ::write(fd, "partial", 7);
        ::close(fd);
      });
      break;
    case ReadFailure::kDiskError:
      // The process's own memory reads with EIO at offset 0, as a bad disk block does.
      check(symlink("/proc/self/mem", path.c_str()) == 0, "symlink " + path);
      break;
    case ReadFailure::kDirectory:
      check(mkdir(path.c_str(), 0755) == 0, "mkdir " + path);
      break;
    case ReadFailure::kNoReadRight:
      // chmod 0 takes every right from the file, including the owner's.
      write_file(path, "secret");
      check(chmod(path.c_str(), 0) == 0, "chmod " + path);
      // Only the file's own rights stand in the way.
      check(chmod(parent_of(path).c_str(), 0755) == 0, "chmod " + parent_of(path));
      break;
  }
}

FailingRead::~FailingRead() {
  if (writer_.joinable()) {
    // A writer still waiting for its reader is let go.
    int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The read end stays open until the join, so a writer woken from its open does not block again
    // waiting for a reader.
    writer_.join();
    if (fd >= 0) ::close(fd);
  }
  // A directory needs rmdir. The FIFO, the symlink and the plain file are single entries that
  // unlink removes; removing the symlink leaves /proc/self/mem alone.
  if (failure_ == ReadFailure::kDirectory)
    rmdir(path_.c_str());
  else
    unlink(path_.c_str());
}

void FailingRead::during(const std::function<void()>& reading) const {
  // Only the missing-right case drops rights, because root would read the file despite its mode 0.
  if (failure_ != ReadFailure::kNoReadRight) return reading();
  WithoutRights nobody;
  reading();
}

FailingWrite::FailingWrite(WriteFailure failure, const std::string& path,
                           const std::string& old_bytes)
    : failure_(failure), path_(path) {
  switch (failure) {
    case WriteFailure::kDirectory:
      check(mkdir(path.c_str(), 0755) == 0, "mkdir " + path);
      break;
    case WriteFailure::kNoWriteRight:
      // A parent of mode 0555 refuses to create or replace entries for anyone but root, which
      // during() drops.
      check(chmod(parent_of(path).c_str(), 0555) == 0, "chmod " + parent_of(path));
      break;
    case WriteFailure::kCutShort:
      write_file(path, old_bytes);
      break;
    case WriteFailure::kPipe:
      check(mkfifo(path.c_str(), 0600) == 0, "mkfifo " + path);
      // A reader that never reads, so that opening the pipe for writing does not wait.
      pipe_reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      check(pipe_reader_ >= 0, "open " + path);
      break;
  }
}

FailingWrite::~FailingWrite() {
  if (pipe_reader_ >= 0) ::close(pipe_reader_);
  // The owner gets full rights on the parent back first, because unlink needs write rights on the
  // directory.
  if (failure_ == WriteFailure::kNoWriteRight) chmod(parent_of(path_).c_str(), 0700);
  if (failure_ == WriteFailure::kDirectory)
    rmdir(path_.c_str());
  else
    unlink(path_.c_str());
}

void FailingWrite::during(const std::function<void()>& writing) const {
  if (failure_ == WriteFailure::kNoWriteRight) {
    WithoutRights nobody;
    return writing();
  }
  if (failure_ == WriteFailure::kCutShort) {
    // Under the limit, a write longer than kLimit bytes stops after them with EFBIG.
    FileSizeLimit limit(kLimit);
    return writing();
  }
  writing();
}

WithoutRights::WithoutRights() {
  // A process that is not root is left as it is: file rights already count for it.
  if (geteuid() != 0) return;
  // The group goes first, because once the user is no longer root, setegid to another group would
  // be refused.
  check(setegid(kNobody) == 0 && seteuid(kNobody) == 0, "seteuid");
  dropped_ = true;
}

WithoutRights::~WithoutRights() {
  if (!dropped_) return;
  // The user goes back to root first, since that is needed before the group can return to 0; a
  // failure is only printed.
  if (seteuid(0) != 0 || setegid(0) != 0) std::perror("seteuid back to root");
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  // Past the limit a write fails with EFBIG instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  check(getrlimit(RLIMIT_FSIZE, &old_) == 0, "getrlimit");
  // Only the soft limit changes; the hard limit stays, so the destructor can raise the soft limit
  // back.
  rlimit limit = old_;
  limit.rlim_cur = bytes;
  check(setrlimit(RLIMIT_FSIZE, &limit) == 0, "setrlimit");
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &old_);
}

std::optional<std::string> with_mounts(const std::vector<Mount>& mounts,
                                       const std::function<std::string()>& run) {
  // A separate exit code, so that a refused mount is told apart from a failure of `run`.
  constexpr int kRefused = 77;
  int pipe_fds[2];
  check(pipe2(pipe_fds, O_CLOEXEC) == 0, "pipe");
  const pid_t pid = fork();
  check(pid >= 0, "fork");
  if (pid == 0) {
    ::close(pipe_fds[0]);
    // Mounts of its own that reach no other process.
    bool mounted =
        unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    for (const Mount& m : mounts) {
      // The first failed mount skips the rest through the && and leads to exit kRefused. An empty
      // type becomes a null type with MS_BIND added to the flags.
      mounted = mounted &&
                mount(m.source.c_str(), m.target.c_str(), m.type.empty() ? nullptr : m.type.c_str(),
                      m.type.empty() ? m.flags | MS_BIND : m.flags,
                      m.options.empty() ? nullptr : m.options.c_str()) == 0;
    }
    if (!mounted) _exit(kRefused);
    try {
      const std::string result = run();
      const char* at = result.data();
      size_t left = result.size();
      while (left > 0) {
        const ssize_t n = ::write(pipe_fds[1], at, left);
        // A failed write ends the child with 1, which the parent turns into an exception.
        if (n <= 0) _exit(1);
        at += n;
        left -= static_cast<size_t>(n);
      }
    } catch (...) {
      // A throwing `run` also exits with 1. _exit skips the atexit handlers and static destructors
      // of the copied test process.
      _exit(1);
    }
    _exit(0);
  }
  ::close(pipe_fds[1]);
  std::string result;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0)
    result.append(buffer, static_cast<size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  check(waitpid(pid, &status, 0) == pid, "waitpid");
  // A refusal gives nullopt; any other nonzero exit, or death by a signal, throws with the raw
  // wait status.
  if (WIFEXITED(status) && WEXITSTATUS(status) == kRefused) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("the child with its own mounts failed: " + std::to_string(status));
  return result;
}

}  // namespace test_support
