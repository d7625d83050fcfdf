// The pages of the rules further down a monitoring queue, fetched while the rules before them
// run. At most `parallel` pages are fetched at once and none further ahead than `parallel`
// rules past the one running, so the pages held stay bounded too. Each page is fetched as the
// rule's own run would fetch it (its address, agent and cookie cell), and only while no other
// run of that rule is going on: the fetch is part of the rule's run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/page_steps.h"
#include "engine/rule_run_lock.h"
#include "platform/threads.h"

class FetchAhead {
 public:
  FetchAhead(std::vector<std::int64_t> queue, int parallel);
  // Stops every fetch still in flight and waits for it; pages not taken are dropped.
  ~FetchAhead();
  FetchAhead(const FetchAhead&) = delete;
  FetchAhead& operator=(const FetchAhead&) = delete;

  struct Turn {
    // Held for the whole run of the rule; empty when the queue's thread was asked to stop.
    std::unique_ptr<RuleRunLock> run_lock;
    // The page is being fetched ahead (page() gives it); otherwise the run fetches it, since
    // another run held the rule.
    bool fetched_ahead = false;
  };
  // The turn of queue[index], asked for in queue order by the thread that runs the queue.
  Turn take(size_t index);
  // The page of a turn fetched ahead, once it is there; none when the thread is asked to stop.
  std::optional<FetchedPage> page(size_t index);

 private:
  struct Slot {
    bool claimed = false;  // the rule's run lock was tried
    bool done = false;     // the page is there
    std::unique_ptr<RuleRunLock> run_lock;
    FetchedPage page;
  };
  void fetch_pages();

  const std::vector<std::int64_t> queue_;
  const size_t parallel_;
  std::mutex mutex_;
  std::condition_variable window_moved_;  // the run moved on, or the fetches are to stop
  std::condition_variable slot_changed_;
  std::vector<Slot> slots_;
  size_t next_ = 0;     // the next index to fetch
  size_t current_ = 0;  // the index being run
  bool stopping_ = false;
  std::vector<platform::ThreadHandle> fetchers_;
};
