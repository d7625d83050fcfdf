// Which cookies of a jar go to an address.
#include "platform/cookie_jar.h"

#include <gtest/gtest.h>

using platform::cookie_goes_to;
using platform::JarCookie;
using platform::parse_jar_line;
using platform::removed_host_cookie;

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
  c = parse_jar_line("127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\t");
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
           // ... or to the machine itself, as the jar sends them.
           Case{"localhost\tFALSE\t/\tTRUE\t0\tn\tv", "http", "localhost", "/", true},
           Case{"127.0.0.1\tFALSE\t/\tTRUE\t0\tn\tv", "http", "127.0.0.1", "/", true},
           Case{"x.localhost\tFALSE\t/\tTRUE\t0\tn\tv", "http", "x.localhost", "/", false},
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

// Which Set-Cookie values remove a cookie of a host for every path, answering from an address.
TEST(CookieJar, RemovesTheHostsCookie) {
  struct Case {
    const char* set_cookie;
    const char *scheme, *from, *path;
    const char* removed;  // from the host "a.test"
  };
  const long long now = 1000000000;  // 2001
  for (const Case& c : {
           Case{"n=; Max-Age=0", "http", "a.test", "/x", "n"},
           Case{" n = v ;max-age=-5", "http", "a.test", "/", "n"},
           Case{"n=v; Expires=Thu, 01 Jan 1970 00:00:00 GMT", "http", "a.test", "/", "n"},
           // Max-Age outranks Expires; a date to come or none keeps the cookie.
           Case{"n=v; Expires=Thu, 01 Jan 1970 00:00:00 GMT; Max-Age=60", "http", "a.test", "/",
                ""},
           Case{"n=v; Expires=Fri, 01 Jan 2100 00:00:00 GMT", "http", "a.test", "/", ""},
           Case{"n=v; Max-Age=soon", "http", "a.test", "/", ""},
           Case{"n=v", "http", "a.test", "/", ""},
           Case{"n; Max-Age=0", "http", "a.test", "/", ""},
           // Another host's, or a Domain the answering host does not lie in, or another one.
           Case{"n=; Max-Age=0", "http", "b.a.test", "/", ""},
           Case{"n=; Max-Age=0; Domain=a.test", "http", "b.a.test", "/", "n"},
           Case{"n=; Max-Age=0; Domain=.A.test", "http", "a.test", "/", "n"},
           Case{"n=; Max-Age=0; Domain=a.test", "http", "other.test", "/", ""},
           Case{"n=; Max-Age=0; Domain=test", "http", "a.test", "/", ""},
           // Another path: given, or the folder of the answer's own.
           Case{"n=; Max-Age=0; Path=/p", "http", "a.test", "/", ""},
           Case{"n=; Max-Age=0; Path=/", "http", "a.test", "/p/q", "n"},
           Case{"n=; Max-Age=0", "http", "a.test", "/p/q", ""},
           Case{"n=; Max-Age=0", "http", "a.test", "/p", "n"},
           // Secure: taken over https only.
           Case{"n=; Max-Age=0; Secure", "http", "a.test", "/", ""},
           Case{"n=; Max-Age=0; Secure", "https", "a.test", "/", "n"},
       }) {
    EXPECT_EQ(removed_host_cookie(c.set_cookie, c.scheme, c.from, c.path, "a.test", now), c.removed)
        << c.set_cookie << " from " << c.scheme << "://" << c.from << c.path;
  }
}

}  // namespace
