// The file an ATTACH names lies on disk, where names are UTF-8. On a connection of GBK texts
// the user's statement reaches the engine as typed, in GBK, all but that file name: it goes in
// UTF-8, as every file name on disk does.
#pragma once

#include <sqlite3.h>

#include <string_view>

namespace platform {

// sqlite3_prepare_v2 of the first statement of `sql` (the text as the engine reads it). With
// `gbk` an ATTACH whose file name is a GBK text is prepared with that name in UTF-8; `tail`
// still points into `sql`. A name the engine computes from an expression stays as it is.
int prepare_statement(sqlite3* db, bool gbk, std::string_view sql, sqlite3_stmt** stmt,
                      const char** tail);

}  // namespace platform
