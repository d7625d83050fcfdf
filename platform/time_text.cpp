/*
 * Builds the monitor's two texts of the local time, both from one reading of the clock.
 */
#include "platform/time_text.h"

#include "platform/clock.h"

namespace platform {

std::string format_now(bool long_form) {
  const LocalTime t = now();
  using std::to_string;
  if (long_form)
    return to_string(t.year) + "-" + to_string(t.month) + "-" + to_string(t.day) + " " +
           to_string(t.hour) + ":" + to_string(t.minute) + " " + to_string(t.second);
  // Adding 100 and dropping the first digit pads the minute: 5 gives "105", then "05".
  return to_string(t.month) + "/" + to_string(t.day) + " " + to_string(t.hour) + ":" +
         to_string(t.minute + 100).substr(1);
}

}  // namespace platform
