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

// A whole file as bytes; nullopt when it cannot be read.
std::optional<std::string> read_whole_file(const std::string& path);
// Creates or truncates the file and writes the bytes; false when any of it fails.
bool write_whole_file(const std::string& path, std::string_view bytes);

}  // namespace platform
