// Registers a program as the opener of a file type on a freedesktop desktop: a shared MIME
// package for the type, its icon, a desktop entry that runs the program with the file, and the
// user's default opener, all under the user's XDG data and config directories.
#pragma once

#include <string>
#include <string_view>

#include "platform/paths.h"

namespace platform {

struct FileAssociation {
  std::string mime_type;       // "application/x-..."
  std::string parent_type;     // the type this one is a kind of; may be empty
  std::string pattern;         // "*.ext"
  std::string comment;         // GBK: the type's description
  std::string icon_file;       // an image file Qt reads, installed as the type's icon; may be empty
  std::string desktop_id;      // the desktop entry's file name without ".desktop"
  std::string app_name;        // GBK
  std::string program;         // the executable, a file-system path
  bool refresh_caches = true;  // run the desktop's cache tools where installed
};

// Writes the files; true when all of them were written, else false with the first file that
// could not be read or written in *failure. A list of default openers that cannot be read whole
// is not written over. The cache tools (update-mime-database, update-desktop-database) are
// started without waiting, and a missing tool is no error.
bool register_file_type(const FileAssociation& association, FileFailure* failure = nullptr);

// The Exec value of a desktop entry that runs `program` with one file (%f): the program
// quoted when it needs it and "%" doubled, then escaped as a desktop-entry string.
std::string desktop_exec_value(std::string_view program);

// $XDG_DATA_HOME and $XDG_CONFIG_HOME, or their defaults under $HOME.
std::string xdg_data_home();
std::string xdg_config_home();

}  // namespace platform
