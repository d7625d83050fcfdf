/*
 * Table tests for the marker and placeholder helpers. text_between is case sensitive, starts at
 * the beginning when the start marker is empty, and returns empty when the end marker is empty or
 * absent. extract_all_between ignores case, trims spaces (full-width ones too), drops empty pieces
 * and returns nothing for an empty start marker. The placeholder functions map [var], [var0],
 * [int] and [int0] to lazy or digit patterns, capturing or not, and back.
 */
#include "engine/text_helpers.h"

#include <gtest/gtest.h>

#include "platform/text.h"

using Items = std::vector<std::string>;

TEST(TextBetween, Markers) {
  struct Case {
    std::string text, start, end, result;
  } cases[] = {
      {"abc", "", "c", "ab"},
      {"abc", "a", "", ""},
      {"abc", "x", "c", ""},
      {"abc", "a", "x", ""},
      {"cab", "a", "c", ""},  // the end marker only before the start marker
      {"", "a", "b", ""},
      {"<a href=\"u1\">", "href=#引号"_gbk, "\"", "u1"},
      {"x[1]y[2]", "[", "]", "1"},
      {"前文开始内容结束"_gbk, "开始"_gbk, "结束"_gbk, "内容"_gbk},
      {"aXbxyc", "x", "c", "y"},  // letter case matters
  };
  for (const Case& c : cases)
    EXPECT_EQ(text_between(c.text, c.start, c.end), c.result) << c.text << " " << c.start;
}

TEST(ExtractAllBetween, Items) {
  struct Case {
    std::string text, start, end;
    Items items;
  } cases[] = {
      {"<a><><b>", "<", ">", {"a", "b"}},
      {"< a >", "<", ">", {"a"}},
      {"<a", "<", ">", {}},
      {"[1]x[2]", "[", "]", {"1", "2"}},
      {"#1#2#", "#", "#", {"1", "2"}},
      {"<　新闻　><博客>"_gbk, "<", ">", {"新闻"_gbk, "博客"_gbk}},
      {"<a>", "", ">", {}},  // an empty start marker finds nothing rather than looping
      {"xaAbY", "A", "y", {"Ab"}},  // markers match ignoring case
  };
  for (const Case& c : cases) EXPECT_EQ(extract_all_between(c.text, c.start, c.end), c.items) << c.text;
  // Both markers are x, matched ignoring case against the two X, and the piece between them keeps
  // its own case.
  EXPECT_EQ(extract_all_between("XaYbX", "x", "x"), (Items{"aYb"}));
}

TEST(Placeholders, BothWays) {
  EXPECT_EQ(placeholders_to_regex("<a href=\"[var]\">[var0]</a>[int]-[int0]"),
            "<a href=\"(.*?)\">.*?</a>(\\d*)-\\d*");
  EXPECT_EQ(placeholders_to_regex("[VAR]"), "[VAR]");
  EXPECT_EQ(regex_to_placeholders("(.*?).*?(\\d*)\\d*"), "[var][var0][int][int0]");
  // A round trip through both functions gives back the original placeholder text.
  EXPECT_EQ(regex_to_placeholders(placeholders_to_regex("t=[var]&n=[int0]")), "t=[var]&n=[int0]");
}
