// The keyword conditions under which a new article is stored, as the settings give them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct KeywordSettings {
  int store_condition = 0;  // 1: store only titles that pass the keyword lists
  std::vector<std::string> include_keywords;
  std::vector<std::string> exclude_keywords;
};

// The settings the monitoring runs use; the application sets them at start-up.
void set_keyword_settings(KeywordSettings settings);
KeywordSettings keyword_settings();

struct StoreDecision {
  bool store = true;
  bool alert_now = false;  // an include keyword was found
};

// With store_condition 1: a title holding any exclude keyword is refused; otherwise, with
// include keywords, it is stored only when it holds one of them, which also asks for an alert.
// Keywords are found ignoring ASCII letter case.
StoreDecision store_test(std::string_view title, const KeywordSettings& settings);
