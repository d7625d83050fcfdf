/*
 * Cuts text between markers and converts the placeholder form of match patterns to regular
 * expressions and back. find_text positions count from 1 and are negative when nothing is found,
 * which is why every substr takes one off.
 */
#include "engine/text_helpers.h"

#include "platform/text.h"

using platform::find_text;
using platform::replace_text;

std::string text_between(std::string_view text, std::string_view start_marker,
                         std::string_view end_marker) {
  const std::string quote_word = "#引号"_gbk;
  std::string start = replace_text(start_marker, quote_word, "\"");
  std::string end = replace_text(end_marker, quote_word, "\"");
  long p = find_text(text, start);
  if (p < 0) return {};
  p += static_cast<long>(start.size());
  // An empty end marker sets q to 1, which is never past p, so the result is empty.
  long q = end.empty() ? 1 : find_text(text, end, p);
  if (q < 0 || q <= p) return {};
  // For "ab<x>cd" with markers "<" and ">": "<" is found at 3, p becomes 4, ">" is found at 5, and
  // substr(3, 1) gives "x".
  return std::string(text.substr(static_cast<size_t>(p - 1), static_cast<size_t>(q - p)));
}

std::vector<std::string> extract_all_between(std::string_view text, std::string_view start_marker,
                                             std::string_view end_marker) {
  std::vector<std::string> items;
  // An empty start marker would be found at the same place for ever.
  if (start_marker.empty()) return items;
  long pos = 1;
  for (;;) {
    long p = find_text(text, start_marker, pos, true);
    if (p < 0) break;
    long after = p + static_cast<long>(start_marker.size());
    long q = end_marker.empty() ? -1 : find_text(text, end_marker, after, true);
    if (q < 0) break;
    std::string item = platform::trim_text(
        text.substr(static_cast<size_t>(after - 1), static_cast<size_t>(q - after)));
    if (item.empty()) {
      pos = after;
    } else {
      items.push_back(std::move(item));
      pos = q;  // an end marker may also start the next item
    }
  }
  return items;
}

std::string placeholders_to_regex(std::string_view pattern) {
  std::string out = replace_text(pattern, "[var]", "(.*?)");
  out = replace_text(out, "[var0]", ".*?");
  out = replace_text(out, "[int]", "(\\d*)");
  return replace_text(out, "[int0]", "\\d*");
}

std::string regex_to_placeholders(std::string_view pattern) {
  // "(.*?)" goes first because it contains ".*?"; in the other order it would become "([var0])".
  std::string out = replace_text(pattern, "(.*?)", "[var]");
  out = replace_text(out, ".*?", "[var0]");
  out = replace_text(out, "(\\d*)", "[int]");
  return replace_text(out, "\\d*", "[int0]");
}
