/*
 * Tests the cookie and header text helpers: turning Set-Cookie lines into a returned-cookie list,
 * merging that list into a stored cookie string, small item and colon helpers, header completion,
 * clock-driven time text and title escaping. merge_cookies takes both strings by reference and
 * rewrites them. The stored cookie becomes the merged result, and the returned list is left with
 * its separators' blanks dropped. The time test installs a fixed clock through set_clock and
 * clears it with an empty function at its end, so later code reads the real time.
 */
#include <gtest/gtest.h>

#include "engine/article_store.h"
#include "platform/clock.h"
#include "platform/http_cookies.h"
#include "platform/text.h"
#include "platform/time_text.h"

using namespace platform;

namespace {

TEST(Cookies, MergeReplacesDeletesAndKeepsOldOnesAfter) {
  // The lower-case "set-cookie" line comes back as "Set-Cookie", which is the form
  // returned_cookies_from finds.
  std::string headers = normalise_set_cookie(
      "Content-Type: text/html\r\nSet-Cookie: b=3; path=/\r\nset-cookie: c=deleted; path=/\r\n");
  EXPECT_NE(headers.find("Set-Cookie: c=deleted"), std::string::npos);
  std::string returned = returned_cookies_from(headers);
  EXPECT_EQ(returned, "b=3; c=deleted");
  std::string cookie = "a=1; b=2";
  // The returned items come first: b=3 stays and c=deleted, a deletion, is dropped. Of the old
  // items, a=1 stays and b=2 is hidden by b=3.
  EXPECT_EQ(merge_cookies(cookie, returned), "b=3; a=1");
  EXPECT_EQ(cookie, "b=3; a=1");
  EXPECT_EQ(returned, "b=3;c=deleted");
}

// An old item stays only while no item before it, returned or old, has its name; the returned
// ones all stay, whatever their names.
TEST(Cookies, MergeKeepsTheFirstItemOfEachName) {
  struct Case {
    const char *cookie, *returned, *merged;
  };
  // In the second case, c=4 comes first, then a=1 and b=2; a=3 is hidden by a=1. A bare item such
  // as "flag" still has the name flag and hides flag=1.
  for (const Case& c : {
           Case{"a=1; a=2", "", "a=1"},
           Case{"a=1; b=2; a=3", "c=4", "c=4; a=1; b=2"},
           Case{"a=1; b=2", "b=3; c=deleted", "b=3; a=1"},
           Case{"a=1", "b=2; b=3", "b=2; b=3; a=1"},
           Case{"a=1", "b=2; b=2", "b=2; a=1"},
           // The name is taken before deleted items go: a deleted item still hides later ones.
           Case{"x=deleted; x=5; y=1", "", "y=1"},
           Case{"x=1; x=2", "x=deleted", ""},
           Case{"flag; flag=1", "", "flag"},
       }) {
    // Copied, since merge_cookies rewrites both of its arguments.
    std::string cookie = c.cookie, returned = c.returned;
    EXPECT_EQ(merge_cookies(cookie, returned), c.merged) << c.cookie << " + " << c.returned;
  }
}

TEST(Cookies, MergeWithoutReturnedCookiesNormalises) {
  struct Case {
    std::string in, out;
  };
  // With nothing returned, separators become "; ", blanks inside an item are dropped, exact
  // repeats and a trailing separator go, and an empty cookie stays empty.
  for (const Case& c : {Case{"a=1;b=2", "a=1; b=2"}, Case{"k=a b", "k=ab"}, Case{"a=1; a=1", "a=1"},
                        Case{"", ""}, Case{"a=1;", "a=1"}, Case{"x=\xA1\xA1y", "x=y"}}) {
    std::string cookie = c.in, returned;
    merge_cookies(cookie, returned);
    EXPECT_EQ(cookie, c.out) << c.in;
  }
}

TEST(Cookies, MergeKeepsTheNewestWithinTheBound) {
  // Builds items like "o0=v; o1=v", numbered from `from` up to `to` - 1.
  auto items = [](const char* prefix, int from, int to) {
    std::string text;
    for (int i = from; i < to; ++i)
      text += (text.empty() ? "" : "; ") + std::string(prefix) + std::to_string(i) + "=v";
    return text;
  };
  struct Case {
    const char* name;
    std::string cookie, returned, merged;
  };
  // "big=" is 4 bytes, so the whole item is exactly kMaxCookieBytes long and stays. "huge" is
  // longer and is dropped.
  const std::string big = "big=" + std::string(kMaxCookieBytes - 4, 'x');
  // Both item cases keep 50 items. Of 60 returned, n10 to n59 stay. With 10 returned, 40 old items
  // are added after them.
  for (const Case& c : {
           // More returned than the bound: the last set are the newest.
           Case{"flood", items("o", 0, 5), items("n", 0, 60), items("n", 10, 60)},
           // The returned ones first, then the old ones in their order until the bound.
           Case{"mixed", items("o", 0, 45), items("n", 0, 10),
                items("n", 0, 10) + "; " + items("o", 0, 40)},
           // A cookie may hold 4096 bytes, not more.
           Case{"sizes", "a=1", big + "; huge=" + std::string(kMaxCookieBytes, 'y'), big + "; a=1"},
       }) {
    std::string cookie = c.cookie, returned = c.returned;
    EXPECT_EQ(merge_cookies(cookie, returned), c.merged) << c.name;
  }
}

TEST(Cookies, ExtractionTakesTheFirstPairOfEachLine) {
  EXPECT_EQ(returned_cookies_from("Set-Cookie: sid=9\r\n"), "sid=9");
  // From "a=1; b=2; path=/" only a=1 is taken.
  EXPECT_EQ(returned_cookies_from("Set-Cookie: a=1; b=2; path=/\r\nSet-Cookie: c=3\r\n"),
            "a=1; c=3");
  EXPECT_EQ(returned_cookies_from("Server: x\r\n"), "");
}

TEST(Cookies, ItemHelpers) {
  // Blanks around the name are trimmed; an item with no "=" is all name.
  EXPECT_EQ(cookie_name(" sid = 9"), "sid");
  EXPECT_EQ(cookie_name("flag"), "flag");
  EXPECT_TRUE(cookie_name_in_list({"a=1", "sid=2"}, "sid"));
  // Names are matched with letter case mattering.
  EXPECT_FALSE(cookie_name_in_list({"a=1"}, "A"));
  // Gives the last matching index, 2 here, and -1 when nothing matches.
  EXPECT_EQ(find_text_in_array({"x", "y", "y"}, "y"), 2);
  EXPECT_EQ(find_text_in_array({"x"}, "z"), -1);
  // Only exact repeats go; a=3 stays although its name is taken.
  EXPECT_EQ(remove_duplicate_items("a=1; b=2; a=1; a=3", "; "), "a=1; b=2; a=3");
  // Both sides are split at the first colon and trimmed; with no colon, both are empty.
  EXPECT_EQ(text_before_colon(" Host : a:b "), "Host");
  EXPECT_EQ(text_after_colon(" Host : a:b "), "a:b");
  EXPECT_EQ(text_before_colon("no colon"), "");
  EXPECT_EQ(text_after_colon("no colon"), "");
}

TEST(Headers, CompletionAddsTheMissingDefaultsInOrder) {
  // The defaults follow in this order, with the given URL as Referer, joined by CRLF with none
  // after the last.
  EXPECT_EQ(complete_headers("", "http://h/p"),
            "Accept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn\r\n"
            "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n"
            "Content-Type: application/x-www-form-urlencoded");
  // A User-Agent already present, even with an empty value, stays first and is not added again.
  EXPECT_EQ(complete_headers("User-Agent: ", "u"),
            "User-Agent: \r\nAccept: */*\r\nReferer: u\r\nAccept-Language: zh-cn\r\n"
            "Content-Type: application/x-www-form-urlencoded");
  // Presence is tested with letter case mattering.
  EXPECT_NE(complete_headers("user-agent: x", "u").find("User-Agent: Mozilla"), std::string::npos);
  // Without the user-agent step (the rule-test client).
  EXPECT_EQ(complete_headers("Accept: a", "u", false).find("User-Agent"), std::string::npos);
}

TEST(TimeText, ShortAndLongForms) {
  LocalTime t{2017, 11, 30, 9, 5, 7};
  set_clock([&] { return t; });
  // The long form pads neither hour nor minute and puts the second after a blank; the short form
  // pads the minute to two digits.
  EXPECT_EQ(format_now(true), "2017-11-30 9:5 7");
  EXPECT_EQ(format_now(), "11/30 9:05");
  t.hour = 10;
  t.minute = 0;
  EXPECT_EQ(format_now(false), "11/30 10:00");
  set_clock({});
  EXPECT_GE(now().year, 2024);
}

TEST(SanitizeTitle, ApostropheBlankAndLessThanEscaped) {
  // The apostrophe becomes a blank and "<" becomes "&lt;"; "&" and ">" are left as they are.
  EXPECT_EQ(sanitize_title("It's <b> & >"), "It s &lt;b> & >");
  EXPECT_EQ(sanitize_title("\xC4\xE3'"), "\xC4\xE3 ");
}

}  // namespace
