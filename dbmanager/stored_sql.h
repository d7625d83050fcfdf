// SQL in the file's own bytes. A name or schema text read through the program's text may not
// come back as the bytes the file holds (another program's GBK in a UTF-8 file, a stray byte):
// statements that carry such texts over, or name such an object, are made of the stored bytes
// and go to the engine unconverted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/sqlite.h"

namespace dunlin {

// Runs SQL given in the file's own bytes.
bool execute_stored(platform::SqliteDB& db, const std::string& sql);
// The same for one statement with bound values (texts bound as the program's, converted).
bool execute_stored(platform::SqliteDB& db, const std::string& sql,
                    const std::vector<platform::SqlValue>& params);
// The stored CREATE statement of a table or view (of a table alone with `tables_only`) named in
// the file's bytes, the main database before the temporary one, in the file's bytes; empty when
// there is none.
std::string stored_create_sql(platform::SqliteDB& db, std::string_view stored_name,
                              bool tables_only = false);

}  // namespace dunlin
