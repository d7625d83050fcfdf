// Where the program lives. "Beside the program" means this directory; paths are joined with
// "/" and are file-system (UTF-8) strings.
#pragma once

#include <string>

namespace platform {

// The directory of the running executable, without a trailing "/". Tests may point it
// elsewhere with set_program_dir.
std::string program_dir();
void set_program_dir(std::string dir);

bool file_exists(const std::string& path);

}  // namespace platform
