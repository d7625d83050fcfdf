// Which encoding the texts of an SQLite file are in, as the texts themselves tell.
#pragma once

#include <optional>
#include <string>

#include "platform/sqlite.h"

namespace platform {

// The encoding the open file's texts are written in, by name: "GBK", "UTF-8", or a UTF-16
// file's utf16_storage (platform/sqlite.h).
std::string text_encoding_name(const SqliteDB& db);

// The encoding of the open file's texts: UTF-8 for a UTF-16 file, else what a sample of them
// says: the schema's texts (names and CREATE texts), and the start of the TEXT values of rows from
// both ends of each table and from between them, each row once. nullopt when the sample holds
// nothing beyond ASCII. The sample is bounded, reads no BLOB and only the start of a long text.
std::optional<TextEncoding> detect_text_encoding(SqliteDB& db);

}  // namespace platform
