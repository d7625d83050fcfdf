/*
 * Tests the Regex search engine through whole-match lists and group lookups. whole_matches
 * compiles a pattern and collects the group 0 text of every search_all result, and a parameterized
 * table runs pattern, text and expected triples through it. The table covers these behaviours:
 * ASCII-only case folding, dot crossing line breaks, anchors at each resume point and after line
 * breaks, text ending at a NUL byte, and empty text or a bad pattern giving nothing. Separate
 * tests cover group numbering and out-of-range group indexes, offsets counted from the whole text,
 * the case-sensitive flag, and the complexity limit keeping earlier results.
 */
#include "engine/pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"

namespace {

// The bool from compile is dropped, so a pattern that fails to compile still reaches search_all;
// the BadPatternFindsNothing row expects an empty list from that.
std::vector<std::string> whole_matches(const std::string& pattern, const std::string& text) {
  Regex re;
  re.compile(pattern);
  std::vector<std::string> out;
  // Group 0 is the whole match, and text() takes the searched string back because a result carries
  // offsets into it.
  for (const SearchResult& m : re.search_all(text)) out.push_back(m.text(text, 0));
  return out;
}

struct Case {
  const char* name;
  std::string pattern;
  std::string text;
  std::vector<std::string> expected;
};

class PatternTable : public testing::TestWithParam<Case> {};

TEST_P(PatternTable, FindsExactlyTheseMatches) {
  EXPECT_EQ(whole_matches(GetParam().pattern, GetParam().text), GetParam().expected);
}

// The last argument names each instance after Case::name, so every name must be unique and usable
// as a test identifier.
INSTANTIATE_TEST_SUITE_P(
    Search, PatternTable,
    testing::Values(
        // An empty match is a result and ends the search.
        Case{"EmptyMatchEndsTheSearch", "(\\d*)", "12ab", {"12", ""}},
        // Every resumed search starts a text of its own for "^".
        Case{"CaretAtEachResumePoint", "^a", "aaa", {"a", "a", "a"}},
        Case{"CaretNotInsideText", "^b", "ab", {}},
        Case{"IgnoresAsciiCase",
             "<LI>(.*?)</li>",
             "<li>x</LI><Li>y</lI>",
             {"<li>x</LI>", "<Li>y</lI>"}},
        Case{"DotTakesLineBreaks", "a.b", "a\nb a\rb", {"a\nb", "a\rb"}},
        Case{"CaretAfterEveryLineBreak", "^x", "x\nx\rx\fx", {"x", "x", "x", "x"}},
        Case{"NoLineStartInsideCrLf", "^$", "a\r\nb", {}},
        Case{"DollarBeforeLineBreaks", "\\w$", "ab\ncd", {"b", "d"}},
        Case{"TextEndsAtNul", "b", std::string("a\0b", 3), {}},
        Case{"EmptyTextNoMatch", "x*", "", {}}, Case{"BadPatternFindsNothing", "([a-", "abc", {}},
        // Bytes beyond ASCII are not folded; a GBK character is two units.
        Case{"GbkBytesCompareExactly",
             "\xC4\xE3..",
             "\xC4\xE3\xBA\xC3\xE4\xE3",
             {"\xC4\xE3\xBA\xC3"}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(Pattern, GroupTextsAndCounts) {
  Regex re;
  ASSERT_TRUE(re.compile("(a)|(b)"));
  EXPECT_EQ(re.group_count(), 2);
  const std::string text = "b";
  auto found = re.search_all(text);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].text(text, 1), "");  // did not take part
  EXPECT_EQ(found[0].text(text, 2), "b");
  EXPECT_EQ(found[0].text(text, 3), "");  // no such group
  EXPECT_EQ(found[0].text(text, -1), "");
  EXPECT_EQ(found[0].groups[2].offset, 0u);

  Regex bad;
  EXPECT_FALSE(bad.compile("(unclosed"));
  EXPECT_EQ(bad.group_count(), 0);
  Regex none;
  ASSERT_TRUE(none.compile("abc"));
  EXPECT_EQ(none.group_count(), 0);
}

TEST(Pattern, OffsetsCountFromTheStartOfTheWholeText) {
  Regex re;
  ASSERT_TRUE(re.compile("<i>(\\d+)</i>"));
  const std::string text = "xx<i>12</i>yy<i>345</i>";
  auto found = re.search_all(text);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].groups[1].offset, 16u);
  EXPECT_EQ(found[1].text(text, 1), "345");
}

TEST(Pattern, CaseSensitiveWhenAsked) {
  Regex re;
  ASSERT_TRUE(re.compile("A", true));
  EXPECT_TRUE(re.search_all("a").empty());
}

TEST(Pattern, ComplexityLimitKeepsEarlierMatches) {
  Regex re;
  // The nested + over a run of x backtracks heavily when no y follows; the z at offset 0 is found
  // before the search gives up on the rest.
  ASSERT_TRUE(re.compile("(x+x+)+y|z"));
  // The first match is found; the search over the long run of x then gives up.
  const std::string text = "z" + std::string(64, 'x');
  auto found = re.search_all(text);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].text(text, 0), "z");
}

}  // namespace
