#include "platform/text_evidence.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

#include "platform/common_hanzi.inc"

// Points a character earns in a reading: how like real text it is, where it stands.
constexpr int kWrong = -6;  // no character, a control, a private or user-defined one: no text

// What a clear text is worth; no text votes more, so no text outweighs many others.
constexpr int kClearText = 8;
// A margin of this many clear texts: further texts would hardly turn the verdict.
constexpr int kDecisiveMargin = 6 * kClearText;
// A text this long may be the start of a longer one, cut inside its last character.
constexpr size_t kMayBeCut = 64;

// Frequency bands of Chinese characters: 3 for the commonest 500 (three quarters of running
// text), 2 up to 1500, 1 up to 3000, 0 beyond.
class Hanzi {
 public:
  static const Hanzi& get() {
    static const Hanzi hanzi;
    return hanzi;
  }
  int by_code_point(char32_t c) const {
    return c >= 0x4E00 && c <= 0x9FFF ? unicode_[c - 0x4E00] : 0;
  }
  int by_gbk(unsigned char lead, unsigned char trail) const {
    return lead >= 0xB0 && trail >= 0xA1 ? gbk_[(lead - 0xB0) * 94 + trail - 0xA1] : 0;
  }

 private:
  Hanzi() : unicode_(0x9FFF - 0x4E00 + 1), gbk_(72 * 94) {
    const std::string_view utf8(kCommonHanzi);
    const std::string gbk = utf8_to_gbk(utf8);
    for (size_t i = 0; 3 * i + 2 < utf8.size(); ++i) {
      const int band = i < 500 ? 3 : i < 1500 ? 2 : 1;
      const auto* u = reinterpret_cast<const unsigned char*>(utf8.data() + 3 * i);
      unicode_[((u[0] & 0x0F) << 12 | (u[1] & 0x3F) << 6 | (u[2] & 0x3F)) - 0x4E00] = band;
      const auto* g = reinterpret_cast<const unsigned char*>(gbk.data() + 2 * i);
      gbk_[(g[0] - 0xB0) * 94 + g[1] - 0xA1] = band;
    }
  }
  std::vector<unsigned char> unicode_, gbk_;
};

bool ascii_letter(char32_t c) {
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
bool ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}

// --- The UTF-8 reading -------------------------------------------------------------------------

enum class Script { kNone, kLatin, kGreek, kCyrillic, kArmenian, kHebrew, kArabic, kOther };

struct Letter {
  Script script = Script::kNone;
  bool core = false;   // of the script's everyday alphabet
  bool vowel = false;  // Greek and Cyrillic
  bool mark = false;   // a combining mark: belongs to the letter before it
};

// What a code point below U+0800 (one or two bytes in UTF-8) is as a letter, if it is one.
Letter letter(char32_t c) {
  if (ascii_letter(c)) return {Script::kLatin, true};
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return {};
  if (c < 0x180) return {Script::kLatin, true};
  if (c < 0x2B0) return {Script::kLatin, false};  // Latin Extended-B, IPA
  if (c < 0x300) return {};                       // spacing modifiers
  if (c < 0x370) return {Script::kNone, false, false, true};
  if (c >= 0x386 && c <= 0x3CE && c != 0x387) {
    const char32_t lower = c >= 0x391 && c <= 0x3A9 ? c + 0x20 : c;
    static constexpr std::u32string_view kVowels = U"αεηιουωάέήίόύώϊϋΐΰΆΈΉΊΌΎΏ";
    return {Script::kGreek, true, kVowels.find(lower) != std::u32string_view::npos};
  }
  if (c >= 0x370 && c < 0x400) return {Script::kGreek, false};
  if (c >= 0x400 && c < 0x460) {
    const char32_t lower = c >= 0x410 && c < 0x430   ? c + 0x20
                           : c >= 0x400 && c < 0x410 ? c + 0x50
                                                     : c;
    static constexpr std::u32string_view kVowels = U"аеиоуыэюяёєіїў";
    return {Script::kCyrillic, true, kVowels.find(lower) != std::u32string_view::npos};
  }
  if (c >= 0x483 && c <= 0x489) return {Script::kCyrillic, false, false, true};
  if (c >= 0x460 && c < 0x530) return {Script::kCyrillic, false};
  if (c >= 0x531 && c <= 0x587 && !(c >= 0x557 && c <= 0x560)) return {Script::kArmenian, true};
  if (c >= 0x591 && c <= 0x5C7) return {Script::kHebrew, false, false, true};
  if (c >= 0x5D0 && c <= 0x5EA) return {Script::kHebrew, true};
  if (c >= 0x610 && c <= 0x61A) return {Script::kArabic, false, false, true};
  if (c >= 0x64B && c <= 0x65F) return {Script::kArabic, false, false, true};
  if (c >= 0x620 && c <= 0x64A) return {Script::kArabic, true};
  if (c >= 0x671 && c <= 0x6D3) return {Script::kArabic, false};
  return {};
}

// Points of a character of three or four bytes in UTF-8. GBK makes such a sequence only by
// chance, and then mostly some rare character.
int long_character(char32_t c) {
  if (c >= 0x4E00 && c <= 0x9FFF) return 1 + Hanzi::get().by_code_point(c);
  if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0xAC00 && c <= 0xD7A3) ||
      (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF9F) ||
      (c >= 0x1F300 && c <= 0x1FAFF))
    return 3;  // kana, Hangul, CJK and full-width punctuation, emoji
  if ((c >= 0x1E00 && c <= 0x27BF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0x1100 && c <= 0x11FF))
    return 2;  // Latin and Greek with marks, punctuation, currency, letter-like and other signs
  if ((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000 || (c >= 0xFFF0 && c <= 0xFFFF)) return kWrong;
  return 0;
}

// Points of a Latin-1 sign (°, ©, ½, ±, µ, ², ×...) by where it stands: right beside a digit or a
// letter (25°C, ©2024, x², µg), a space away from a number (§ 4), or between two words or numbers
// (5 ± 2, a · b). The spacing forms of accents and the rarest signs say nothing.
int sign(const std::u32string& s, size_t i) {
  static constexpr std::u32string_view kMute = U"¤¦¨¬­¯´¸";
  if (kMute.find(s[i]) != std::u32string_view::npos) return 0;
  // Fractions and superscript digits are numbers themselves: ½ cup, ¾ tsp.
  static constexpr std::u32string_view kNumerals = U"¹²³¼½¾";
  const auto numeral = [](char32_t c) {
    return ascii_digit(c) || kNumerals.find(c) != std::u32string_view::npos;
  };
  const auto at = [&](size_t k) { return k < s.size() ? s[k] : U' '; };
  const char32_t before = i > 0 ? s[i - 1] : U' ', after = at(i + 1);
  const auto alnum = [](char32_t c) {
    return ascii_digit(c) || letter(c).script == Script::kLatin;
  };
  if (alnum(before) || alnum(after)) return 3;
  const char32_t far_before = i > 1 && before == U' ' ? s[i - 2] : U' ';
  const char32_t far_after = after == U' ' ? at(i + 2) : U' ';
  if (numeral(far_before) || numeral(far_after)) return 3;
  if (numeral(s[i]) && (alnum(far_before) || alnum(far_after))) return 3;
  if (alnum(far_before) && alnum(far_after)) return 3;
  if (alnum(far_before) || alnum(far_after)) return 2;
  return 1;
}

// Points of the UTF-8 reading's characters beyond ASCII. A letter is judged with the word it
// stands in: Latin letters within an ASCII word, words of one script, Greek and Cyrillic words
// with a vowel. A sign is judged by its neighbours: beside digits most of all.
int utf8_points(const std::u32string& s) {
  int points = 0;
  // The word of the letters last looked at: [start, end), letters of more than one script in
  // it, a vowel, a letter of the everyday alphabet.
  size_t start = 0, end = 0;
  bool mixed = false, vowel = false, core = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char32_t c = s[i];
    if (c < 0x80) continue;
    if (c >= 0x800) {
      points += long_character(c);
      continue;
    }
    const char32_t before = i > 0 ? s[i - 1] : U' ';
    const Letter l = letter(c);
    if (l.mark) {
      const Letter base = letter(before);
      points += base.core ? 1 : base.script != Script::kNone ? -1 : kWrong;
      continue;
    }
    if (l.script == Script::kNone) {
      if (c < 0xA0) {
        points += kWrong;                               // C1 controls
      } else if (c < 0xC0 || c == 0xD7 || c == 0xF7) {  // Latin-1 signs
        points += sign(s, i);
      } else {
        points -= 1;  // spacing modifiers, punctuation of other scripts
      }
      continue;
    }
    // The word around the letter: its scripts, its vowels. Worked out once for all its letters.
    if (i >= end) {
      start = i;
      end = i + 1;
      const auto in_word = [](char32_t c) {
        const Letter l = letter(c);
        return l.script != Script::kNone || l.mark;
      };
      while (start > 0 && in_word(s[start - 1])) --start;
      while (end < s.size() && in_word(s[end])) ++end;
      mixed = vowel = core = false;
      for (size_t k = start; k < end; ++k) {
        const Letter other = letter(s[k]);
        mixed |= !other.mark && other.script != l.script;
        vowel |= other.vowel;
        core |= other.core;
      }
    }
    const size_t length = end - start;
    if (mixed) {
      points -= 2;
    } else if (l.script == Script::kLatin) {
      const int beside = (i > start) + (i + 1 < end);
      points += (l.core ? 1 : 0) + (beside == 2 ? 3 : beside == 1 ? 2 : 0);
    } else if (!l.core) {
      points += core ? 0 : -2;  // beyond the everyday alphabet, with none of it around
    } else if (l.script == Script::kGreek || l.script == Script::kCyrillic) {
      points += length == 1 ? 1 : vowel ? 3 : 1;  // a letter alone tells little
    } else {
      points += 1;  // scripts whose words are not looked into
    }
  }
  return points;
}

// --- The GBK reading ---------------------------------------------------------------------------

// Points of the GBK reading's double-byte characters: common Chinese characters most, GB2312's
// rarer ones nothing, GBK's extension a little less, user-defined areas and broken pairs nothing
// a text would hold. Chinese beside ASCII is common (QQ群, 3路, T恤), inside an ASCII word not.
int gbk_points(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  int points = 0;
  for (size_t i = 0; i < n;) {
    const unsigned char lead = p[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const unsigned char trail = i + 1 < n ? p[i + 1] : 0;
    if (!is_lead_byte(lead) || trail < 0x40 || trail == 0x7F || trail == 0xFF) {
      points += kWrong;
      ++i;
      continue;
    }
    const bool gb2312 = trail >= 0xA1;
    if (gb2312 && lead >= 0xB0 && lead <= 0xF7 && !(lead == 0xD7 && trail >= 0xFA)) {
      points += Hanzi::get().by_gbk(lead, trail);
      const bool inside_word =
          i > 0 && ascii_letter(p[i - 1]) && i + 2 < n && ascii_letter(p[i + 2]);
      if (inside_word) points -= 1;
    } else if (gb2312 && (lead == 0xA1 || lead == 0xA3)) {
      points += 1;  // full-width punctuation and letters
    } else if (gb2312 && lead <= 0xA9) {
      points += 0;  // numbers in circles, kana, Greek, Cyrillic, pinyin, box drawing
    } else if (gb2312 || (lead >= 0xA1 && lead <= 0xA7)) {
      points += kWrong;  // user-defined
    } else {
      points -= 1;  // GBK's extension: traditional and rare characters
    }
    i += 2;
  }
  return points;
}

// The text up to an incomplete sequence at its end, when it may have been cut there.
std::string_view complete_part(std::string_view text) {
  if (text.size() < kMayBeCut) return text;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t start = text.size();
  while (start > 0 && text.size() - start < 3 && (p[start - 1] & 0xC0) == 0x80) --start;
  if (start == 0) return text;
  const unsigned char lead = p[start - 1];
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return length > text.size() - start + 1 ? text.substr(0, start - 1) : text;
}

std::u32string code_points(std::string_view utf8) {
  std::u32string s;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char b = p[i];
    const int length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length; ++k) c = c << 6 | (p[i + k] & 0x3F);
    s += c;
    i += length;
  }
  return s;
}

}  // namespace

void TextEvidence::see(std::string_view text) {
  if (is_ascii(text)) return;
  seen_beyond_ascii_ = true;
  const std::string_view whole = complete_part(text);
  if (!is_valid_utf8(whole)) {
    sum_ -= kClearText;
    return;
  }
  const int margin = utf8_points(code_points(whole)) - gbk_points(whole);
  sum_ += std::clamp(margin, -kClearText, kClearText);
}

std::optional<TextEncoding> TextEvidence::verdict() const {
  if (!seen_beyond_ascii_) return std::nullopt;
  return sum_ > 0 ? TextEncoding::kUtf8 : TextEncoding::kGbk;
}

bool TextEvidence::decisive() const {
  return std::abs(sum_) >= kDecisiveMargin;
}

}  // namespace platform
