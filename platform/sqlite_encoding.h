// Which encoding the texts of an SQLite file are in, as the texts themselves tell.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sqlite.h"

namespace platform {

// The encoding the open file's texts are written in, by name: "GBK", "UTF-8", or a UTF-16
// file's utf16_storage (platform/sqlite.h).
std::string text_encoding_name(const SqliteDB& db);

// What the texts of a file told: their encoding (nullopt when none beyond ASCII was found), and
// whether they told it clearly (TextEvidence::decisive).
struct TextEncodingFound {
  std::optional<TextEncoding> encoding;
  bool clear = false;
  // Up to three of the texts beyond ASCII that were weighed, in the file's own bytes (of a long
  // text, the piece around its first byte beyond ASCII), from both sides where the texts lean
  // both ways, so that a doubtful verdict can be shown to the user in both readings.
  std::vector<std::string> examples = {};
  // The tables the search had to leave out, each by its name in the file's own bytes with the
  // engine's reason.
  std::vector<std::pair<std::string, std::string>> left_out = {};
};

// The encoding of the open file's texts: UTF-8 for a UTF-16 file, else what a sample of them
// says: the schema's texts (names and CREATE texts), and the start of the TEXT values of rows from
// both ends of each table and from between them, each row once, reached through the row-id
// index. The sample is bounded, reads no BLOB and only the start of a long text.
TextEncodingFound detect_text_encoding(SqliteDB& db);

// The same from every text beyond ASCII in the stored tables of the file (an evenly spread
// sample of them where they are very many), the engine picking them by a function of the
// connection that also gives where a text's first byte beyond ASCII stands: the piece from there
// is weighed. A table the engine cannot read is left out and named (left_out). nullopt when the
// search was stopped (SqliteStoppable, was_interrupted) or the schema could not be read (the
// engine's error_text says why).
std::optional<TextEncodingFound> search_text_encoding(SqliteDB& db);

}  // namespace platform
