/*
 * Checks the date-time text helpers against fixed local times, then uses the monitor fixture for
 * two checks: that log lines keep their call order when a worker thread also writes, and that the
 * note is saved to and read back from the settings file. Each monitor test replaces the clock with
 * a fixed time and resets it before reading results, so later code sees the real time again.
 */
#include "monitor/status_log.h"

#include <gtest/gtest.h>

#include "monitor/web_frame.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "monitor/settings.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/ui/widgets.h"
#include "tests/monitor/monitor_fixture.h"

using platform::LocalTime;

namespace {
const LocalTime kMorning{2017, 11, 30, 9, 5, 7};
const LocalTime kAfternoon{2017, 11, 3, 15, 4, 9};
}  // namespace

TEST(DateTimeText, Pictures) {
  struct Case {
    LocalTime time;
    std::string date, clock, result;
  } cases[] = {
      {kMorning, "yyyy/M/d", " HH:mm:ss", "2017/11/30 09:05:07"},
      {kAfternoon, "yyyy/M/d", " HH:mm:ss", "2017/11/3 15:04:09"},
      {kAfternoon, "yyyy年MM月dd日 "_gbk, "hh时mm分ss秒"_gbk, "2017年11月03日 03时04分09秒"_gbk},
      {kAfternoon, "", "hh:mm:ss", "03:04:09"},
      {kAfternoon, "yy", "HH", ""},  // pictures of 2 bytes or less give nothing
  };
  // In these pictures HH gives a 24-hour hour and hh a 12-hour one, so 15:04 prints as 03 under
  // hh; single M and d drop the leading zero, as 11/3 shows, while MM and dd keep it.
  for (const Case& c : cases)
    EXPECT_EQ(format_date_time_pictures(c.time, c.date, c.clock), c.result) << c.date << c.clock;
}

TEST(DateTimeText, StylesAndParts) {
  // The clock style follows the machine's locale, so the expected text is chosen from the same
  // query the code makes.
  bool h24 = locale_uses_24h() == 1;
  EXPECT_EQ(format_date_time(kAfternoon, 1, 3), h24 ? "15:04:09" : "03:04:09");
  EXPECT_EQ(format_date_time(kAfternoon, 1, 1), "2017-11-03");
  // Style 3 with part 2 gives month and day alone, 1103 from the afternoon time.
  EXPECT_EQ(format_date_time(kAfternoon, 3, 2), "1103");
  EXPECT_EQ(format_date_time(kAfternoon, 9, 0),
            h24 ? "2017年11月03日 15时04分09秒"_gbk : "2017年11月03日 03时04分09秒"_gbk);
}

TEST_F(MonitorTest, AppendLogKeepsTheOrderOfCallsFromAnyThread) {
  make_database();
  start();
  platform::set_clock([] { return kMorning; });
  platform::ui::set_text(window_->状态框, "");
  append_log("one");
  // The worker's fifty lines must land between "one" and "last"; joining before "last" fixes that
  // order, so the expected text tests only that calls from the other thread are neither reordered
  // nor dropped.
  platform::ThreadHandle worker = platform::start_thread(
      [](int) {
        for (int i = 0; i < 50; ++i) append_log("w" + std::to_string(i));
      },
      0);
  ASSERT_TRUE(worker.join(5000));
  append_log("last");
  // Lets pending events run before the box is read, since lines from the worker may reach it only
  // through the event loop.
  platform::delay_with_events(0);
  platform::set_clock({});
  // Each line starts with CRLF and ends with " - " and the fixed time, its hour, minute and second
  // written without padding.
  std::string expected = "\r\none - 2017-11-30 9:5 7";
  for (int i = 0; i < 50; ++i) expected += "\r\nw" + std::to_string(i) + " - 2017-11-30 9:5 7";
  expected += "\r\nlast - 2017-11-30 9:5 7";
  EXPECT_EQ(platform::ui::text_of(window_->状态框), expected);
}

TEST_F(MonitorTest, NoteRoundTripsThroughTheSettingsFile) {
  make_database();
  start();
  platform::set_clock([] { return kAfternoon; });
  // Typing saves at once: each CRLF becomes <br>, and a <br> already typed is stored as it stands.
  platform::ui::set_text(window_->编辑框1, "一\r\n二 <br> 三\r\n"_gbk);
  EXPECT_EQ(platform::ini_read(settings_path(), "数据"_gbk, "内容"_gbk), "一<br>二 <br> 三<br>"_gbk);
  EXPECT_EQ(platform::ui::text_of(window_->状态框).substr(0, 27),
            "记事已于 2017/11/3 15:04:09"_gbk);
  // Twenty thousand bytes checks that reading the value back does not cut it short.
  std::string long_note(20000, 'n');
  platform::ui::set_text(window_->编辑框1, long_note);
  platform::set_clock({});
  start();  // the next start reads it back whole
  EXPECT_EQ(platform::ui::text_of(window_->编辑框1), long_note);
}
