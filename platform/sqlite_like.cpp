#include "platform/sqlite_like.h"

#include <algorithm>

#include "platform/text.h"

namespace platform {
namespace {

// Byte length of the character at `at`; a character cut short at the end is what is left.
size_t char_length(std::string_view s, size_t at) {
  return std::min<size_t>(is_lead_byte(static_cast<unsigned char>(s[at])) ? 2 : 1, s.size() - at);
}

bool same_char(std::string_view a, std::string_view b) {
  if (a.size() == 1 && b.size() == 1) return equals_ignore_case(a, b);
  return a == b;
}

// Whether a GBK text matches a LIKE pattern: "%" any run of characters, "_" one character.
// ASCII letters match without regard to case.
bool like_match(std::string_view pattern, std::string_view text) {
  constexpr size_t kNone = std::string_view::npos;
  size_t p = 0, t = 0;
  // Where the last "%" was met: the pattern after it, and the text it has taken up to.
  size_t star_p = kNone, star_t = 0;
  for (;;) {
    if (p < pattern.size()) {
      const size_t n = char_length(pattern, p);
      const std::string_view pc = pattern.substr(p, n);
      if (pc == "%") {
        p += n;
        star_p = p;
        star_t = t;
        continue;
      }
      if (t < text.size()) {
        const size_t m = char_length(text, t);
        if (pc == "_" || same_char(pc, text.substr(t, m))) {
          p += n;
          t += m;
          continue;
        }
      }
    } else if (t == text.size()) {
      return true;
    }
    // No match here: the last "%" takes one more character and the rest is tried again.
    if (star_p == kNone || star_t == text.size()) return false;
    star_t += char_length(text, star_t);
    p = star_p;
    t = star_t;
  }
}

void gbk_like_function(sqlite3_context* context, int, sqlite3_value** argv) {
  const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const int pattern_bytes = sqlite3_value_bytes(argv[0]);
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  const int text_bytes = sqlite3_value_bytes(argv[1]);
  // The engine's own limit on patterns, with its own words.
  if (pattern_bytes >
      sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
    sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
    return;
  }
  if (!pattern || !text) return;  // NULL
  sqlite3_result_int(context, like_match({pattern, static_cast<size_t>(pattern_bytes)},
                                         {text, static_cast<size_t>(text_bytes)}));
}

}  // namespace

void install_gbk_like(SqliteDB& db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
  sqlite3_create_function_v2(db.handle(), "gbk_like", 2, flags, nullptr, gbk_like_function, nullptr,
                             nullptr, nullptr);
}

}  // namespace platform
