// The text a text file holds, in whichever encoding it was saved.
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// Where a file stops being text.
struct NotText {
  // kHeldByNoText: bytes that read as a character no text holds (private use, unassigned, a
  // control character but tab, line breaks and form feed).
  enum Kind { kZeroByte, kNoCharacter, kHeldByNoText };
  Kind kind;
  size_t offset;      // of the first such byte in the file, counted from 1
  size_t line;        // the line it stands in, counted from 1
  std::string bytes;  // that byte, or the UTF-16 code unit's bytes
  // kNoCharacter, kHeldByNoText: the encoding the file was read in ("GBK", "UTF-8", "UTF-16LE",
  // "UTF-16BE").
  std::string_view encoding = {};
  // kZeroByte: every zero byte stands where UTF-16 has them, but the file reads as no UTF-16.
  bool zeros_as_in_utf16 = false;
  // kHeldByNoText: the character they read as.
  char32_t character = 0;
};

// A text file's bytes as the text they hold, line breaks as the file has them. A byte-order mark
// tells the encoding (UTF-8, UTF-16le, UTF-16be). A file without one whose zero bytes all stand
// on one side of its byte pairs, at least one pair in four, and that reads as plain UTF-16 there
// is UTF-16: ASCII in UTF-16 is half zero bytes. So is one without zero bytes whose characters
// as UTF-16 are clearly likelier than as GBK or UTF-8 (utf16_lean). Otherwise the file's lines
// tell the encoding as the texts of a database file do (TextEvidence): UTF-8 or GBK, read as
// GB18030, which reads every GBK text the same. A file they say is GBK that is whole UTF-8 is
// UTF-8. A zero byte, or bytes that are no character of the encoding, make the file no text, and
// nothing of it is taken: the text would lose what follows, or change. So does a guessed reading
// that gives a control character but tab, line breaks and form feed, or a GBK one that gives a
// private-use or unassigned character; then the fault named is that of the reading that goes
// further.
std::variant<QString, NotText> text_file_text(std::string_view bytes);

}  // namespace platform
