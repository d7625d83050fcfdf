// Which encoding the texts of an SQLite file are in.
#pragma once

#include "platform/sqlite.h"

namespace platform {

// Decides from the file's schema texts (names and CREATE texts) and a sample of its stored
// texts: UTF-8 when every one is well-formed UTF-8 and at least one holds a character beyond
// ASCII; GBK otherwise, so a file of ASCII only, and a file whose texts mix both, is GBK.
// Reads the open file as it is; the connection's own setting plays no part.
TextEncoding detect_text_encoding(const SqliteDB& db);

}  // namespace platform
