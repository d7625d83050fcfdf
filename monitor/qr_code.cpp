#include "monitor/qr_code.h"

#include "platform/text.h"

std::string url_encode(std::string_view text, bool keep, bool utf8) {
  if (text.empty()) return {};
  std::string bytes = utf8 ? platform::gbk_to_utf8(text) : std::string(text);
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (unsigned char c : bytes) {
    bool kept = c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                (c >= 'a' && c <= 'z');
    if (keep && kept) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 0xF]);
    }
  }
  return out;
}
