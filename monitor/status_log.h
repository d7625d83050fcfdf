// The status box of the main window and the monitor's date-time texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

// Appends "\r\n" + text + " - " + the long time text to the status box. Any thread may call
// it; lines arrive in the order of the calls.
void append_log(std::string_view text);

// A date-time by Windows date and time pictures ("yyyy", "MM", "M", "dd", "d", "hh" 12-hour,
// "HH" 24-hour, "mm", "ss"); other characters are copied. A picture of 2 bytes or less gives an
// empty part.
std::string format_date_time_pictures(const platform::LocalTime& time, std::string_view date_picture,
                                      std::string_view time_picture);

// The date and time in one of four styles (0 Chinese, 1 "-", 2 "/", 3 digits only) and parts
// (1 date, 2 month and day, 3 time, 4 hour and minute, 5 minute and second, else all).
std::string format_date_time(std::optional<platform::LocalTime> time = std::nullopt, int style = 0,
                             int part = 0);

// 1 when the user's locale shows a 24-hour clock.
int locale_uses_24h();
