/*
 * Answers the local wall-clock time, or what a test clock installed through set_clock returns; one
 * mutex guards that shared clock between calls.
 */
#include "platform/clock.h"

#include <ctime>
#include <mutex>

namespace platform {
namespace {
std::mutex clock_mutex;
std::function<LocalTime()> test_clock;
}  // namespace

LocalTime now() {
  {
    std::lock_guard lock(clock_mutex);
    if (test_clock) return test_clock();
  }
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0, so month 0 becomes 1.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void set_clock(std::function<LocalTime()> clock) {
  std::lock_guard lock(clock_mutex);
  test_clock = std::move(clock);
}

}  // namespace platform
