// What the texts of a file tell about the encoding they are in.
#pragma once

#include <optional>
#include <string_view>

#include "platform/text.h"

namespace platform {

// What the texts of one file say about their encoding. Many GBK words are valid UTF-8 byte for
// byte (谢谢 is D0BB D0BB, лл), and many Latin letters, signs, Greek and Cyrillic letters in UTF-8
// read as common GBK characters (é is C3A9, 茅), so validity alone is a coincidence, not evidence.
// Each text is read both ways, and each reading is weighed by the characters it gives and how
// they sit: a Latin letter within an ASCII word, a sign beside digits, a Greek or Cyrillic word
// of one script with a vowel, Chinese of three bytes on the UTF-8 side; common Chinese characters
// on the GBK side. A text that is no UTF-8 says GBK. Each text votes once, the more the clearer
// its readings differ, but no more than a clear text, so that no text outweighs many; the file's
// verdict is the sum, GBK (the programs' own) on a tie.
class TextEvidence {
 public:
  void see(std::string_view text);
  // nullopt while every text seen was ASCII.
  std::optional<TextEncoding> verdict() const;
  // True once the texts seen tell their encoding clearly enough that further texts would hardly
  // turn the verdict; false while it rests on no evidence or on little.
  bool decisive() const;

 private:
  bool seen_beyond_ascii_ = false;
  int sum_ = 0;  // the texts' votes: above zero for UTF-8
};

}  // namespace platform
