// Settings files with the semantics of Windows profile files: sections and keys are matched
// ignoring ASCII case, a missing file, section or key reads as the empty text, values are
// GBK and written with CRLF line ends. Writes replace the file atomically.
#pragma once

#include <string>
#include <string_view>

#include "platform/paths.h"

namespace platform {

// `path` is a file-system path. The value is returned exactly as stored. A file that exists but
// cannot be read whole reads as empty, with the reason in *failure.
std::string ini_read(const std::string& path, std::string_view section, std::string_view key,
                     FileFailure* failure = nullptr);

// Writes key := value, creating the file, the section or the key as needed. Line breaks in
// the value are dropped (they would split the file's lines). A file without its owner's write
// bit is treated as read-only, and one that cannot be read whole is not written over. Returns
// false, with the reason in *failure, when the file could not be written.
bool ini_write(const std::string& path, std::string_view section, std::string_view key,
               std::string_view value, FileFailure* failure = nullptr);

// Limits the file to its owner (mode 0600); false when that failed.
bool restrict_to_owner(const std::string& path);

}  // namespace platform
