// The text a text file holds, in whichever encoding it was saved.
#pragma once

#include <QString>
#include <string_view>

namespace platform {

// A text file's bytes as the text they hold. A byte-order mark tells the encoding (UTF-8,
// UTF-16le, UTF-16be); without one, the file's lines tell it as the texts of a database file do
// (TextEvidence): UTF-8 or GBK. The text ends at its first zero character, its line breaks are
// "\n" as Qt widgets take them, and bytes that are no character of its encoding read as U+FFFD.
QString text_file_text(std::string_view bytes);

}  // namespace platform
