#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <string>
#include <variant>

using platform::NotText;

// Where a file stops being text, and what a file without a mark whose zero bytes look like UTF-16
// reads as.
TEST(TextFile, ReadsTheTextOrSaysWhereItStopsBeingText) {
  struct Case {
    const char* what;
    std::string file;
    const char* text;  // UTF-8; nullptr: no text, as `fault` says
    NotText fault;
  } cases[] = {
      {"line breaks of both kinds", "a\r\nb\nc", "a\r\nb\nc", {}},
      {"GBK", "\xC4\xE3\n\x80", nullptr, {NotText::kNoCharacter, 4, 2, "\x80", "GBK"}},
      // GBK gives a private-use character for a user-defined pair, and reads every byte; the
      // reading that goes further names its fault.
      {"UTF-8 cut inside its last character",
       "\xE4\xB8\xAD\xE6\x96\x87\xE6\xA0\x87\xE9\xA2\x98\xE4\xB8",
       nullptr,
       {NotText::kNoCharacter, 13, 1, "\xE4", "UTF-8"}},
      {"GBK with a user-defined character",
       "\xC0\xB4\xD7\xD4\xAA\xA1",
       nullptr,
       {NotText::kHeldByNoText, 5, 1, "\xAA\xA1", "GBK", false, 0xE000}},
      {"UTF-8 with a mark",
       "\xEF\xBB\xBF\xC3\xA9\xFF",
       nullptr,
       {NotText::kNoCharacter, 6, 1, "\xFF", "UTF-8"}},
      {"UTF-16le with a mark, a lone surrogate",
       std::string("\xFF\xFE\x0A\x00\x3D\xD8\x61\x00", 8),
       nullptr,
       {NotText::kNoCharacter, 5, 2, "\x3D\xD8", "UTF-16LE"}},
      {"UTF-16le with a mark, half a unit",
       std::string("\xFF\xFE\x61\x00\x62", 5),
       nullptr,
       {NotText::kNoCharacter, 5, 1, "\x62", "UTF-16LE"}},
      {"UTF-16be with a mark, a zero unit",
       std::string("\xFE\xFF\x00\x0A\x00\x00", 6),
       nullptr,
       {NotText::kZeroByte, 5, 2, std::string(2, '\0')}},
      {"UTF-16le without a mark", std::string("a\0\r\0\n\0\x2D\x4E", 8), "a\r\n中", {}},
      {"UTF-16be without a mark, a pair", std::string("\xD8\x3D\xDE\x03\x00\x61", 6), "😃a", {}},
      // Without ASCII, UTF-16 has no zero bytes: its characters tell it from GBK and UTF-8.
      {"UTF-16le without a mark or ASCII", "\x2D\x4E\x87\x65\x85\x51\xB9\x5B", "中文内容", {}},
      {"UTF-16be without a mark or ASCII", "\x4E\x2D\x65\x87\x51\x85\x5B\xB9", "中文内容", {}},
      {"GBK without ASCII", "\xD6\xD0\xCE\xC4\xC4\xDA\xC8\xDD", "中文内容", {}},
      // GBK words whose UTF-16 reading is likelier, but not clearly: 皑皑 by 25 bits.
      {"GBK 剪剪, as UTF-16BE Hangul", "\xBC\xF4\xBC\xF4", "剪剪", {}},
      {"GBK 皑皑, as UTF-16BE", "\xB0\xA8\xB0\xA8", "皑皑", {}},
      {"GBK 心潮澎湃, as UTF-16BE", "\xD0\xC4\xB3\xB1\xC5\xEC\xC5\xC8", "心潮澎湃", {}},
      {"UTF-8 without ASCII", "中文标题", "中文标题", {}},
      // Whole UTF-8 is UTF-8, also with characters newer than the library's tables or kept for
      // private use (an icon font's): only a guessed GBK reading is refused for such.
      {"UTF-8 with newer and private characters",
       "摇头🫨 \uE0B0 文件",
       "摇头🫨 \uE0B0 文件",
       {}},
      // Short Latin lines say GBK; the GBK reading stops at the last, the whole UTF-8 one holds.
      {"UTF-8 whose lines say GBK", "ñ\nø\nü\n৪", "ñ\nø\nü\n৪", {}},
      // Not the other way: read whole as GBK, the UTF-8 lines would change.
      {"UTF-8 lines that say UTF-8, and a GBK one",
       "café\nnaïve\nrésumé\n\xC4\xE3",
       nullptr,
       {NotText::kNoCharacter, 23, 4, "\xC4", "UTF-8"}},
      // A guessed reading holds no control characters but tabs, line breaks and form feeds:
      // 你好世界 in UTF-16LE without a mark is all ASCII bytes, with a control character among
      // them.
      {"tabs, line breaks and a form feed", "a\tb\fc\r\n", "a\tb\fc\r\n", {}},
      {"UTF-16le of ASCII bytes",
       "\x60\x4F\x7D\x59\x16\x4E\x4C\x75",
       nullptr,
       {NotText::kHeldByNoText, 5, 1, "\x16", "GBK", false, 0x16}},
      {"GB18030 of a control character",
       "a\x81\x30\x81\x30",
       nullptr,
       {NotText::kHeldByNoText, 2, 1, "\x81\x30\x81\x30", "GBK", false, 0x80}},
      {"UTF-8 with an escape",
       "中文\x1B[0m",
       nullptr,
       {NotText::kHeldByNoText, 7, 1, "\x1B", "UTF-8", false, 0x1B}},
      // One zero byte in a long text is no UTF-16, though it stands where UTF-16 has them.
      {"a zero byte in ASCII",
       std::string("a long line of ASCII text\0a", 26),
       nullptr,
       {NotText::kZeroByte, 26, 1, std::string(1, '\0'), {}, true}},
      {"zero bytes on both sides",
       std::string("ab\0\0", 4),
       nullptr,
       {NotText::kZeroByte, 3, 1, std::string(1, '\0')}},
      // As UTF-16 it reads as control characters.
      {"binary",
       std::string("\x01\0\x02\0\n\0", 6),
       nullptr,
       {NotText::kZeroByte, 2, 1, std::string(1, '\0'), {}, true}},
      {"a zero byte after a mark",
       std::string("\xEF\xBB\xBFx\n\0", 6),
       nullptr,
       {NotText::kZeroByte, 6, 2, std::string(1, '\0')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::variant<QString, NotText> read = platform::text_file_text(c.file);
    if (c.text) {
      ASSERT_TRUE(std::holds_alternative<QString>(read));
      EXPECT_EQ(std::get<QString>(read), QString::fromUtf8(c.text));
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<NotText>(read));
    const NotText& fault = std::get<NotText>(read);
    EXPECT_EQ(fault.kind, c.fault.kind);
    EXPECT_EQ(fault.offset, c.fault.offset);
    EXPECT_EQ(fault.line, c.fault.line);
    EXPECT_EQ(QByteArray::fromStdString(fault.bytes).toHex(),
              QByteArray::fromStdString(c.fault.bytes).toHex());
    EXPECT_EQ(fault.encoding, c.fault.encoding);
    EXPECT_EQ(fault.zeros_as_in_utf16, c.fault.zeros_as_in_utf16);
    EXPECT_EQ(fault.character, c.fault.character);
  }
}
