// Match patterns: Perl-syntax regular expressions over GBK bytes (every byte is one unit).
//
// Compiled ignoring ASCII letter case unless asked otherwise; "^" and "$" match at every line
// feed, carriage return and form feed (never between "\r" and "\n"); "." matches every byte.
#pragma once

#include <boost/regex.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One match: for group 0 (the whole match) and every capture group, where it lies in the
// searched text and whether it took part.
struct SearchResult {
  struct Group {
    std::size_t offset = 0;
    std::size_t length = 0;
    bool matched = false;
  };
  std::vector<Group> groups;

  // The bytes of group k cut from the searched text; empty when the group did not take part
  // or the pattern has no group k.
  std::string text(std::string_view searched, long long k) const;
};

class Regex {
 public:
  // False when the pattern does not compile; such an object finds nothing.
  bool compile(std::string_view pattern, bool case_sensitive = false);
  // Capture groups of the compiled pattern, group 0 not counted; 0 when none compiled.
  int group_count() const;
  // Every match, left to right, without overlap. The text counts up to its first NUL byte.
  // Each search after the first starts where the previous match ended, and that point is a
  // start of text for "^", "\b" and look-behind. An empty match ends the search; so does the
  // engine's complexity limit, keeping the matches found before it.
  std::vector<SearchResult> search_all(std::string_view text) const;

 private:
  std::optional<boost::regex> compiled_;
};
