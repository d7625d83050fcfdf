#include "platform/text_evidence.h"

namespace platform {
namespace {

// A two-byte UTF-8 sequence (lead 0xC2-0xDF) read as one GBK character: GB2312 places its
// characters at trail bytes 0xA1-0xFE, and leaves D7FA-D7FE empty.
bool gb2312_pair(unsigned char lead, unsigned char trail) {
  return trail >= 0xA1 && !(lead == 0xD7 && trail >= 0xFA);
}

}  // namespace

void TextEvidence::see(std::string_view text) {
  if (is_ascii(text)) return;
  beyond_ascii_ = true;
  ++seen_;
  if (!is_valid_utf8(text)) {
    ++not_utf8_;
    return;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  bool long_sequence = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (p[i] < 0x80 || (p[i] & 0xC0) == 0x80) continue;
    if (p[i] >= 0xE0) {
      long_sequence = true;
      continue;
    }
    rare_gbk_ |= !gb2312_pair(p[i], p[i + 1]);
    rare_utf8_ |= p[i] == 0xC2 && p[i + 1] < 0xA0;
  }
  if (long_sequence) ++long_sequence_;
}

std::optional<TextEncoding> TextEvidence::verdict() const {
  if (!beyond_ascii_) return std::nullopt;
  if (not_utf8_ > 0) return long_sequence_ > not_utf8_ ? TextEncoding::kUtf8 : TextEncoding::kGbk;
  if (long_sequence_ > 0 || (rare_gbk_ && !rare_utf8_)) return TextEncoding::kUtf8;
  return TextEncoding::kGbk;
}

bool TextEvidence::decisive() const {
  constexpr int kClearTexts = 8;
  return seen_ >= kClearTexts;
}

}  // namespace platform
