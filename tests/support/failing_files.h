// Files whose read or write fails as real ones do: a pipe whose writer has gone, a disk error, a
// directory where a file was meant, missing rights, a write cut short by the file-size limit.
// They work the same run as root (rights are dropped to nobody where they matter) and on any
// number of cores (nothing waits on another thread's timing).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

enum class ReadFailure { kPipeClosedEarly, kDiskError, kDirectory, kNoReadRight };
enum class WriteFailure { kDirectory, kNoWriteRight, kCutShort, kPipe };
// Every failure of each kind, for a table of cases.
inline constexpr ReadFailure kReadFailures[] = {ReadFailure::kPipeClosedEarly,
                                                ReadFailure::kDiskError, ReadFailure::kDirectory,
                                                ReadFailure::kNoReadRight};
inline constexpr WriteFailure kWriteFailures[] = {WriteFailure::kDirectory,
                                                  WriteFailure::kNoWriteRight,
                                                  WriteFailure::kCutShort, WriteFailure::kPipe};

const char* name_of(ReadFailure failure);
const char* name_of(WriteFailure failure);
// The system's error number the failure gives; 0 for a pipe, which is no file to read or write.
int error_of(ReadFailure failure);
int error_of(WriteFailure failure);
// The reason a box gives for that error number (0: no regular file), in the programs' text.
std::string reason_of(int error);

// Puts at `path` something whose read fails that way. A pipe's writer writes a few bytes and
// closes before anything reads them.
class FailingRead {
 public:
  FailingRead(ReadFailure failure, const std::string& path);
  ~FailingRead();
  FailingRead(const FailingRead&) = delete;
  FailingRead& operator=(const FailingRead&) = delete;

  // Runs what reads the file as the failure needs it run (without rights where rights count).
  void during(const std::function<void()>& reading) const;

 private:
  ReadFailure failure_;
  std::string path_;
  std::thread writer_;
};

// Makes a write to `path` fail that way. For kCutShort a file holding `old_bytes` stands at
// `path` already, and the write is longer than the limit it meets.
class FailingWrite {
 public:
  FailingWrite(WriteFailure failure, const std::string& path, const std::string& old_bytes);
  ~FailingWrite();
  FailingWrite(const FailingWrite&) = delete;
  FailingWrite& operator=(const FailingWrite&) = delete;

  // Runs what writes the file as the failure needs it run (without rights, under the limit).
  void during(const std::function<void()>& writing) const;

  // The bytes a write cut short may write before it fails.
  static constexpr rlim_t kLimit = 16;

 private:
  WriteFailure failure_;
  std::string path_;
  int pipe_reader_ = -1;
};

// While it lives, a process running as root runs as nobody, so that file rights count.
class WithoutRights {
 public:
  WithoutRights();
  ~WithoutRights();
  WithoutRights(const WithoutRights&) = delete;
  WithoutRights& operator=(const WithoutRights&) = delete;

 private:
  bool dropped_ = false;
};

// While it lives, no file grows past `bytes`: a longer write fails (EFBIG) after its first bytes.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
};

// A mount as mount(2) takes it: a bind mount of a file over another, or a small file system that
// fills up.
struct Mount {
  std::string source;
  std::string target;
  std::string type{};  // "" for a bind mount
  unsigned long flags = 0;
  std::string options{};
};

// Runs `run` in a child process that sees the mounts as well as the system's, and gives back what
// it returned; nullopt when the system refuses to mount (not root, or a container that allows
// none). The mounts go with the child; what it wrote through a bind mount stays in the file.
std::optional<std::string> with_mounts(const std::vector<Mount>& mounts,
                                       const std::function<std::string()>& run);

}  // namespace test_support
