// One monitoring run of one rule: fetch its list page, find the articles that are new by the
// rule's list mode and the keyword settings, store them, and move the rule's marker.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/page_steps.h"

// List modes (column `type` of a rule); any other value behaves as newest_first.
enum ListMode : int {
  kNewestFirst = 0,
  kNewestLast = 2,
  kUnordered = 5,
  kCompareId = 8,
};

// Runs rule `rule_id` of rule_table once. Progress goes to the status sink; new articles go
// to table `info` and to the alert batch; the rule's marker goes to table `rule` and to
// rule_table. Storing is all or nothing: when it fails nothing is written back and the
// articles stay new for the next run. A stop request ends the run without storing.
// `fetched_ahead`: waits for the rule's page, fetched ahead by the monitoring queue, and gives
// it (none when asked to stop meanwhile); without it the run fetches the page itself.
void monitor_rule(std::int64_t rule_id,
                  const std::function<std::optional<FetchedPage>()>& fetched_ahead = {});
