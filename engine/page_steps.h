// The steps that every run over a rule's list page shares: fetching with the rule's cookie,
// tidying the source and building an article's link from the link template.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pattern.h"

// Appends a progress text to the status box, unless this run was asked to stop: a stopped
// run says nothing more, least of all that the site failed.
void report_progress(const std::string& text);

// One request for the page at url with the rule's user agent and its cookie cell, which takes
// back the cookie merged with what the site set. The body up to its first NUL byte, converted
// to GBK unless it is GBK already; empty on any failure, which is reported on a line of its own
// ("\r\n请求失败：" + the reason + " (host)").
std::string fetch_rule_page(std::int64_t rule_id, const std::string& url, const std::string& ua,
                            bool page_is_gbk);

// A page as one request gave it, with the line that reports its failure ("" when none).
struct FetchedPage {
  std::string page;
  std::string failure_line;
};

// fetch_rule_page without reporting: for a page fetched ahead of its run, which reports the
// failure in its place.
FetchedPage fetch_rule_page_quietly(std::int64_t rule_id, const std::string& url,
                                    const std::string& ua, bool page_is_gbk);

// Line feeds, carriage returns and tabs removed, then every two blanks made one in a single
// left-to-right pass (four become two, three become two).
std::string tidy_source(std::string_view page);

// The link template with every "[p]" of the template's placeholders replaced by capture
// group p of the match (a placeholder that is no number stands for the whole match).
std::string build_link(const std::string& link_template,
                       const std::vector<std::string>& placeholders, const SearchResult& match,
                       std::string_view page);
