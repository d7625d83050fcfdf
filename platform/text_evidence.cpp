#include "platform/text_evidence.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace platform {
namespace {

#include "platform/text_model.inc"

// What a clear text is worth, in quarter bits like the model's costs; no text votes more, so no
// text outweighs many others. Chosen on files kept apart for tuning (bench/text_corpus.py): two
// clear sentences of any script but signs make a decisive file more than nine times in ten.
constexpr int kClearText = 4 * 28;
// On those files, no file whose verdict was wrong leaned further than 19.5 bits; twice that, so
// that a file of real texts that leans this far was never seen to lean the wrong way. Above one
// clear text, so that no single text decides.
constexpr int kDecisiveMargin = 4 * 39;
static_assert(kDecisiveMargin > kClearText && kDecisiveMargin <= 2 * kClearText);
// A text this long may be the start of a longer one, cut inside its last character.
constexpr size_t kMayBeCut = 64;

// What stands for the text's edges, and for a byte that is no character in a reading.
constexpr char32_t kEdgeMark = 0;
constexpr char32_t kNoCharacterMark = 0x110000;

// The two readings; in a GBK file the texts beyond ASCII are Chinese, in a UTF-8 file anything.
enum Side { kUtf8Side, kGbkSide };

// Costs of a character after what stands before it, for both readings, by open addressing.
class PairTable {
 public:
  explicit PairTable(std::span<const std::uint64_t> entries) {
    size_t slots = 1;
    while (slots < 2 * entries.size()) slots *= 2;
    mask_ = slots - 1;
    slots_.assign(slots, {kEmpty, {}});
    for (const std::uint64_t entry : entries) {
      const auto key = static_cast<std::uint32_t>(entry >> 16);
      size_t slot = hash(key);
      while (slots_[slot].key != kEmpty) slot = (slot + 1) & mask_;
      slots_[slot] = {key,
                      {static_cast<unsigned char>(entry >> 8), static_cast<unsigned char>(entry)}};
    }
  }
  // kNotKept where the reading did not keep the pair.
  int cost(Side side, char32_t before, char32_t after) const {
    const std::uint32_t key = before << 16 | after;
    for (size_t slot = hash(key);; slot = (slot + 1) & mask_) {
      if (slots_[slot].key == key) return slots_[slot].costs[side];
      if (slots_[slot].key == kEmpty) return kNotKept;
    }
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
  // A key and its costs side by side, so that a look-up reads one place.
  struct Slot {
    std::uint32_t key;
    std::array<unsigned char, 2> costs;
  };
  size_t hash(std::uint32_t key) const { return (key * 0x9E3779B1u >> 7) & mask_; }
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

// The model of platform/text_model.inc laid out for look-ups: a class and a cost per character
// of the Basic Multilingual Plane, the pairs kept in hash tables, and what each GBK pair reads as.
class Model {
 public:
  static const Model& get() {
    static const Model model;
    return model;
  }

  // What a character costs after the one before in a reading: the pair's own cost where the
  // reading kept it, else the character's after the class before, else the class's after the
  // class and the character's within its class.
  int cost(Side side, char32_t before, char32_t after) const {
    const bool plane = before < 0x10000 && after < 0x10000;
    const int pair = plane ? pairs_.cost(side, before, after) : kNotKept;
    if (pair != kNotKept) return pair;
    const int from = class_of(before);
    const int back = before < 0x10000 ? backoffs_[side][before] : 0;
    const int after_class = after < 0x10000 ? after_class_.cost(side, from, after) : kNotKept;
    if (after_class != kNotKept) return back + after_class;
    return back + kClassBackoffCost[side][from] + kClassPairCost[side][from][class_of(after)] +
           alone(after);
  }

  // The character a GBK pair reads as, kNoCharacterMark where none.
  char32_t gbk(unsigned char lead, unsigned char trail) const {
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE || trail == 0x7F)
      return kNoCharacterMark;
    return gbk_[(lead - 0x81) * 191 + trail - 0x40];
  }

 private:
  Model()
      : classes_(0x10000),
        costs_(0x10000),
        backoffs_{std::vector<unsigned char>(0x10000), std::vector<unsigned char>(0x10000)},
        pairs_(kPairCost),
        after_class_(kAfterClassCost),
        gbk_(126 * 191, kNoCharacterMark) {
    for (char32_t c = 0; c < 0x10000; ++c) {
      classes_[c] = class_in_ranges(c);
      costs_[c] = kUnseenCost[classes_[c]];
    }
    classes_[kEdgeMark] = kEdge;
    for (const auto& [c, cost] : kCharCost) costs_[c] = cost;
    for (size_t i = 0; i < std::size(kChineseCost); ++i) costs_[0x4E00 + i] = kChineseCost[i];
    for (const auto& [c, cost] : kBackoffCost) {
      backoffs_[kUtf8Side][c] = cost[kUtf8Side];
      backoffs_[kGbkSide][c] = cost[kGbkSide];
    }
    read_gbk();
  }

  // Each GBK pair through the converter once, a line each, so that one that reads as no
  // character leaves the others in place.
  void read_gbk() {
    std::string pairs;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        pairs += static_cast<char>(lead);
        pairs += static_cast<char>(trail);
        pairs += '\n';
      }
    }
    const std::string utf8 = gb18030_to_utf8(pairs);
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t at = 0;
    for (size_t i = 0; i < gbk_.size() && at < utf8.size(); ++i) {
      const size_t end = utf8.find('\n', at);
      if (end == std::string::npos) break;
      // One character of two or three bytes; anything else (the converter's mark included)
      // is no character.
      if (end - at == 2 && p[at] >= 0xC2) {
        gbk_[i] = (p[at] & 0x1F) << 6 | (p[at + 1] & 0x3F);
      } else if (end - at == 3 && !(p[at] == 0xEF && p[at + 1] == 0xBF && p[at + 2] == 0xBD)) {
        gbk_[i] = (p[at] & 0x0F) << 12 | (p[at + 1] & 0x3F) << 6 | (p[at + 2] & 0x3F);
      }
      at = end + 1;
    }
  }

  static int class_in_ranges(char32_t c) {
    if (c == kNoCharacterMark) return kNoCharacter;
    const auto* run = std::upper_bound(std::begin(kClassStarts), std::end(kClassStarts), c,
                                       [](char32_t c, const auto& run) { return c < run.first; });
    return (run - 1)->cls;
  }
  int class_of(char32_t c) const { return c < 0x10000 ? classes_[c] : class_in_ranges(c); }
  int alone(char32_t c) const { return c < 0x10000 ? costs_[c] : kUnseenCost[class_of(c)]; }

  std::vector<unsigned char> classes_, costs_, backoffs_[2];
  PairTable pairs_, after_class_;
  std::vector<char32_t> gbk_;
};

// The model's character for a character read: digits are one, white space a space, and a zero
// byte, which is no edge, a control.
char32_t token(char32_t c) {
  if (c >= '0' && c <= '9') return '0';
  if (c == '\t' || c == '\r' || c == '\n') return ' ';
  return c == 0 ? 1 : c;
}

// The cost of a reading, given as one character after another; a run of spaces counts as one.
class Reading {
 public:
  Reading(const Model& model, Side side) : model_(model), side_(side) {}
  void add(char32_t c) {
    c = token(c);
    if (c == ' ' && before_ == ' ') return;
    // ASCII after ASCII (or a text's edge) is read alike both ways and weighs nothing between
    // them; the Chinese that the GBK reading learnt from is no measure of it either (a text that
    // starts with a digit, 3楼). Left out, so that the ASCII of a text costs next to nothing.
    if (c >= 0x80 || before_ >= 0x80) cost_ += model_.cost(side_, before_, c);
    before_ = c;
  }
  // A run of ASCII: only its first character can follow one beyond ASCII, and only its last
  // come before one.
  void add_ascii(const unsigned char* run, size_t length) {
    add(run[0]);
    if (length > 1) before_ = token(run[length - 1]);
  }
  int end() { return before_ >= 0x80 ? cost_ + model_.cost(side_, before_, kEdgeMark) : cost_; }

 private:
  const Model& model_;
  const Side side_;
  char32_t before_ = kEdgeMark;
  int cost_ = 0;
};

// Where the run of ASCII that starts at i ends, eight bytes at a time.
size_t ascii_end(const unsigned char* p, size_t i, size_t n) {
  for (std::uint64_t word; i + 8 <= n; i += 8) {
    std::memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080u) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

// The cost of a valid UTF-8 text read as UTF-8.
int utf8_cost(const Model& model, std::string_view text) {
  Reading reading(model, kUtf8Side);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      const size_t end = ascii_end(p, i, text.size());
      reading.add_ascii(p + i, end - i);
      i = end;
      continue;
    }
    const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    char32_t c = b & (0x7F >> length);
    for (int k = 1; k < length; ++k) c = c << 6 | (p[i + k] & 0x3F);
    reading.add(c);
    i += length;
  }
  return reading.end();
}

// The cost of a text read as GBK: a lead byte takes the next byte with it.
int gbk_cost(const Model& model, std::string_view text) {
  Reading reading(model, kGbkSide);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    if (p[i] < 0x80) {
      const size_t end = ascii_end(p, i, text.size());
      reading.add_ascii(p + i, end - i);
      i = end;
    } else if (i + 1 < text.size() && is_lead_byte(p[i])) {
      reading.add(model.gbk(p[i], p[i + 1]));
      i += 2;
    } else {
      reading.add(kNoCharacterMark);
      ++i;
    }
  }
  return reading.end();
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

}  // namespace

int TextEvidence::vote(std::string_view text) {
  const std::string_view whole = complete_part(text);
  if (!is_valid_utf8(whole)) return -kClearText;
  const Model& model = Model::get();
  return std::clamp(gbk_cost(model, whole) - utf8_cost(model, whole), -kClearText, kClearText);
}

void TextEvidence::see(std::string_view text) {
  if (is_ascii(text)) return;
  seen_beyond_ascii_ = true;
  sum_ += vote(text);
}

std::optional<TextEncoding> TextEvidence::verdict() const {
  if (!seen_beyond_ascii_) return std::nullopt;
  return sum_ > 0 ? TextEncoding::kUtf8 : TextEncoding::kGbk;
}

double TextEvidence::odds() const {
  return std::exp2(std::abs(sum_) / 4.0);
}

bool TextEvidence::decisive() const {
  return std::abs(sum_) >= kDecisiveMargin;
}

int utf16_lean(std::string_view text, bool little_endian) {
  const Model& model = Model::get();
  Reading reading(model, kUtf8Side);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto unit = [&](size_t i) -> char32_t {
    return little_endian ? p[i] | p[i + 1] << 8 : p[i] << 8 | p[i + 1];
  };
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < text.size() && unit(i + 2) >= 0xDC00 &&
        unit(i + 2) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10 | (unit(i + 2) - 0xDC00));
      i += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = kNoCharacterMark;
    }
    reading.add(c);
  }
  const int gbk = gbk_cost(model, text);
  return (is_valid_utf8(text) ? std::min(gbk, utf8_cost(model, text)) : gbk) - reading.end();
}

}  // namespace platform
