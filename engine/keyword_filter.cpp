/*
 * Holds the keyword settings under a mutex, copied in and out whole, and decides per title whether
 * to store it.
 */
#include "engine/keyword_filter.h"

#include <mutex>

#include "platform/text.h"

namespace {
std::mutex settings_mutex;
KeywordSettings current;
}  // namespace

void set_keyword_settings(KeywordSettings settings) {
  std::lock_guard lock(settings_mutex);
  current = std::move(settings);
}

KeywordSettings keyword_settings() {
  std::lock_guard lock(settings_mutex);
  return current;
}

StoreDecision store_test(std::string_view title, const KeywordSettings& settings) {
  StoreDecision d;
  // Any condition other than 1 stores every title with no alert.
  if (settings.store_condition != 1) return d;
  for (const std::string& word : settings.exclude_keywords)
    if (platform::find_text(title, word, 1, true) > 0) {
      d.store = false;
      return d;
    }
  for (const std::string& word : settings.include_keywords) {
    if (platform::find_text(title, word, 1, true) > 0) {
      d.store = true;
      d.alert_now = true;
      return d;
    }
    // Refuses until an include keyword matches; with no include keywords the title is stored.
    // Example: includes "a" and "b", title holding "b": "a" sets false, then "b" returns true.
    d.store = false;
  }
  return d;
}
