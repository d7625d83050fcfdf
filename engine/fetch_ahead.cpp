/*
 * Fetches the pages of later rules in a monitoring queue on helper threads while the queue's own
 * thread runs earlier rules. Each queue index has a Slot guarded by one mutex: a fetcher claims
 * the next index, tries the rule's run lock without waiting, and puts the lock and later the page
 * in the slot. take() hands the queue thread the lock, and page() waits for the page. Fetchers may
 * claim at most parallel_ indexes past current_, which take() advances; window_moved_ wakes
 * fetchers and slot_changed_ wakes the queue thread.
 */
#include "engine/fetch_ahead.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/page_steps.h"
#include "engine/rule_table.h"

namespace {
// How often a wait looks for a stop request of its own thread.
constexpr auto kStopPoll = std::chrono::milliseconds(20);
}  // namespace

FetchAhead::FetchAhead(std::vector<std::int64_t> queue, int parallel)
    : queue_(std::move(queue)),
      parallel_(static_cast<size_t>(std::max(parallel, 1))),
      slots_(queue_.size()) {
  // No more fetchers than rules; an empty queue starts none.
  const size_t fetchers = std::min(parallel_, queue_.size());
  for (size_t i = 0; i < fetchers; ++i)
    fetchers_.push_back(platform::start_thread([this](int) { fetch_pages(); }, 0));
}

FetchAhead::~FetchAhead() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so a fetcher that has just checked stopping_ cannot miss the notify.
    stopping_ = true;
  }
  window_moved_.notify_all();
  // A transfer sees its worker's stop request within a poll.
  for (const platform::ThreadHandle& fetcher : fetchers_) fetcher.request_stop();
  for (const platform::ThreadHandle& fetcher : fetchers_) fetcher.join();
}

void FetchAhead::fetch_pages() {
  for (;;) {
    size_t index;
    {
      std::unique_lock lock(mutex_);
      // With parallel_ 10 and current_ 0, indexes 0 to 10 are claimed and index 11 waits until
      // take(1). The timed wait lets a fetcher notice its own stop request.
      while (!stopping_ && next_ < queue_.size() && next_ > current_ + parallel_)
        if (window_moved_.wait_for(lock, kStopPoll) == std::cv_status::timeout &&
            platform::stop_requested())
          return;
      if (stopping_ || next_ >= queue_.size()) return;
      index = next_++;
    }
    const std::int64_t id = queue_[index];
    auto run_lock = std::make_unique<RuleRunLock>(id, RuleRunLock::kTry);
    const bool owns = static_cast<bool>(*run_lock);
    {
      std::lock_guard lock(mutex_);
      // Without the lock another run has the rule: its own turn waits for it.
      if (owns) slots_[index].run_lock = std::move(run_lock);
      // Marked claimed even without the lock, so take() never waits on a slot that will not fill;
      // take() then waits for the lock itself.
      slots_[index].claimed = true;
    }
    slot_changed_.notify_all();
    if (!owns) continue;
    // A missing rule row gives an empty row.
    const RuleRow row = rule_row(id).value_or(RuleRow{});
    // A failure is reported by the run in its place, not now.
    FetchedPage fetched =
        fetch_rule_page_quietly(id, row[kRuleUrl], row[kRuleUa], row[kRuleCode] == "1");
    {
      std::lock_guard lock(mutex_);
      slots_[index].page = std::move(fetched);
      slots_[index].done = true;
    }
    slot_changed_.notify_all();
  }
}

FetchAhead::Turn FetchAhead::take(size_t index) {
  Turn turn;
  {
    std::unique_lock lock(mutex_);
    // Moving current_ opens the window for one more index.
    current_ = index;
    window_moved_.notify_one();  // one more page may be fetched
    Slot& slot = slots_[index];
    while (!slot.claimed && !platform::stop_requested()) slot_changed_.wait_for(lock, kStopPoll);
    if (platform::stop_requested()) return {};
    turn.run_lock = std::move(slot.run_lock);
  }
  // True exactly when a fetcher got the lock, so its page will be in the slot.
  turn.fetched_ahead = turn.run_lock != nullptr;
  if (!turn.run_lock) {
    // This lock waits; when it ends without owning, the turn stays empty and the queue thread
    // stops.
    auto waited = std::make_unique<RuleRunLock>(queue_[index]);
    if (*waited) turn.run_lock = std::move(waited);
  }
  return turn;
}

std::optional<FetchedPage> FetchAhead::page(size_t index) {
  std::unique_lock lock(mutex_);
  Slot& slot = slots_[index];
  while (!slot.done && !platform::stop_requested()) slot_changed_.wait_for(lock, kStopPoll);
  if (platform::stop_requested()) return std::nullopt;
  // The page is moved out, so each index is asked for once.
  return std::move(slot.page);
}
