// Marker cutting and the placeholder form of match patterns, on GBK texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text after the first start marker and before the next end marker; empty when either is
// missing. "#引号" in a marker stands for a double quote. An empty start marker matches at the
// beginning; an empty end marker gives the empty text.
std::string text_between(std::string_view text, std::string_view start_marker,
                         std::string_view end_marker);

// Every non-empty, trimmed text between a start marker and the next end marker, in order,
// ignoring ASCII case in the markers. An empty start marker gives no items.
std::vector<std::string> extract_all_between(std::string_view text, std::string_view start_marker,
                                             std::string_view end_marker);

// "[var]" "(.*?)", "[var0]" ".*?", "[int]" "(\d*)", "[int0]" "\d*", both ways.
std::string placeholders_to_regex(std::string_view pattern);
std::string regex_to_placeholders(std::string_view pattern);
