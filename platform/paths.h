// Where the program lives. "Beside the program" means this directory; paths are joined with
// "/" and are file-system (UTF-8) strings.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The directory of the running executable, without a trailing "/". Tests may point it
// elsewhere with set_program_dir.
std::string program_dir();
void set_program_dir(std::string dir);

bool file_exists(const std::string& path);

// Why a file could not be read or written whole.
struct FileFailure {
  int error = 0;  // the system's error number; 0 for a pipe, a device or a socket
  std::string message;  // GBK, for a box: "读取文件失败：<path>\r\n<reason>" or "写入文件失败：..."
};

// A whole regular file as bytes. nullopt, with the reason in *failure, when any of it cannot be
// read; a pipe, a device or a socket is refused unread, since it has no whole to read, and so is
// a file larger than the engine's largest value (1,000,000,000 bytes), which nothing could use.
std::optional<std::string> read_whole_file(const std::string& path, FileFailure* failure = nullptr);
// Writes the bytes to a new file beside `path` that takes the file's owner, group and rights, then
// renames it to `path` and syncs the folder: a write that fails leaves what stood there (and
// nothing beside it) and returns false, with the reason in *failure. Where a new file would lose
// something -- the file has other hard links, the folder takes no new file, or the owner cannot be
// given back -- or cannot take its place (the file is a mount point of its own), the bytes are
// written over the file itself and synced. Room for them is reserved first, so that a file too
// large for the disk, the quota or the size limit is left as it was; a failure after that may have
// cut it, and the reason says so. A link is written through to the file it names, which may not
// exist yet; one that cannot be followed (a loop) fails. A file without its owner's write right is
// not written, nor is anything but a regular file.
bool write_whole_file(const std::string& path, std::string_view bytes,
                      FileFailure* failure = nullptr);

// A new, empty file of its own beside `path` (in its folder, under a short hidden name), open
// for writing with `mode`; its name in *name. -1, with the reason in errno, when none can be made.
int create_beside(const std::string& path, mode_t mode, std::string* name);
// Renames `from` to `to`, then syncs their folder, so that the rename outlasts a power cut.
// false, with the reason in errno, when the rename fails.
bool rename_durably(const std::string& from, const std::string& to);
// The system's reason for an error number, in the user's language (GBK).
std::string system_reason(int error);

}  // namespace platform
