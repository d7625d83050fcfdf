/*
 * Keeps the ids of running rules in one set under one mutex. A waiting constructor sleeps on the
 * condition variable in 50 ms steps, so a stop request is seen even without a wake-up. The
 * destructor of an owning lock removes its id and wakes every waiter.
 */
#include "engine/rule_run_lock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "platform/threads.h"

namespace {

std::mutex running_mutex;
std::condition_variable running_changed;
std::set<std::int64_t> running_rules;

}  // namespace

RuleRunLock::RuleRunLock(std::int64_t id, Wait wait) : id_(id) {
  std::unique_lock lock(running_mutex);
  while (running_rules.contains(id)) {
    if (wait == kTry || platform::stop_requested()) return;
    running_changed.wait_for(lock, std::chrono::milliseconds(50));
  }
  running_rules.insert(id);
  owns_ = true;
}

RuleRunLock::~RuleRunLock() {
  if (!owns_) return;
  {
    std::lock_guard lock(running_mutex);
    running_rules.erase(id_);
  }
  running_changed.notify_all();
}
