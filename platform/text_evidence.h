// What the texts of a file tell about the encoding they are in.
#pragma once

#include <optional>
#include <string_view>

#include "platform/text.h"

namespace platform {

// What the texts of one file say about their encoding. Many GBK words are valid UTF-8 byte for
// byte (谢谢 is D0BB D0BB), so validity alone is a coincidence, not evidence:
// - a text beyond ASCII that is no valid UTF-8 says GBK;
// - valid UTF-8 with a sequence of three or four bytes says UTF-8 (Chinese takes three bytes
//   there; GBK makes such a sequence only by chance);
// - where texts of both kinds are seen, the more numerous wins, GBK on a tie: a few stray texts
//   of another program do not turn a file's names and texts into garbage;
// - two-byte sequences alone read either way, one GBK character per UTF-8 one. The reading whose
//   characters are all common wins: GB2312's for GBK, anything but a C1 control for UTF-8; GBK,
//   the programs' own, where both are common or neither is.
class TextEvidence {
 public:
  void see(std::string_view text);
  // nullopt while every text seen was ASCII.
  std::optional<TextEncoding> verdict() const;
  // True once the texts seen tell their encoding clearly enough that further texts would hardly
  // turn the verdict; false while it rests on no evidence or on little.
  bool decisive() const;

 private:
  bool beyond_ascii_ = false;
  int seen_ = 0;            // texts beyond ASCII
  int not_utf8_ = 0;        // texts that are no UTF-8
  int long_sequence_ = 0;   // UTF-8 texts with a sequence of three or four bytes
  bool rare_gbk_ = false;   // a two-byte sequence that reads as a GBK character beyond GB2312
  bool rare_utf8_ = false;  // one that reads as a C1 control
};

}  // namespace platform
