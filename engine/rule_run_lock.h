// One run of a rule at a time, across all monitoring threads: two runs of one rule side by
// side would both see the same articles as new and store them twice.
#pragma once

#include <cstdint>

class RuleRunLock {
 public:
  enum Wait { kWait, kTry };
  // kWait: waits until no other run holds the rule, giving up when this thread is asked to
  // stop. kTry: takes it only when it is free now.
  explicit RuleRunLock(std::int64_t id, Wait wait = kWait);
  ~RuleRunLock();
  RuleRunLock(const RuleRunLock&) = delete;
  RuleRunLock& operator=(const RuleRunLock&) = delete;

  explicit operator bool() const { return owns_; }

 private:
  std::int64_t id_;
  bool owns_ = false;
};
