#include "platform/text_file.h"

#include <QList>
#include <algorithm>
#include <optional>

#include "platform/text.h"
#include "platform/text_evidence.h"

namespace platform {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

NotText fault(NotText::Kind kind, std::string_view bytes, size_t at, size_t length, size_t line,
              std::string_view encoding = {}) {
  return {kind, at + 1, line, std::string(bytes.substr(at, length)), encoding};
}

// The fault of one byte (or character) of a file read a byte at a time, where a line feed ends a
// line.
NotText byte_fault(NotText::Kind kind, std::string_view bytes, size_t at,
                   std::string_view encoding = {}, size_t length = 1) {
  const auto line = static_cast<size_t>(std::count(bytes.begin(), bytes.begin() + at, '\n')) + 1;
  return fault(kind, bytes, at, length, line, encoding);
}

char16_t unit_at(std::string_view bytes, size_t at, bool little_endian) {
  const auto byte = [&](size_t i) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
  };
  return little_endian ? byte(at) | byte(at + 1) << 8 : byte(at) << 8 | byte(at + 1);
}

// The UTF-16 text from `from` to the end of the file.
std::variant<QString, NotText> utf16_text(std::string_view bytes, size_t from, bool little_endian) {
  const std::string_view encoding = little_endian ? "UTF-16LE" : "UTF-16BE";
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size() / 2));
  size_t line = 1;
  size_t at = from;
  for (; at + 1 < bytes.size(); at += 2) {
    const char16_t unit = unit_at(bytes, at, little_endian);
    if (unit == 0) return fault(NotText::kZeroByte, bytes, at, 2, line);
    if (QChar::isHighSurrogate(unit) && at + 3 < bytes.size() &&
        QChar::isLowSurrogate(unit_at(bytes, at + 2, little_endian))) {
      text += QChar(unit);
      at += 2;
      text += QChar(unit_at(bytes, at, little_endian));
      continue;
    }
    if (QChar::isSurrogate(unit)) return fault(NotText::kNoCharacter, bytes, at, 2, line, encoding);
    if (unit == u'\n') ++line;
    text += QChar(unit);
  }
  // Half a code unit at the end.
  if (at < bytes.size()) return fault(NotText::kNoCharacter, bytes, at, 1, line, encoding);
  return text;
}

// A character no text file holds: unassigned, or kept for private use (GBK's user-defined pairs
// read as such), or none.
bool held_by_no_text(char32_t c) {
  const QChar::Category category = QChar::category(c);
  return category == QChar::Other_NotAssigned || category == QChar::Other_PrivateUse ||
         QChar::isNonCharacter(c);
}

// A control character no text file holds: all but tabs, line breaks and form feeds.
bool stray_control(char32_t c) {
  return c < 0x20 ? c != '\t' && c != '\n' && c != '\r' && c != '\f' : c >= 0x7F && c < 0xA0;
}

// What a text file holds and binary data rarely reads as: characters a text holds, no control
// characters but tabs, line breaks and form feeds.
bool plain_text(const QString& text) {
  for (const char32_t c : text.toUcs4())
    if (stray_control(c) || held_by_no_text(c)) return false;
  return true;
}

// A file without a byte-order mark that holds zero bytes: UTF-16 when they say so, else no text.
std::variant<QString, NotText> text_with_zero_bytes(std::string_view bytes, size_t first_zero) {
  size_t even = 0, odd = 0;
  for (size_t at = first_zero; at < bytes.size(); ++at)
    if (bytes[at] == '\0') ++(at % 2 ? odd : even);
  // The high byte of each ASCII character: little-endian puts it second.
  const bool one_side = bytes.size() % 2 == 0 && (even == 0 || odd == 0);
  if (one_side && 4 * (even + odd) >= bytes.size() / 2) {
    std::variant<QString, NotText> text = utf16_text(bytes, 0, odd > 0);
    if (const QString* read = std::get_if<QString>(&text); read && plain_text(*read)) return text;
  }
  NotText zero = byte_fault(NotText::kZeroByte, bytes, first_zero);
  zero.zeros_as_in_utf16 = one_side;
  return zero;
}

// The start of a file that tells its UTF-16 from GBK and UTF-8 well enough.
constexpr size_t kUtf16Sample = 4096;
// How much likelier, in quarter bits, a file's UTF-16 reading must be than its GBK and UTF-8
// ones: 28 bits. Over jieba's dictionary words in GBK, any lean let 2,711 single characters in
// 11,580 read as UTF-16, 209 words of two characters in 114,172, 32 of three and 23 of four or
// more (剪剪 leans +8, 心潮澎湃 +31); at this margin one word is left (婠婠, +117), and no UTF-8
// word. At 96 four two-character words were left, among them 皑皑 (+100). The same words in
// UTF-16 of either byte order, four characters or more, are read as such 68 times in 100, 87
// without the margin: a GBK file is far commoner than UTF-16 without a mark or ASCII.
constexpr int kUtf16Margin = 4 * 28;

// A file of no zero bytes that reads as UTF-16 holds no ASCII, so its bytes alone cannot tell
// it: its characters do, where they are likelier in the one byte order or the other than those
// of its GBK or UTF-8 reading. A file of ASCII bytes is the ASCII it reads as.
std::optional<QString> utf16_without_ascii(std::string_view bytes) {
  if (bytes.size() % 2 != 0 || is_ascii(bytes)) return std::nullopt;
  const std::string_view start = bytes.substr(0, kUtf16Sample);
  const int little = utf16_lean(start, true), big = utf16_lean(start, false);
  if (std::max(little, big) <= kUtf16Margin) return std::nullopt;
  std::variant<QString, NotText> text = utf16_text(bytes, 0, little >= big);
  QString* read = std::get_if<QString>(&text);
  if (!read || !plain_text(*read)) return std::nullopt;
  return std::move(*read);
}

// A file without a mark: each line is one text of the evidence.
TextEncoding encoding_of_lines(std::string_view bytes) {
  TextEvidence evidence;
  for (size_t from = 0; from < bytes.size();) {
    const size_t end = std::min(bytes.find('\n', from), bytes.size());
    evidence.see(bytes.substr(from, end - from));
    from = end + 1;
  }
  return evidence.verdict().value_or(TextEncoding::kGbk);
}

// A file's UTF-8 bytes from `from` as the text they hold, or the first byte that is no character.
std::variant<QString, NotText> utf8_text(std::string_view bytes, size_t from) {
  const std::string_view rest = bytes.substr(from);
  const size_t valid = utf8_length(rest);
  if (valid < rest.size()) return byte_fault(NotText::kNoCharacter, bytes, from + valid, "UTF-8");
  return QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
}

// How many bytes of a text the character `c` at `at` takes.
size_t character_length(std::string_view bytes, size_t at, char32_t c, TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf8) return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  if (static_cast<unsigned char>(bytes[at]) < 0x80) return 1;
  return at + 1 < bytes.size() && bytes[at + 1] >= '0' && bytes[at + 1] <= '9' ? 4 : 2;
}

// A file's bytes as the text they read as in the encoding its lines suggest, or the first byte
// that is no character of it. The reading must also be plain text: ASCII bytes read the same in
// both, though they may be UTF-16 (你好世界 in UTF-16LE is `O}Y, a control character, NLu). Whole
// UTF-8 is UTF-8 whatever else it holds (a character newer than the library's tables, an icon
// font's private one); the GBK reading must also give only characters a text holds: read as GBK,
// UTF-8 cut inside a character reads every byte, as private-use characters among others.
std::variant<QString, NotText> guessed_text(std::string_view bytes, TextEncoding encoding) {
  QString text;
  if (encoding == TextEncoding::kUtf8) {
    std::variant<QString, NotText> read = utf8_text(bytes, 0);
    if (std::holds_alternative<NotText>(read)) return read;
    text = std::move(std::get<QString>(read));
  } else {
    size_t valid = 0;
    const std::string in_utf8 = gb18030_to_utf8(bytes, &valid);
    if (valid < bytes.size()) return byte_fault(NotText::kNoCharacter, bytes, valid, "GBK");
    text = QString::fromUtf8(in_utf8.data(), static_cast<qsizetype>(in_utf8.size()));
  }
  size_t at = 0;
  for (const char32_t c : text.toUcs4()) {
    const size_t length = character_length(bytes, at, c, encoding);
    if (stray_control(c) || (encoding == TextEncoding::kGbk && held_by_no_text(c))) {
      NotText odd =
          byte_fault(NotText::kHeldByNoText, bytes, at, text_encoding_name(encoding), length);
      odd.character = c;
      return odd;
    }
    at += length;
  }
  return text;
}

}  // namespace

std::variant<QString, NotText> text_file_text(std::string_view bytes) {
  if (bytes.starts_with(kUtf16LeMark)) return utf16_text(bytes, kUtf16LeMark.size(), true);
  if (bytes.starts_with(kUtf16BeMark)) return utf16_text(bytes, kUtf16BeMark.size(), false);
  const bool marked = bytes.starts_with(kUtf8Mark);
  if (const size_t zero = bytes.find('\0'); zero != std::string_view::npos) {
    if (!marked) return text_with_zero_bytes(bytes, zero);
    return byte_fault(NotText::kZeroByte, bytes, zero);
  }
  if (marked) return utf8_text(bytes, kUtf8Mark.size());
  if (std::optional<QString> utf16 = utf16_without_ascii(bytes)) return std::move(*utf16);
  const TextEncoding verdict = encoding_of_lines(bytes);
  std::variant<QString, NotText> text = guessed_text(bytes, verdict);
  if (std::holds_alternative<QString>(text)) return text;
  const std::variant<QString, NotText> other = guessed_text(
      bytes, verdict == TextEncoding::kUtf8 ? TextEncoding::kGbk : TextEncoding::kUtf8);
  // Whole UTF-8 is UTF-8, though its lines looked like GBK. Not the other way: GBK reads nearly
  // any bytes, so a whole GBK reading of a file that is no UTF-8 may be one of UTF-8 lines among
  // GBK ones, and would change them.
  if (verdict == TextEncoding::kGbk && std::holds_alternative<QString>(other)) return other;
  // The file is neither: the reading that goes further is the likelier, and says where the file
  // stops being text.
  const NotText* further = std::get_if<NotText>(&other);
  if (further && further->offset > std::get<NotText>(text).offset) return *further;
  return text;
}

}  // namespace platform
