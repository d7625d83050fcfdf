#include "platform/text.h"

#include <iconv.h>

#include <QString>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

// One converter per thread and direction; iconv descriptors are not thread-safe.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts, putting `mark` for every character that cannot be converted and skipping
  // `skip(bytes, left)` input bytes for it; `whole` tells whether there was none, `first_bad`
  // the offset of the first (the input's size when there was none).
  template <class Skip>
  std::string run(std::string_view in, Skip skip, std::string_view mark = "?",
                  bool* whole = nullptr, size_t* first_bad = nullptr) {
    if (whole) *whole = true;
    if (first_bad) *first_bad = in.size();
    std::string out;
    out.reserve(in.size() * 2 + 16);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buffer[4096];
    while (left > 0) {
      char* dst = buffer;
      size_t room = sizeof buffer;
      size_t r = iconv(cd_, &src, &left, &dst, &room);
      out.append(buffer, dst - buffer);
      if (r == static_cast<size_t>(-1)) {
        if (errno == E2BIG) continue;
        // EILSEQ (not convertible or invalid) or EINVAL (cut short at the end).
        out.append(mark);
        if (whole) *whole = false;
        if (first_bad && *first_bad == in.size()) *first_bad = src - in.data();
        size_t n = skip(reinterpret_cast<const unsigned char*>(src), left);
        src += n;
        left -= n;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
};

// Length of the UTF-8 character at p when it is well formed, else 1.
size_t utf8_char_length(const unsigned char* p, size_t left) {
  size_t n = p[0] < 0x80           ? 1
             : (p[0] >> 5) == 0x6  ? 2
             : (p[0] >> 4) == 0xE  ? 3
             : (p[0] >> 3) == 0x1E ? 4
                                   : 1;
  // A character cut short at the end counts as one, like a malformed one of full length.
  size_t have = n < left ? n : left;
  for (size_t i = 1; i < have; ++i)
    if ((p[i] & 0xC0) != 0x80) return 1;
  return have;
}

size_t gbk_char_length(const unsigned char* p, size_t left) {
  return (left >= 2 && is_lead_byte(p[0])) ? 2 : 1;
}

std::atomic<bool> wide_text_on{false};

// The program's text is GB18030 while wide_text is on, GBK otherwise.
Converter& into_gb18030() {
  thread_local Converter wide("GB18030", "UTF-8");
  return wide;
}
Converter& into_program_text() {
  thread_local Converter narrow("GBK", "UTF-8");
  return wide_text_on ? into_gb18030() : narrow;
}
Converter& from_gb18030() {
  thread_local Converter wide("UTF-8", "GB18030");
  return wide;
}
Converter& from_gbk() {
  thread_local Converter narrow("UTF-8", "GBK");
  return narrow;
}
Converter& out_of_program_text() {
  return wide_text_on ? from_gb18030() : from_gbk();
}

// The screen's mark for a byte that is no character: U+FFFD.
constexpr std::string_view kReplacementMark = "\xEF\xBF\xBD";

int ascii_lower(int c) {
  return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

bool same_at(std::string_view text, size_t at, std::string_view needle, bool ignore_case) {
  if (at + needle.size() > text.size()) return false;
  if (!ignore_case) return text.compare(at, needle.size(), needle) == 0;
  for (size_t i = 0; i < needle.size(); ++i)
    if (ascii_lower(static_cast<unsigned char>(text[at + i])) !=
        ascii_lower(static_cast<unsigned char>(needle[i])))
      return false;
  return true;
}

// Byte length of the character starting at index i of text.
size_t char_step(std::string_view text, size_t i) {
  return (is_lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
}

bool is_ascii_space(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

template <class Int>
Int leading_integer(std::string_view text) {
  size_t i = 0;
  auto full_width_digit = [&](size_t at) -> int {
    // GBK full-width digits are A3 B0 .. A3 B9.
    if (at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0xA3) {
      unsigned char t = static_cast<unsigned char>(text[at + 1]);
      if (t >= 0xB0 && t <= 0xB9) return t - 0xB0;
    }
    return -1;
  };
  while (i < text.size()) {
    if (is_ascii_space(static_cast<unsigned char>(text[i]))) {
      ++i;
    } else if (i + 1 < text.size() && static_cast<unsigned char>(text[i]) == 0xA1 &&
               static_cast<unsigned char>(text[i + 1]) == 0xA1) {
      i += 2;
    } else {
      break;
    }
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Accumulate as a negative number so that the minimum value fits.
  Int value = 0;
  constexpr Int lowest = std::numeric_limits<Int>::min();
  bool saturated = false;
  while (i < text.size()) {
    int digit;
    if (text[i] >= '0' && text[i] <= '9') {
      digit = text[i] - '0';
      i += 1;
    } else if ((digit = full_width_digit(i)) >= 0) {
      i += 2;
    } else {
      break;
    }
    if (!saturated) {
      if (value < (lowest + digit) / 10) {
        saturated = true;
        value = lowest;
      } else {
        value = value * 10 - digit;
      }
    }
  }
  if (negative) return value;
  if (value == lowest) return std::numeric_limits<Int>::max();
  return -value;
}

}  // namespace

void set_wide_text(bool on) {
  wide_text_on = on;
}

bool wide_text() {
  return wide_text_on;
}

std::string utf8_to_gbk(std::string_view utf8) {
  if (utf8.empty()) return {};
  return into_program_text().run(utf8, utf8_char_length);
}

std::string utf8_to_gbk(std::string_view utf8, bool& whole) {
  whole = true;
  if (utf8.empty()) return {};
  return into_program_text().run(utf8, utf8_char_length, unreadable_mark(), &whole);
}

// U+FFFD as GB18030 holds it.
constexpr std::string_view kWideMark = "\x84\x31\xA4\x37";

std::string_view unreadable_mark() {
  return wide_text() ? kWideMark : "?";
}

std::string utf8_to_gb18030(std::string_view utf8, bool& whole) {
  whole = true;
  if (utf8.empty()) return {};
  return into_gb18030().run(utf8, utf8_char_length, kWideMark, &whole);
}

std::string gbk_to_utf8(std::string_view gbk) {
  if (gbk.empty()) return {};
  return out_of_program_text().run(gbk, gbk_char_length);
}

std::string gb18030_to_utf8(std::string_view text, size_t* first_unreadable) {
  return from_gb18030().run(text, gbk_char_length, kReplacementMark, nullptr, first_unreadable);
}

std::string gb18030_text(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return into_gb18030().run(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())),
                            utf8_char_length);
}

QString shown_reading(std::string_view bytes, TextEncoding encoding) {
  const std::string utf8 = encoding == TextEncoding::kUtf8
                               ? std::string(bytes)
                               : from_gbk().run(bytes, gbk_char_length, kReplacementMark);
  // Qt's decoder puts U+FFFD for each byte that is no UTF-8.
  QString shown = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  for (qsizetype i = 0; i < shown.size(); ++i) {
    const bool pair =
        shown[i].isHighSurrogate() && i + 1 < shown.size() && shown[i + 1].isLowSurrogate();
    const char32_t c = pair ? QChar::surrogateToUcs4(shown[i], shown[i + 1]) : shown[i].unicode();
    switch (QChar::category(c)) {
      case QChar::Other_Control:
      case QChar::Other_Format:
      case QChar::Other_Surrogate:
      case QChar::Other_PrivateUse:
      case QChar::Other_NotAssigned:
      case QChar::Separator_Line:
      case QChar::Separator_Paragraph:
        shown.replace(i, pair ? 2 : 1, QChar::ReplacementCharacter);
        break;
      default:
        i += pair ? 1 : 0;
    }
  }
  return shown;
}

bool is_valid_utf8(std::string_view text) {
  return utf8_length(text) == text.size();
}

size_t utf8_length(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The length of the sequence and the range its second byte must lie in.
    size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;   // overlong
      if (c == 0xED) high = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;   // overlong
      if (c == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
      return i;
    }
    if (n - i < length || p[i + 1] < low || p[i + 1] > high) return i;
    for (size_t k = 2; k < length; ++k)
      if ((p[i + k] & 0xC0) != 0x80) return i;
    i += length;
  }
  return n;
}

bool is_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::string percent_byte(unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return {'%', kHex[c >> 4], kHex[c & 0xF]};
}

QString to_qstring(std::string_view gbk) {
  if (gbk.empty()) return {};
  const std::string utf8 = out_of_program_text().run(gbk, gbk_char_length, kReplacementMark);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string from_qstring(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  return utf8_to_gbk(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

std::optional<char32_t> first_unheld_character(const QString& text) {
  if (to_qstring(from_qstring(text)) == text) return std::nullopt;
  // Character by character only on the way to the one that failed. A surrogate without its
  // pair is a character of its own here, one that no text holds.
  for (qsizetype i = 0; i < text.size(); ++i) {
    qsizetype length = 1;
    char32_t c = text[i].unicode();
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      length = 2;
    }
    const QString one = text.mid(i, length);
    if (c >= 0x80 && to_qstring(from_qstring(one)) != one) return c;
    i += length - 1;
  }
  return std::nullopt;
}

std::string character_name(char32_t c) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "U+%04X", static_cast<unsigned>(c));
  // Characters that show as a blank, or not at all.
  static constexpr struct {
    char32_t first, last;
    const char* name;
  } kInvisible[] = {
      {0x0000, 0x001F, "控制字符"},     {0x007F, 0x009F, "控制字符"},
      {0x00A0, 0x00A0, "不换行空格"},   {0x00AD, 0x00AD, "软连字符"},
      {0x2000, 0x200A, "空格"},         {0x200B, 0x200B, "零宽空格"},
      {0x200C, 0x200C, "零宽不连字"},   {0x200D, 0x200D, "零宽连字"},
      {0x200E, 0x200E, "从左到右标记"}, {0x200F, 0x200F, "从右到左标记"},
      {0x2028, 0x2028, "行分隔符"},     {0x2029, 0x2029, "段分隔符"},
      {0x202F, 0x202F, "窄不换行空格"}, {0x205F, 0x205F, "空格"},
      {0x2060, 0x2060, "字连接符"},     {0xFEFF, 0xFEFF, "零宽不换行空格"},
  };
  for (const auto& range : kInvisible)
    if (c >= range.first && c <= range.last)
      return digits + "（"_gbk + utf8_to_gbk(range.name) + "）"_gbk;
  return digits;
}

const char* text_encoding_name(TextEncoding encoding) {
  return encoding == TextEncoding::kUtf8 ? "UTF-8" : "GBK";
}

long find_text(std::string_view text, std::string_view needle, long start, bool ignore_case) {
  if (needle.empty()) return 1;
  if (start < 1) start = 1;
  size_t i = 0;
  // Walk character by character up to the start position so that a start inside a
  // double-byte character moves to the next whole character.
  while (i < text.size() && static_cast<long>(i) + 1 < start) i += char_step(text, i);
  // The first byte is compared before the whole needle: most positions fail there.
  const int first = ascii_lower(static_cast<unsigned char>(needle[0]));
  for (; i < text.size(); i += char_step(text, i)) {
    const int c = static_cast<unsigned char>(text[i]);
    if ((c == static_cast<unsigned char>(needle[0]) || (ignore_case && ascii_lower(c) == first)) &&
        same_at(text, i, needle, ignore_case))
      return static_cast<long>(i) + 1;
  }
  return -1;
}

std::string replace_text(std::string_view text, std::string_view from, std::string_view to,
                         bool ignore_case) {
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (same_at(text, i, from, ignore_case)) {
      out.append(to);
      i += from.size();
    } else {
      size_t n = char_step(text, i);
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string trim_text(std::string_view text) {
  auto full_width_at = [&](size_t at) {
    return at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0xA1 &&
           static_cast<unsigned char>(text[at + 1]) == 0xA1;
  };
  size_t begin = 0;
  while (begin < text.size()) {
    if (is_ascii_space(static_cast<unsigned char>(text[begin]))) {
      ++begin;
    } else if (full_width_at(begin)) {
      begin += 2;
    } else {
      break;
    }
  }
  // From the back, only whole characters count: find the character boundaries first.
  size_t end = begin;
  size_t keep = begin;
  while (end < text.size()) {
    size_t n = char_step(text, end);
    bool space = (n == 1 && is_ascii_space(static_cast<unsigned char>(text[end]))) ||
                 (n == 2 && full_width_at(end));
    end += n;
    if (!space) keep = end;
  }
  return std::string(text.substr(begin, keep - begin));
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && same_at(a, 0, b, true);
}

std::string to_lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
  return out;
}

int to_int(std::string_view text) {
  return leading_integer<int>(text);
}
std::int64_t to_int64(std::string_view text) {
  return leading_integer<std::int64_t>(text);
}

std::variant<std::int64_t, double> to_number(std::string_view text) {
  size_t at = 0;
  auto digits = [&] {
    size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at - from;
  };
  while (at < text.size() && is_ascii_space(static_cast<unsigned char>(text[at]))) ++at;
  // from_chars takes a minus sign but no plus sign: the sign is kept apart.
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const size_t begin = at;
  size_t count = digits();
  bool whole = true;
  if (at < text.size() && text[at] == '.') {
    ++at;
    size_t fraction = digits();
    if (count + fraction == 0) return std::int64_t{0};  // a lone "." is no number
    count += fraction;
    whole = false;
  }
  if (count == 0) return std::int64_t{0};
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    size_t mark = at++;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (digits() == 0) {
      at = mark;  // "12e" is 12 followed by a letter
    } else {
      whole = false;
    }
  }
  std::string number = (negative ? "-" : "") + std::string(text.substr(begin, at - begin));
  const char* first = number.data();
  const char* last = first + number.size();
  if (whole) {
    std::int64_t value = 0;
    if (std::from_chars(first, last, value).ec == std::errc()) return value;
  }
  double value = 0;
  if (std::from_chars(first, last, value).ec == std::errc::result_out_of_range) {
    // Beyond a double, as the engine reads it: too large is infinite, too small is zero. The
    // leading digit's power of ten tells which.
    const size_t e = number.find_first_of("eE");
    const std::string_view mantissa(number.data(), e == std::string::npos ? number.size() : e);
    const long lead = static_cast<long>(mantissa.find_first_of("123456789"));
    const long point = static_cast<long>(std::min(mantissa.find('.'), mantissa.size()));
    long power = lead < point ? point - lead - 1 : point - lead;
    if (e != std::string::npos) {
      const bool down = number[e + 1] == '-';
      long exponent = 0;
      for (size_t i = e + 1; i < number.size() && exponent < 100000; ++i)
        if (number[i] >= '0' && number[i] <= '9') exponent = exponent * 10 + (number[i] - '0');
      power += down ? -exponent : exponent;
    }
    value = power >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    if (negative) value = -value;
  }
  return value;
}

std::string real_text(double value) {
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  // The shortest digits that read back as the same double, in the notation the engine
  // chooses by the exponent.
  char buffer[64];
  char* end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
  const char* e = std::find(buffer, end, 'e');
  // The buffer holds no terminating zero: the exponent is read up to `end` and no further.
  int exponent = 0;
  std::from_chars(e + 1 + (e + 1 < end && e[1] == '+'), end, exponent);
  if (exponent >= -4 && exponent < 15) {
    end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
    std::string text(buffer, end);
    // A whole number keeps a fraction, so that it still reads as a decimal.
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
  }
  std::string text(buffer, end);
  if (text.find('.') == std::string::npos) text.insert(static_cast<size_t>(e - buffer), ".0");
  return text;
}

std::string_view text_start(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  size_t end = 0;
  for (size_t step; end < text.size() && end + (step = char_step(text, end)) <= max_bytes;)
    end += step;
  return text.substr(0, end);
}

std::string_view utf8_start(std::string_view text, size_t max_bytes) {
  size_t end = std::min(max_bytes, text.size());
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return text.substr(0, end);
}

std::string to_text(std::string_view bytes) {
  return std::string(bytes.substr(0, bytes.find('\0')));
}

std::vector<std::string> split_text(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  if (separator.empty()) {
    parts.emplace_back(text);
    return parts;
  }
  size_t from = 0;
  for (;;) {
    long at = find_text(text.substr(from), separator);
    if (at < 0) break;
    parts.emplace_back(text.substr(from, at - 1));
    from += at - 1 + separator.size();
  }
  parts.emplace_back(text.substr(from));
  return parts;
}

std::string crlf_to_lf(std::string_view text) {
  return replace_text(text, "\r\n", "\n");
}

std::string lf_to_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace platform

std::string operator""_gbk(const char* utf8, std::size_t size) {
  // Literals are converted once each; the table is keyed by the literal's address.
  static std::mutex mutex;
  static std::unordered_map<const char*, std::string> cache;
  std::lock_guard lock(mutex);
  auto it = cache.find(utf8);
  if (it == cache.end()) it = cache.emplace(utf8, platform::utf8_to_gbk({utf8, size})).first;
  return it->second;
}
