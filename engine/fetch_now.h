// The immediate fetch of one rule: its list page fetched, tidied, cut and matched as a
// monitoring run does, every match listed in page order, nothing decided and nothing stored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/threads.h"

// One row of the article list made from a match; the row is not stored, so it has no id.
struct FetchedArticle {
  std::string site;   // the rule's name
  std::string title;  // capture group `tindex`
  std::string link;   // the link template filled from the match
  std::string added;  // the short time text, one for the whole fetch
  std::string spare;  // capture group `oindex`
};

// Fetches rule `rule_id` of rule_table once and returns a row per match, in page order.
// Progress goes to the status sink; the merged cookie goes to the rule's cookie cell in memory
// only. Empty on no page, an empty region, no match or a stop request (after a stop nothing more
// is reported).
std::vector<FetchedArticle> fetch_rule_now_worker(std::int64_t rule_id);

// One attempt of the immediate fetch on a worker thread of its own. Its rows are handed over
// only once its worker has finished, so a worker that is given up on never adds rows later.
class FetchNowAttempt {
 public:
  explicit FetchNowAttempt(std::int64_t rule_id);
  // An attempt given up on asks its worker to stop; what the worker still finds is dropped.
  ~FetchNowAttempt();
  FetchNowAttempt(const FetchNowAttempt&) = delete;
  FetchNowAttempt& operator=(const FetchNowAttempt&) = delete;

  // True once the worker has returned.
  bool finished() const;
  // The worker's rows; empty while it still runs.
  std::vector<FetchedArticle> rows() const;

 private:
  struct Outcome;
  std::shared_ptr<Outcome> outcome_;
  platform::ThreadHandle thread_;
};
