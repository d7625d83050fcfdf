// Which cookies of a jar go to an address.
#include "platform/cookie_jar.h"

#include <gtest/gtest.h>

using platform::cookie_goes_to;
using platform::host_jar_line;
using platform::JarCookie;
using platform::parse_jar_line;

namespace {

TEST(CookieJar, LinesAsTheJarListsThem) {
  std::optional<JarCookie> c = parse_jar_line("#HttpOnly_.Site.test\tTRUE\t/a\tTRUE\t99\tn\tv w");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->domain, "site.test");
  EXPECT_TRUE(c->subdomains);
  EXPECT_EQ(c->path, "/a");
  EXPECT_TRUE(c->secure);
  EXPECT_EQ(c->expires, 99);
  EXPECT_EQ(c->name, "n");
  EXPECT_EQ(c->value, "v w");
  c = parse_jar_line(host_jar_line("127.0.0.1", "sid", ""));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->domain, "127.0.0.1");
  EXPECT_FALSE(c->subdomains);
  EXPECT_EQ(c->path, "/");
  EXPECT_FALSE(c->secure);
  EXPECT_EQ(c->expires, 0);
  EXPECT_EQ(c->value, "");
  for (const char* odd : {"# Netscape HTTP Cookie File", "", "a.test\tFALSE\t/\tFALSE\tsoon\tn\tv",
                          "a.test\tFALSE\t/"})
    EXPECT_FALSE(parse_jar_line(odd)) << odd;
}

TEST(CookieJar, GoesToItsHostPathAndScheme) {
  struct Case {
    const char* line;
    const char *scheme, *host, *path;
    bool goes;
  };
  const long long now = 1000;
  for (const Case& c : {
           // Without a Domain attribute: the host that set it, and no other.
           Case{"a.test\tFALSE\t/\tFALSE\t0\tn\tv", "http", "a.test", "/x", true},
           Case{"a.test\tFALSE\t/\tFALSE\t0\tn\tv", "http", "b.a.test", "/x", false},
           Case{"::1\tFALSE\t/\tFALSE\t0\tn\tv", "http", "::1", "/", true},
           // Widened to a domain: the domain and the hosts below it.
           Case{".a.test\tTRUE\t/\tFALSE\t0\tn\tv", "http", "b.a.test", "/", true},
           Case{".a.test\tTRUE\t/\tFALSE\t0\tn\tv", "http", "a.test", "/", true},
           Case{".a.test\tTRUE\t/\tFALSE\t0\tn\tv", "http", "ba.test", "/", false},
           Case{".a.test\tTRUE\t/\tFALSE\t0\tn\tv", "http", "test", "/", false},
           // A path and what lies below it, not a longer name.
           Case{"a.test\tFALSE\t/p\tFALSE\t0\tn\tv", "http", "a.test", "/p", true},
           Case{"a.test\tFALSE\t/p\tFALSE\t0\tn\tv", "http", "a.test", "/p/x", true},
           Case{"a.test\tFALSE\t/p\tFALSE\t0\tn\tv", "http", "a.test", "/px", false},
           Case{"a.test\tFALSE\t/p\tFALSE\t0\tn\tv", "http", "a.test", "/", false},
           Case{"a.test\tFALSE\t/p/\tFALSE\t0\tn\tv", "http", "a.test", "/p", false},
           Case{"a.test\tFALSE\t/\tFALSE\t0\tn\tv", "http", "a.test", "", true},
           // Secure: https only.
           Case{"a.test\tFALSE\t/\tTRUE\t0\tn\tv", "https", "a.test", "/", true},
           Case{"a.test\tFALSE\t/\tTRUE\t0\tn\tv", "http", "a.test", "/", false},
           // Expired: never.
           Case{"a.test\tFALSE\t/\tFALSE\t999\tn\tv", "http", "a.test", "/", false},
           Case{"a.test\tFALSE\t/\tFALSE\t1001\tn\tv", "http", "a.test", "/", true},
       }) {
    std::optional<JarCookie> cookie = parse_jar_line(c.line);
    ASSERT_TRUE(cookie) << c.line;
    EXPECT_EQ(cookie_goes_to(*cookie, c.scheme, c.host, c.path, now), c.goes)
        << c.line << " -> " << c.scheme << "://" << c.host << c.path;
  }
}

}  // namespace
