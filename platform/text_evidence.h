// What the texts of a file tell about the encoding they are in.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/text.h"

namespace platform {

// What the texts of one file say about their encoding. Many GBK words are valid UTF-8 byte for
// byte (谢谢 is D0BB D0BB, лл), and many Latin letters, signs, Greek and Cyrillic letters in UTF-8
// read as common GBK characters (é is C3A9, 茅), so validity alone is a coincidence, not evidence.
// Each text is read both ways, and each reading is scored by how likely real text is to hold its
// characters one after another, with the text's edges and spaces (a model learnt from real
// text: platform/text_model.inc). A text that is no UTF-8 says GBK. Each text votes the
// difference of its two scores, but no more than a clear text, so that no text outweighs many;
// the file's verdict is the sum, GBK (the programs' own) on a tie.
class TextEvidence {
 public:
  void see(std::string_view text);
  // What one text beyond ASCII says, in quarter bits: above zero for UTF-8, below for GBK, at
  // most a clear text's worth either way.
  static int vote(std::string_view text);
  // nullopt while every text seen was ASCII.
  std::optional<TextEncoding> verdict() const;
  // True once the texts seen tell their encoding clearly enough that further texts would hardly
  // turn the verdict; false while it rests on no evidence or on little.
  bool decisive() const;
  // How many times likelier the verdict's reading is than the other, by the texts' votes.
  double odds() const;

 private:
  bool seen_beyond_ascii_ = false;
  // The texts' votes; wide enough for any count of texts a file can hold (a file of 23,000,000
  // lines would overflow an int).
  std::int64_t sum_ = 0;
};

// How much likelier, in quarter bits, a text without zero bytes is UTF-16 in that byte order than
// the likelier of its GBK and UTF-8 readings: its characters are scored as a UTF-8 text's would
// be. Without zero bytes UTF-16 holds no ASCII, no line break either, so the text is one.
int utf16_lean(std::string_view text, bool little_endian);

}  // namespace platform
