// Which encoding the texts of an SQLite file are in, as the texts themselves tell.
#pragma once

#include <optional>
#include <string>

#include "platform/sqlite.h"

namespace platform {

// The engine's name of the way it stores the file's texts when that is UTF-16 ("UTF-16le" or
// "UTF-16be"); the empty text otherwise. Such a file is read and written through the engine's
// UTF-8 conversion, as a UTF-8 file is.
std::string utf16_storage(const SqliteDB& db);

// The encoding of the open file's texts: UTF-8 for a UTF-16 file, else what a sample of them
// says: the schema's texts (names and CREATE texts), and the start of the TEXT values of the
// first and the last rows of each table. nullopt when the sample holds nothing beyond ASCII. The
// sample is bounded and reads no BLOB.
std::optional<TextEncoding> detect_text_encoding(SqliteDB& db);

}  // namespace platform
