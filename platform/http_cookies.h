// Header and cookie texts shared by the request front ends.
//
// A header text is lines "Name: value" joined by "\r\n"; a header counts as present when its
// name with the colon occurs anywhere in it (letter case matters). A cookie text is items
// "name=value" joined by "; ".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The text before / after the first ":", trimmed; empty without a ":".
std::string text_before_colon(std::string_view line);
std::string text_after_colon(std::string_view line);

// Completes a header text with the default lines it lacks, in order: Accept, Referer (the
// url), Accept-Language, User-Agent (only with_user_agent) and Content-Type.
std::string complete_headers(std::string_view headers, std::string_view url,
                             bool with_user_agent = true);

// Every letter-case variant of "Set-Cookie" in a response header text made "Set-Cookie".
std::string normalise_set_cookie(std::string_view response_headers);

// The first "name=value" of every Set-Cookie line of a normalised header text, joined by
// "; ".
std::string returned_cookies_from(std::string_view response_headers);

// The text without ASCII and full-width spaces.
std::string remove_spaces(std::string_view text);

// The item's name: the text before its first "=", or the whole item, trimmed.
std::string cookie_name(std::string_view item);
// True when some item of the list has exactly this name.
bool cookie_name_in_list(const std::vector<std::string>& items, std::string_view name);
// 1-based index of the first element equal to the text, or -1.
int find_text_in_array(const std::vector<std::string>& items, std::string_view text);
// The text split at the delimiter with every repeated element dropped, joined again.
std::string remove_duplicate_items(std::string_view text, std::string_view delimiter);

// A site's cookies are bounded as browsers bound them: at least this many of at least this size
// must be kept, and these minimums are the bound.
inline constexpr size_t kMaxCookies = 50;
inline constexpr size_t kMaxCookieBytes = 4096;

// Merges the cookies a response set into the cookie text sent: the returned ones first, in
// header order, then of the old ones the first of each name not set again; items whose value is
// "deleted", repeated items and items longer than kMaxCookieBytes dropped; no spaces inside
// items. At most kMaxCookies items stay, the oldest going first. Both texts are written back
// (returned_cookies loses its spaces); the merged text is also returned.
std::string merge_cookies(std::string& cookie, std::string& returned_cookies);

// Merges what an exchange kept for the address it asked into the cookie text it sent: the items
// whose names are among the removed ones leave the text, then the cookies the exchange set are
// merged in as merge_cookies merges returned ones. The merged text is also returned.
std::string merge_kept_cookies(std::string& cookie, std::string_view set_cookies,
                               const std::vector<std::string>& removed_names);

}  // namespace platform
