// The local wall-clock time, replaceable so that tests can fix the time every text shows.
#pragma once

#include <functional>

namespace platform {

struct LocalTime {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The current local time, or what the installed test clock answers.
LocalTime now();

// Installs a clock for tests; an empty function restores the system clock.
void set_clock(std::function<LocalTime()> clock);

}  // namespace platform
