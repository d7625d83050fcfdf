// Where the program lives. "Beside the program" means this directory; paths are joined with
// "/" and are file-system (UTF-8) strings.
#pragma once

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
// Writes the bytes to a new file beside `path`, then renames it to `path`: a write that fails
// leaves what stood there (and nothing beside it) and returns false, with the reason in *failure.
// A link is written through to the file it names, which may not exist yet; one that cannot be
// followed (a loop) fails. A file replaced keeps its permissions, and one without its owner's
// write right is not replaced.
bool write_whole_file(const std::string& path, std::string_view bytes,
                      FileFailure* failure = nullptr);

}  // namespace platform
