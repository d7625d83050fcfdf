#include "platform/text.h"

#include <gtest/gtest.h>

#include <QString>
#include <bit>
#include <cmath>

using namespace platform;

TEST(Text, Utf8ToGbk) {
  struct Case {
    std::string utf8, gbk;
  } cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"中文", "\xD6\xD0\xCE\xC4"},
      {"€", "\x80"},                  // code page 936 has the euro sign
      {"a\xF0\x9F\x98\x80z", "a?z"},  // an emoji is outside GBK: one "?"
      {"a\xFF\xFEz", "a??z"},         // invalid bytes
      {"a\xE4\xB8", "a?"},            // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_to_gbk(c.utf8), c.gbk) << c.utf8;
}

TEST(Text, GbkRoundTripsThroughQString) {
  std::string gbk = "停止监控 abc"_gbk;
  EXPECT_EQ(gbk.size(), 12u);
  EXPECT_EQ(from_qstring(to_qstring(gbk)), gbk);
  EXPECT_EQ(gbk_to_utf8(gbk), "停止监控 abc");
}

TEST(Text, WideTextKeepsWhatGbkLacks) {
  const std::string utf8 = "a\xF0\x9F\x98\x80中z";
  set_wide_text(true);
  const std::string wide = utf8_to_gbk(utf8);
  const std::string back = gbk_to_utf8(wide);
  const QString shown = to_qstring(wide);
  const long z = find_text(wide, "z");
  set_wide_text(false);
  EXPECT_EQ(back, utf8);
  EXPECT_EQ(shown, QString::fromUtf8(utf8.c_str()));
  EXPECT_EQ(wide.substr(5), "\xD6\xD0z");  // a GBK character keeps its GBK bytes
  EXPECT_EQ(z, 8);
  EXPECT_EQ(utf8_to_gbk(utf8), "a?\xD6\xD0z");
}

// What a typed text would lose to "?": the first character the program's text cannot hold.
TEST(Text, FirstUnheldCharacter) {
  struct Case {
    bool wide;
    QString typed;
    std::optional<char32_t> unheld;
  } cases[] = {
      {false, QString::fromUtf8("abc中文?€"), std::nullopt},
      {false, QString::fromUtf8("好😀再😀"), 0x1F600},
      {false, QString::fromUtf8("\uFFFD"), 0xFFFD},
      {true, QString::fromUtf8("好😀\uFFFD"), std::nullopt},
      {true, QString::fromUtf8("a\uE78Db\uE816"), 0xE78D},  // GB18030 lacks a few private ones
      {true, QString(QChar(0xD800)) + "x", 0xD800},         // a surrogate without its pair
  };
  for (const Case& c : cases) {
    set_wide_text(c.wide);
    EXPECT_EQ(first_unheld_character(c.typed), c.unheld) << c.typed.toStdString();
  }
  set_wide_text(false);
}

// A character the user would see nothing of is named as well as numbered.
TEST(Text, ABoxNamesACharacterByItsCodePointAndWhatItIs) {
  struct Case {
    char32_t c;
    const char* named;  // UTF-8
  } cases[] = {
      {0x1F600, "U+1F600"},
      {0xE78D, "U+E78D"},
      {0x0001, "U+0001（控制字符）"},
      {0x0085, "U+0085（控制字符）"},
      {0x00A0, "U+00A0（不换行空格）"},
      {0x2003, "U+2003（空格）"},
      {0x200B, "U+200B（零宽空格）"},
      {0x2028, "U+2028（行分隔符）"},
      {0x2029, "U+2029（段分隔符）"},
      {0xFEFF, "U+FEFF（零宽不换行空格）"},
  };
  for (const Case& c : cases) EXPECT_EQ(character_name(c.c), utf8_to_gbk(c.named)) << c.named;
}

// A byte that is no character shows as U+FFFD; a conversion that had to mark something says so.
TEST(Text, WhatCannotBeReadIsMarked) {
  for (bool wide : {false, true}) {
    set_wide_text(wide);
    EXPECT_EQ(to_qstring("\xD6\xD0\xCE\xC4\x81"), QString::fromUtf8("中文\uFFFD")) << wide;
    EXPECT_EQ(to_qstring("a\xFF"), QString::fromUtf8("a\uFFFD")) << wide;
  }
  struct Case {
    bool wide;
    std::string utf8, read;
    bool whole;
  } cases[] = {
      {true, "a中\xF0\x9F\x98\x80", "a\xD6\xD0\x94\x39\xFC\x36", true},
      {true, "a\xEE\x9E\x8D\xFF", "a\x84\x31\xA4\x37\x84\x31\xA4\x37", false},
      {false, "a\xF0\x9F\x98\x80", "a?", false},
  };
  for (const Case& c : cases) {
    set_wide_text(c.wide);
    bool whole = !c.whole;
    EXPECT_EQ(utf8_to_gbk(c.utf8, whole), c.read) << c.utf8;
    EXPECT_EQ(whole, c.whole) << c.utf8;
  }
  set_wide_text(false);
}

// Each reading of a file's text shows what it reads, with a mark where the screen would show
// nothing, whatever the program's text.
TEST(Text, AReadingShowsAMarkForWhatTheScreenCannotShow) {
  struct Case {
    std::string bytes;
    TextEncoding encoding;
    const char* shown;  // UTF-8
  } cases[] = {
      {"\xD6\xD0\xCE\xC4", TextEncoding::kGbk, "中文"},
      {"\xD6\xD0\xCE\xC4", TextEncoding::kUtf8, "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xE4\xB8\xAD\xE6\x96\x87", TextEncoding::kUtf8, "中文"},
      // AD E6 lies in an area GBK leaves to users.
      {"\xE4\xB8\xAD\xE6\x96\x87", TextEncoding::kGbk, "涓\uFFFD枃"},
      {"\xF0\x9F\x98\x80 \xC3\xA7", TextEncoding::kUtf8, "😀 ç"},
      // Controls (a line break, C1), format characters (a right-to-left override, a zero-width
      // space), U+2028, private use, a byte that is no character.
      {"a\r\nb\xC2\x85\xE2\x80\xAE\xE2\x80\x8B\xE2\x80\xA8\xEE\x80\x80\xFF", TextEncoding::kUtf8,
       "a\uFFFD\uFFFDb\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a\tb\x7F\x81", TextEncoding::kGbk, "a\uFFFDb\uFFFD\uFFFD"},
  };
  for (bool wide : {false, true}) {
    set_wide_text(wide);
    for (const Case& c : cases)
      EXPECT_EQ(shown_reading(c.bytes, c.encoding), QString::fromUtf8(c.shown))
          << QByteArray::fromStdString(c.bytes).toHex().toStdString() << " wide " << wide;
  }
  set_wide_text(false);
  EXPECT_EQ(gb18030_text(QString::fromUtf8("中😀ç")), "\xD6\xD0\x94\x39\xFC\x36\x81\x30\x8A\x34");
}

TEST(Text, Utf8IsValidOnlyWhenWellFormed) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"abc", true},
      {"中文\xF0\x9F\x98\x80", true},
      {"\xD6\xD0\xCE\xC4", false},  // GBK 中文
      {"\xC0\xAF", false},          // overlong "/"
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xE4\xB8", false},          // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
}

TEST(Text, FindStepsOverDoubleByteCharacters) {
  // 0x815B is one GBK character whose trail byte is "[".
  std::string text = "\x81[x[";
  EXPECT_EQ(find_text(text, "["), 4);
  EXPECT_EQ(find_text("abcabc", "c"), 3);
  EXPECT_EQ(find_text("abcabc", "c", 4), 6);
  EXPECT_EQ(find_text("abc", "d"), -1);
  EXPECT_EQ(find_text("abc", ""), 1);
  EXPECT_EQ(find_text("abc", "", 3), 1);
  EXPECT_EQ(find_text("ABC", "bc", 1, true), 2);
  EXPECT_EQ(find_text("ABC", "bc"), -1);
  // Case-insensitive means ASCII only: a GBK character never equals another by case.
  EXPECT_EQ(find_text("中文"_gbk, "文"_gbk), 3);
}

TEST(Text, ReplaceAndTrim) {
  EXPECT_EQ(replace_text("a'b'c", "'", " "), "a b c");
  EXPECT_EQ(replace_text("\x81[[", "[", "("), "\x81[(");
  EXPECT_EQ(replace_text("aXbx", "x", "-", true), "a-b-");
  EXPECT_EQ(trim_text("  a b \t\r\n"), "a b");
  EXPECT_EQ(trim_text("　中　"_gbk), "中"_gbk);  // full-width spaces
  EXPECT_EQ(trim_text("   "), "");
  // A trail byte 0xA1 followed by 0xA1 is not a full-width space at the end.
  EXPECT_EQ(trim_text("\xB0\xA1\xA1"), "\xB0\xA1\xA1");
}

TEST(Text, LeadingIntegers) {
  struct Case {
    std::string text;
    long long value;
  } cases[] = {
      {"", 0},
      {"12", 12},
      {" 12ab", 12},
      {"-7", -7},
      {"+3", 3},
      {"ab12", 0},
      {"１２"_gbk, 12},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483648LL},
  };
  for (const Case& c : cases) EXPECT_EQ(to_int(c.text), c.value) << c.text;
  EXPECT_EQ(to_int64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(to_int64("99999999999"), 99999999999LL);
}

TEST(Text, LineBreaks) {
  EXPECT_EQ(lf_to_crlf("a\nb\r\nc"), "a\r\nb\r\nc");
  EXPECT_EQ(crlf_to_lf("a\r\nb"), "a\nb");
  EXPECT_EQ(split_text("a,b,,c", ","), (std::vector<std::string>{"a", "b", "", "c"}));
}

TEST(Text, RealTextIsTheEnginesFormWithEveryDigitThatCounts) {
  struct Case {
    double value;
    std::string text;
  } cases[] = {
      {1.0 / 3, "0.3333333333333333"},  // the engine keeps 15 digits: 0.333333333333333
      {0.1, "0.1"},
      {3.0, "3.0"},
      {-0.0, "-0.0"},
      {1e308, "1.0e+308"},
      {1e15, "1.0e+15"},
      {123456789012345.0, "123456789012345.0"},
      {0.0001, "0.0001"},
      {0.00001, "1.0e-05"},
      {2.5e-300, "2.5e-300"},
      {9007199254740993.0, "9.007199254740992e+15"},
      {-1.0 / 0.0, "-Inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(real_text(c.value), c.text);
    if (!std::isfinite(c.value)) continue;
    // The text reads back as the same double, never as an integer.
    std::variant<std::int64_t, double> back = to_number(c.text);
    ASSERT_TRUE(std::holds_alternative<double>(back));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(std::get<double>(back)),
              std::bit_cast<std::uint64_t>(c.value));
  }
}

// A number beyond a double reads as the engine reads it: infinite when too large, zero when
// too small, keeping its sign.
TEST(Text, ToNumberBeyondADoubleIsInfiniteOrZero) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"1e999", HUGE_VAL}, {"-1e999", -HUGE_VAL}, {"0.0001e400", HUGE_VAL},
      {"1e-999", 0.0},     {"-1e-999", -0.0},     {"12345e-400", 0.0},
  };
  for (const Case& c : cases) {
    std::variant<std::int64_t, double> number = to_number(c.text);
    ASSERT_TRUE(std::holds_alternative<double>(number)) << c.text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(std::get<double>(number)),
              std::bit_cast<std::uint64_t>(c.value))
        << c.text;
  }
}

TEST(Text, TextStartSplitsNoCharacter) {
  struct Case {
    std::string text;
    size_t max_bytes;
    std::string start;
  } cases[] = {
      {"abc", 5, "abc"},
      {"abc", 2, "ab"},
      {"中文"_gbk, 3, "中"_gbk},  // the lead byte of 文 stays out
      {"中文"_gbk, 4, "中文"_gbk},
      {"a中"_gbk, 2, "a"},
      {"\x81[x", 1, ""},  // 0x815B is one character whose trail byte is "["
      {"", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(text_start(c.text, c.max_bytes), c.start) << c.text;
}
