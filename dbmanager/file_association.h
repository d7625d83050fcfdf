// dunlin as the opener of .sdb files, registered at every start, and its icon file.
#pragma once

#include <string>

namespace dunlin {

// The icon file's bytes: a Windows icon with 16-colour images of 32 x 32 and 16 x 16 pixels.
std::string sdb_icon_bytes();

// Writes SqliteDB.ico beside the program when it is missing (nothing is registered when it
// cannot be written), then the file association. A file that cannot be read or written is named
// in the operation log.
void register_file_association();

}  // namespace dunlin
