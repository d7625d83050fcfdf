#include "platform/sqlite_like.h"

#include <algorithm>

#include "platform/text.h"

namespace platform {
namespace {

// Byte length of the character at `at`; a character cut short at the end is what is left.
size_t char_length(std::string_view s, size_t at, bool utf8) {
  const auto c = static_cast<unsigned char>(s[at]);
  size_t n = 1;
  if (utf8)
    n = c >= 0xF8 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  else if (is_lead_byte(c))
    n = 2;
  return std::min(n, s.size() - at);
}

bool same_char(std::string_view a, std::string_view b) {
  if (a.size() == 1 && b.size() == 1) return equals_ignore_case(a, b);
  return a == b;
}

void like_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
  const auto* encoding = static_cast<const TextEncoding*>(sqlite3_user_data(context));
  const bool utf8 = *encoding == TextEncoding::kUtf8;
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
  std::string_view escape;
  if (argc == 3) {
    const auto* e = reinterpret_cast<const char*>(sqlite3_value_text(argv[2]));
    if (!e) return;  // NULL
    escape = std::string_view(e, static_cast<size_t>(sqlite3_value_bytes(argv[2])));
    if (escape.empty() || char_length(escape, 0, utf8) != escape.size()) {
      sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
      return;
    }
  }
  if (!pattern || !text) return;  // NULL
  sqlite3_result_int(context, like_match({pattern, static_cast<size_t>(pattern_bytes)},
                                         {text, static_cast<size_t>(text_bytes)}, escape, utf8));
}

}  // namespace

bool like_match(std::string_view pattern, std::string_view text, std::string_view escape,
                bool utf8) {
  constexpr size_t kNone = std::string_view::npos;
  size_t p = 0, t = 0;
  // Where the last "%" was met: the pattern after it, and the text it has taken up to.
  size_t star_p = kNone, star_t = 0;
  for (;;) {
    if (p < pattern.size()) {
      size_t n = char_length(pattern, p, utf8);
      bool literal = false;
      if (!escape.empty() && pattern.substr(p, n) == escape) {
        p += n;
        // An escape at the end leaves nothing to match, whatever a "%" takes.
        if (p == pattern.size()) return false;
        n = char_length(pattern, p, utf8);
        literal = true;
      }
      const std::string_view pc = pattern.substr(p, n);
      if (!literal && pc == "%") {
        p += n;
        star_p = p;
        star_t = t;
        continue;
      }
      if (t < text.size()) {
        const size_t m = char_length(text, t, utf8);
        if ((!literal && pc == "_") || same_char(pc, text.substr(t, m))) {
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
    star_t += char_length(text, star_t, utf8);
    p = star_p;
    t = star_t;
  }
}

void install_like(sqlite3* db, const TextEncoding* encoding) {
  // Deterministic and innocuous like the engine's own, so that CHECK constraints, indexes and
  // views of a file that use LIKE keep working.
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  for (int args : {2, 3})
    sqlite3_create_function_v2(db, "like", args, flags, const_cast<TextEncoding*>(encoding),
                               like_function, nullptr, nullptr, nullptr);
}

}  // namespace platform
