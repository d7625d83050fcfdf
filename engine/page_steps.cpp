/*
 * Fetches a rule's list page with the rule's user agent and cookie, tidies page source, and fills
 * link templates from regex captures. fetch_rule_page is fetch_rule_page_quietly plus reporting,
 * so both use one request path. Every request reads the rule's cookie cell in rule_table before it
 * and writes it back after it, so each run of a rule carries the site's cookie forward.
 */
#include "engine/page_steps.h"

#include <algorithm>

#include "engine/rule_table.h"
#include "platform/http_winhttp.h"
#include "platform/status_sink.h"
#include "platform/text.h"
#include "platform/threads.h"

void report_progress(const std::string& text) {
  if (!platform::stop_requested()) platform::append_status(text);
}

FetchedPage fetch_rule_page_quietly(std::int64_t rule_id, const std::string& url,
                                    const std::string& ua, bool page_is_gbk) {
  platform::WinHttpParams p;
  p.cookie = rule_cell(rule_id, kRuleCookie);
  p.extra_headers = "User-Agent: " + ua;
  p.timeout_s = 5;
  std::string body = platform::winhttp_request(url, p);
  // Kept in memory only, so the rule's next request sends what the site set last.
  set_rule_cell(rule_id, kRuleCookie, p.cookie);
  FetchedPage fetched;
  if (p.failure != platform::HttpFailure::none)
    fetched.failure_line = "\r\n" + platform::http_failure_text(p.failure, p.failed_host);
  // find gives npos when the body has no NUL byte, so min keeps the whole body; for "ab\0c" it
  // gives 2 and the page is "ab".
  body.resize(std::min(body.size(), body.find('\0')));
  fetched.page = page_is_gbk ? std::move(body) : platform::utf8_to_gbk(body);
  return fetched;
}

std::string fetch_rule_page(std::int64_t rule_id, const std::string& url, const std::string& ua,
                            bool page_is_gbk) {
  FetchedPage fetched = fetch_rule_page_quietly(rule_id, url, ua, page_is_gbk);
  if (!fetched.failure_line.empty()) report_progress(fetched.failure_line);
  return std::move(fetched.page);
}

std::string tidy_source(std::string_view page) {
  std::string out;
  out.reserve(page.size());
  bool blank_waiting = false;  // a blank whose partner may follow
  for (char c : page) {
    // Line breaks and tabs are dropped before blanks are paired, so blanks on both sides of a line
    // break pair up: "a \r\n b" becomes "a b".
    if (c == '\n' || c == '\r' || c == '\t') continue;
    if (c == ' ') {
      if (blank_waiting) out.push_back(' ');
      blank_waiting = !blank_waiting;
      continue;
    }
    if (blank_waiting) out.push_back(' ');
    blank_waiting = false;
    out.push_back(c);
  }
  if (blank_waiting) out.push_back(' ');
  return out;
}

std::string build_link(const std::string& link_template,
                       const std::vector<std::string>& placeholders, const SearchResult& match,
                       std::string_view page) {
  std::string link = link_template;
  for (const std::string& p : placeholders)
    link = platform::replace_text(link, "[" + p + "]", match.text(page, platform::to_int(p)));
  return link;
}
