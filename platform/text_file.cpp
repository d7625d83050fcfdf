#include "platform/text_file.h"

#include <QList>
#include <algorithm>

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

// The fault of one byte of a file read a byte at a time, where a line feed ends a line.
NotText byte_fault(NotText::Kind kind, std::string_view bytes, size_t at,
                   std::string_view encoding = {}) {
  const auto line = static_cast<size_t>(std::count(bytes.begin(), bytes.begin() + at, '\n')) + 1;
  return fault(kind, bytes, at, 1, line, encoding);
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

// What a text file holds and binary data rarely reads as: assigned characters, none kept for
// private use, no control characters but tabs and line breaks.
bool plain_text(const QString& text) {
  for (const char32_t c : text.toUcs4()) {
    if (c < 0x20 ? c != '\t' && c != '\n' && c != '\r' : c >= 0x7F && c < 0xA0) return false;
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Other_NotAssigned || category == QChar::Other_PrivateUse ||
        QChar::isNonCharacter(c))
      return false;
  }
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

}  // namespace

std::variant<QString, NotText> text_file_text(std::string_view bytes) {
  if (bytes.starts_with(kUtf16LeMark)) return utf16_text(bytes, kUtf16LeMark.size(), true);
  if (bytes.starts_with(kUtf16BeMark)) return utf16_text(bytes, kUtf16BeMark.size(), false);
  const bool marked = bytes.starts_with(kUtf8Mark);
  const size_t from = marked ? kUtf8Mark.size() : 0;
  if (const size_t zero = bytes.find('\0'); zero != std::string_view::npos) {
    if (!marked) return text_with_zero_bytes(bytes, zero);
    return byte_fault(NotText::kZeroByte, bytes, zero);
  }
  const std::string_view rest = bytes.substr(from);
  if (marked || encoding_of_lines(rest) == TextEncoding::kUtf8) {
    const size_t valid = utf8_length(rest);
    if (valid < rest.size()) return byte_fault(NotText::kNoCharacter, bytes, from + valid, "UTF-8");
    return QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
  }
  size_t unreadable = 0;
  const std::string in_utf8 = gb18030_to_utf8(rest, &unreadable);
  if (unreadable < rest.size())
    return byte_fault(NotText::kNoCharacter, bytes, from + unreadable, "GBK");
  return QString::fromUtf8(in_utf8.data(), static_cast<qsizetype>(in_utf8.size()));
}

}  // namespace platform
