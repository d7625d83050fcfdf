/*
 * Compiles patterns with Boost.Regex and collects every non-overlapping match as byte offsets into
 * the whole searched text. SearchResult::text later cuts those offsets back out of that same text.
 */
#include "engine/pattern.h"

#include <locale>
#include <stdexcept>

std::string SearchResult::text(std::string_view searched, long long k) const {
  if (k < 0 || k >= static_cast<long long>(groups.size())) return {};
  const Group& g = groups[static_cast<std::size_t>(k)];
  if (!g.matched || g.offset > searched.size()) return {};
  return std::string(searched.substr(g.offset, g.length));
}

bool Regex::compile(std::string_view pattern, bool case_sensitive) {
  // Cleared first, so a pattern that fails to compile leaves nothing of an earlier one.
  compiled_.reset();
  boost::regex::flag_type flags = boost::regex::perl;
  if (!case_sensitive) flags |= boost::regex::icase;
  try {
    boost::regex re;
    // The classic locale folds ASCII letters only, byte by byte, whatever the process locale.
    re.imbue(std::locale::classic());
    re.assign(pattern.data(), pattern.data() + pattern.size(), flags);
    compiled_ = std::move(re);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

int Regex::group_count() const {
  return compiled_ ? static_cast<int>(compiled_->mark_count()) : 0;
}

std::vector<SearchResult> Regex::search_all(std::string_view text) const {
  std::vector<SearchResult> results;
  if (!compiled_) return results;
  text = text.substr(0, text.find('\0'));
  std::size_t pos = 0;
  while (pos < text.size()) {
    boost::cmatch m;
    try {
      if (!boost::regex_search(text.data() + pos, text.data() + text.size(), m, *compiled_)) break;
    } catch (const std::runtime_error&) {
      break;  // too complex: what was found so far stands
    }
    SearchResult r;
    r.groups.resize(m.size());
    for (std::size_t k = 0; k < m.size(); ++k) {
      if (!m[k].matched) continue;
      // m[k].first points into the slice that began at pos, so pos is added back: a match 3 bytes
      // into a search begun at 10 is stored at offset 13.
      r.groups[k] = {pos + static_cast<std::size_t>(m[k].first - (text.data() + pos)),
                     static_cast<std::size_t>(m[k].length()), true};
    }
    results.push_back(std::move(r));
    // An empty match would leave pos where it was and repeat the same search for ever.
    if (m[0].length() == 0) break;
    pos += static_cast<std::size_t>(m[0].second - (text.data() + pos));
  }
  return results;
}
