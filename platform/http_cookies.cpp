#include "platform/http_cookies.h"

#include <unordered_set>

#include "platform/text.h"

namespace platform {
namespace {

// Split at a delimiter; inner empty parts are kept, a trailing empty part (and so the only
// part of an empty text) is dropped.
std::vector<std::string> split_items(std::string_view text, std::string_view delimiter) {
  std::vector<std::string> parts = split_text(text, delimiter);
  if (!parts.empty() && parts.back().empty()) parts.pop_back();
  return parts;
}

bool contains(std::string_view text, std::string_view part) {
  return find_text(text, part) > 0;
}

void drop_last(std::string& text, size_t count) {
  text.resize(text.size() >= count ? text.size() - count : 0);
}

}  // namespace

std::string text_before_colon(std::string_view line) {
  long at = find_text(line, ":");
  return at < 0 ? std::string() : trim_text(line.substr(0, static_cast<size_t>(at - 1)));
}

std::string text_after_colon(std::string_view line) {
  long at = find_text(line, ":");
  return at < 0 ? std::string() : trim_text(line.substr(static_cast<size_t>(at)));
}

std::string complete_headers(std::string_view headers, std::string_view url, bool with_user_agent) {
  std::string h(headers);
  if (!contains(h, "Accept:")) h += h.empty() ? "Accept: */*" : "\r\nAccept: */*";
  if (!contains(h, "Referer:")) h += "\r\nReferer: " + std::string(url);
  if (!contains(h, "Accept-Language:")) h += "\r\nAccept-Language: zh-cn";
  if (with_user_agent && !contains(h, "User-Agent:"))
    h += "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
  if (!contains(h, "Content-Type:")) h += "\r\nContent-Type: application/x-www-form-urlencoded";
  return h;
}

std::string normalise_set_cookie(std::string_view response_headers) {
  return replace_text(response_headers, "Set-Cookie", "Set-Cookie", true);
}

std::string returned_cookies_from(std::string_view response_headers) {
  std::string r;
  for (const std::string& line : split_items(response_headers, "\r\n")) {
    if (!contains(line, "Set-Cookie")) continue;
    std::string value;
    if (contains(line, ";")) {
      // Only the first "name=value" of the line; its attributes follow the ";".
      long at = find_text(line, "Set-Cookie:");
      if (at > 0) {
        long from = at + 11;
        long end = find_text(line, ";", from);
        if (end > from)
          value = trim_text(std::string_view(line).substr(static_cast<size_t>(from - 1),
                                                          static_cast<size_t>(end - from)));
      }
    } else {
      value = trim_text(replace_text(line, "Set-Cookie:", "", true));
    }
    r += value + "; ";
  }
  drop_last(r, 2);
  return r;
}

std::string remove_spaces(std::string_view text) {
  return replace_text(replace_text(text, " ", ""), "\xA1\xA1", "");
}

std::string cookie_name(std::string_view item) {
  long at = find_text(item, "=");
  return trim_text(at < 0 ? item : item.substr(0, static_cast<size_t>(at - 1)));
}

bool cookie_name_in_list(const std::vector<std::string>& items, std::string_view name) {
  for (const std::string& item : items)
    if (cookie_name(item) == name) return true;
  return false;
}

int find_text_in_array(const std::vector<std::string>& items, std::string_view text) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == text) return static_cast<int>(i) + 1;
  return -1;
}

std::string remove_duplicate_items(std::string_view text, std::string_view delimiter) {
  std::unordered_set<std::string> seen;
  std::string out;
  for (std::string& item : split_items(text, delimiter)) {
    if (seen.contains(item)) continue;
    out += item;
    out += delimiter;
    seen.insert(std::move(item));
  }
  drop_last(out, delimiter.size());
  return out;
}

std::string merge_cookies(std::string& cookie, std::string& returned_cookies) {
  cookie = remove_spaces(cookie);
  returned_cookies = remove_spaces(returned_cookies);
  const std::vector<std::string> fresh = split_items(returned_cookies, ";");
  const std::vector<std::string> old = split_items(cookie, ";");

  // The returned cookies first, in header order, then each old one whose name no item before
  // it has taken, returned or old; deleted, repeated and oversized items dropped after that, so
  // a deleted item still hides the later ones of its name. Hash sets keep it linear: a site that
  // sets thousands of cookies costs one pass.
  std::unordered_set<std::string> names;
  for (const std::string& item : fresh) names.insert(cookie_name(item));
  std::unordered_set<std::string_view> seen;
  auto keep = [&seen](const std::string& item) {
    if (item.size() > kMaxCookieBytes) return false;
    if (item.size() >= 8 && item.compare(item.size() - 8, 8, "=deleted") == 0) return false;
    return seen.insert(item).second;
  };
  std::vector<const std::string*> kept_fresh, kept_old;
  for (const std::string& item : fresh)
    if (keep(item)) kept_fresh.push_back(&item);
  for (const std::string& item : old)
    if (names.insert(cookie_name(item)).second && keep(item)) kept_old.push_back(&item);

  // Beyond the bound the oldest go: the first-set of the returned ones, then the old ones from
  // the end of their order (every merge puts the newest first).
  if (kept_fresh.size() >= kMaxCookies) {
    kept_fresh.erase(kept_fresh.begin(), kept_fresh.end() - kMaxCookies);
    kept_old.clear();
  } else if (kept_fresh.size() + kept_old.size() > kMaxCookies) {
    kept_old.resize(kMaxCookies - kept_fresh.size());
  }
  std::string c;
  for (const auto* list : {&kept_fresh, &kept_old})
    for (const std::string* item : *list) c += *item + "; ";
  drop_last(c, 2);
  cookie = std::move(c);
  return cookie;
}

std::string merge_kept_cookies(std::string& cookie, std::string_view set_cookies,
                               const std::vector<std::string>& removed_names) {
  if (!removed_names.empty()) {
    const std::unordered_set<std::string_view> removed(removed_names.begin(), removed_names.end());
    std::string kept;
    for (const std::string& item : split_items(cookie, ";"))
      if (!removed.contains(cookie_name(item))) kept += item + ";";
    cookie = std::move(kept);
  }
  std::string returned(set_cookies);
  return merge_cookies(cookie, returned);
}

}  // namespace platform
