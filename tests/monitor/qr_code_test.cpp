#include "monitor/qr_code.h"

#include <gtest/gtest.h>

#include "platform/text.h"

TEST(UrlEncode, Table) {
  struct Case {
    std::string text;
    bool keep, utf8;
    std::string encoded;
  } cases[] = {
      {"http://a.test/x?id=1&t=中 _~"_gbk, true, true,
       "http%3A%2F%2Fa.test%2Fx%3Fid%3D1%26t%3D%E4%B8%AD%20%5F%7E"},
      {"\t", true, true, "%09"},
      {"", true, true, ""},
      {"a.b", false, false, "%61%2E%62"},
      {"中"_gbk, false, false, "%D6%D0"},
      {"Az-9*", true, false, "Az-9%2A"},
  };
  for (const Case& c : cases) EXPECT_EQ(url_encode(c.text, c.keep, c.utf8), c.encoded);
}
