/*
 * Collects status lines from any thread and writes them into the main window's status box on the
 * user-interface thread. It also formats dates and times from picture strings. append_log adds to
 * a shared buffer under a mutex and posts a flush. Each flush takes the whole buffer at once, so a
 * later post may find it empty and do nothing. format_date_time picks pictures by style and part,
 * switches hh to HH on a 24-hour locale, and hands them to format_date_time_pictures, which
 * expands each run of letters.
 */
#include "monitor/status_log.h"

#include <QLocale>
#include <mutex>

#include "monitor/main_window.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/time_text.h"
#include "platform/ui/widgets.h"

namespace {

// Lines wait here in call order until the user-interface thread writes them; a worker never
// touches the widget itself.
std::mutex pending_mutex;
std::string pending_lines;

void flush_pending_lines() {
  std::string lines;
  {
    std::lock_guard lock(pending_mutex);
    // Swapping under the lock and writing after it keeps the widget call outside the mutex; lines
    // added meanwhile wait for the next flush.
    lines.swap(pending_lines);
  }
  // Without a main window the taken lines are dropped.
  if (main_window && !lines.empty()) platform::ui::append_text(main_window->状态框, lines);
}

}  // namespace

void append_log(std::string_view text) {
  {
    std::lock_guard lock(pending_mutex);
    // The leading "\r\n" puts each entry on its own line after whatever the box already shows.
    pending_lines += "\r\n" + std::string(text) + " - " + platform::format_now(true);
  }
  platform::ui_post(flush_pending_lines);
}

namespace {

std::string number(int value, size_t width) {
  std::string digits = std::to_string(value);
  while (digits.size() < width) digits.insert(digits.begin(), '0');
  return digits;
}

// One picture letter repeated `count` times.
std::string field(char letter, size_t count, const platform::LocalTime& t) {
  switch (letter) {
    case 'y':
      // "yy" gives year % 100 (2024 gives "24"); a single "y" drops the zero (2005 gives "5");
      // three or more give four digits.
      return count >= 3 ? number(t.year, 4) : number(t.year % 100, count);
    case 'M': return number(t.month, count >= 2 ? 2 : 1);
    case 'd': return number(t.day, count >= 2 ? 2 : 1);
    case 'H': return number(t.hour, count >= 2 ? 2 : 1);
    case 'h': {
      int h = t.hour % 12;
      // Hour 0 and hour 12 both show as 12; hour 13 shows as 1.
      return number(h == 0 ? 12 : h, count >= 2 ? 2 : 1);
    }
    case 'm': return number(t.minute, count >= 2 ? 2 : 1);
    case 's': return number(t.second, count >= 2 ? 2 : 1);
  }
  return {};
}

std::string apply_picture(std::string_view picture, const platform::LocalTime& t, std::string_view letters) {
  std::string out;
  size_t i = 0;
  while (i < picture.size()) {
    unsigned char c = static_cast<unsigned char>(picture[i]);
    // A double-byte character is copied whole, so its second byte, which may equal a picture
    // letter, is never expanded.
    if (platform::is_lead_byte(c) && i + 1 < picture.size()) {
      out.append(picture.substr(i, 2));  // a Chinese character, copied whole
      i += 2;
      continue;
    }
    // Only the given letters expand: an 'm' in a date picture, or a 'd' in a time picture, is
    // copied as is.
    if (letters.find(static_cast<char>(c)) == std::string_view::npos) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == picture[i]) ++run;
    out += field(static_cast<char>(c), run, t);
    i += run;
  }
  return out;
}

}  // namespace

std::string format_date_time_pictures(const platform::LocalTime& time, std::string_view date_picture,
                                      std::string_view time_picture) {
  // The size is in bytes: "MMdd" is used, but a two-byte picture such as "hh" yields nothing.
  std::string date = date_picture.size() > 2 ? apply_picture(date_picture, time, "yMd") : "";
  std::string clock = time_picture.size() > 2 ? apply_picture(time_picture, time, "hHms") : "";
  return date + clock;
}

std::string format_date_time(std::optional<platform::LocalTime> time, int style, int part) {
  struct Pictures {
    const char *date, *time, *month_day, *hour_minute, *minute_second;
  };
  static const Pictures styles[] = {
      {"yyyy年MM月dd日 ", "hh时mm分ss秒", "MM月dd日", "hh时mm分", "mm分ss秒"},
      {"yyyy-MM-dd ", "hh:mm:ss", "MM-dd", "hh:mm", "mm:ss"},
      {"yyyy/MM/dd ", "hh/mm/ss", "MM/dd", "hh/mm", "mm/ss"},
      {"yyyyMMdd", "hhmmss", "MMdd", "hhmm", "mmss"},
  };
  // Any style outside 0..3 falls back to the Chinese style.
  const Pictures& p = styles[(style >= 0 && style <= 3) ? style : 0];
  // The pictures are UTF-8 in the source; converting them to GBK lets apply_picture's lead-byte
  // test see whole characters.
  auto gbk = [](const char* utf8) { return platform::utf8_to_gbk(utf8); };
  std::string date, clock;
  switch (part) {
    // Trimmed because the date picture ends with the space that separates it from the time.
    case 1: date = platform::trim_text(gbk(p.date)); break;
    case 2: date = gbk(p.month_day); break;
    case 3: clock = gbk(p.time); break;
    case 4: clock = gbk(p.hour_minute); break;
    case 5: clock = gbk(p.minute_second); break;
    default:
      date = gbk(p.date);
      clock = gbk(p.time);
  }
  // On a 24-hour locale "hh:mm:ss" becomes "HH:mm:ss", so 13:05 shows as 13 rather than 1.
  if (locale_uses_24h() == 1) clock = platform::replace_text(clock, "hh", "HH");
  return format_date_time_pictures(time ? *time : platform::now(), date, clock);
}

int locale_uses_24h() {
  QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
  // Any 'H' in the short time format counts as a 24-hour clock.
  return format.contains('H') ? 1 : 0;
}
