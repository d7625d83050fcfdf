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
    // The page fetched ahead; none when another run held the rule, so the run fetches it.
    std::optional<std::string> page;
  };
  // The turn of queue[index], asked for in queue order by the thread that runs the queue.
  Turn take(size_t index);

 private:
  struct Slot {
    bool done = false;
    Turn turn;
  };
  void fetch_pages();

  const std::vector<std::int64_t> queue_;
  const size_t parallel_;
  std::mutex mutex_;
  std::condition_variable window_moved_;  // the run moved on, or the fetches are to stop
  std::condition_variable page_done_;
  std::vector<Slot> slots_;
  size_t next_ = 0;     // the next index to fetch
  size_t current_ = 0;  // the index being run
  bool stopping_ = false;
  std::vector<platform::ThreadHandle> fetchers_;
};
