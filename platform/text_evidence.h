// What the texts of a file tell about the encoding they are in.
#pragma once

#include <optional>
#include <string_view>

#include "platform/text.h"

namespace platform {

// What the texts of one file say about their encoding. Many GBK words are valid UTF-8 byte for
// byte (谢谢 is D0BB D0BB), so validity alone is a coincidence, not evidence:
// - a text beyond ASCII that is no valid UTF-8 says GBK, and that stands whatever else is seen;
// - valid UTF-8 with a sequence of three or four bytes says UTF-8 (Chinese takes three bytes
//   there; GBK makes such a sequence only by chance);
// - two-byte sequences alone read either way, one GBK character per UTF-8 one. The reading whose
//   characters are all common wins: GB2312's for GBK, anything but a C1 control for UTF-8; GBK,
//   the programs' own, where both are common or neither is.
class TextEvidence {
 public:
  void see(std::string_view text);
  // nullopt while every text seen was ASCII.
  std::optional<TextEncoding> verdict() const;
  // True once no further text can change the verdict.
  bool final() const { return not_utf8_; }

 private:
  bool beyond_ascii_ = false;
  bool not_utf8_ = false;
  bool long_sequence_ = false;
  bool rare_gbk_ = false;   // a two-byte sequence that reads as a GBK character beyond GB2312
  bool rare_utf8_ = false;  // one that reads as a C1 control
};

}  // namespace platform
