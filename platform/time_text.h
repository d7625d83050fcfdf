// The monitor's two texts of the current local time.
#pragma once

#include <string>

namespace platform {

// Short form "11/30 9:05" (month/day hour:minute, the minute always two digits; the form
// stored with articles and rules). Long form "2017-11-30 9:5 7" (nothing padded, the seconds
// after a blank; the form of status lines).
std::string format_now(bool long_form = false);

}  // namespace platform
