// Which encoding the texts of an SQLite file are in, as the texts themselves tell.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace platform {

class SqliteDB;

// What the texts of one file say about their encoding. Many GBK words are valid UTF-8 byte for
// byte (谢谢 is D0BB D0BB), so validity alone is a coincidence, not evidence:
// - a text beyond ASCII that is no valid UTF-8 says GBK, and that stands whatever else is seen;
// - valid UTF-8 with a sequence of three or four bytes says UTF-8 (Chinese takes three bytes
//   there; GBK makes such a sequence only by chance);
// - two-byte sequences alone read either way, one GBK character per UTF-8 one. The reading whose
//   characters are all common wins: GB2312's for GBK, anything but a C1 control for UTF-8; GBK,
//   the programs' own, where both are common or neither is.
class TextEvidence {
 public:
  void see(std::string_view text);
  // nullopt while every text seen was ASCII.
  std::optional<TextEncoding> verdict() const;
  // True once no further text can change the verdict.
  bool final() const { return not_utf8_; }

 private:
  bool beyond_ascii_ = false;
  bool not_utf8_ = false;
  bool long_sequence_ = false;
  bool rare_gbk_ = false;   // a two-byte sequence that reads as a GBK character beyond GB2312
  bool rare_utf8_ = false;  // one that reads as a C1 control
};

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
