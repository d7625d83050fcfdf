// gbk_like(pattern, text): LIKE over whole GBK characters, for the monitor's searches of its
// GBK texts. The engine's own LIKE reads every text as UTF-8: over GBK bytes a trail byte
// passes for part of the next character, so matches run across characters and real ones are
// missed. The engine's LIKE itself stays as it is on every connection: an index, CHECK or view
// that another tool built with it must read the same through ours.
#pragma once

#include "platform/sqlite.h"

namespace platform {

// Puts gbk_like(pattern, text) on the open connection. Only statements the program runs can
// call it, never the file's schema, so the file stays readable by every other tool.
void install_gbk_like(SqliteDB& db);

}  // namespace platform
