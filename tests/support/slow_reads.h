// Database files that read slowly, as a big file on a slow disk does: while a SlowReads lives,
// every connection opened after it waits a while before each read of a file. A small table then
// takes as long to scan or count as a big one.
#pragma once

#include <atomic>
#include <chrono>

namespace test_support {

class SlowReads {
 public:
  explicit SlowReads(std::chrono::microseconds delay);
  ~SlowReads();
  SlowReads(const SlowReads&) = delete;
  SlowReads& operator=(const SlowReads&) = delete;

  // The wait before each read from now on; zero reads at full speed.
  void set_delay(std::chrono::microseconds delay);
};

}  // namespace test_support
