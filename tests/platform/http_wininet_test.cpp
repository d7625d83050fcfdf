// The rule test's page request and the address parts, against servers started here on
// 127.0.0.1.
#include <gtest/gtest.h>

#include "platform/http_wininet.h"
#include "tests/support/http_server.h"

using platform::url_host;
using platform::url_path;
using platform::url_port;
using platform::wininet_request;
using platform::WinInetParams;
using test_support::HttpServer;
using test_support::ReceivedRequest;
using test_support::Reply;

namespace {

// One address and the parts the helpers must give for it: the host in lower case, the host with
// its port, the port number, and the path with its query.
struct UrlCase {
  const char* url;
  const char* host;
  const char* host_with_port;
  int port;
  const char* path;
};

TEST(UrlParts, HostPortAndPath) {
  const UrlCase cases[] = {
      {"http://Site.TEST/News/List.htm?p=2", "site.test", "site.test", 80, "/News/List.htm?p=2"},
      {"https://a.test:8443/x", "a.test", "a.test:8443", 8443, "/x"},
      {"https://a.test", "a.test", "a.test", 443, "/"},
      {"a.test/b", "a.test", "a.test", 80, "/b"},
      {"http://a.test:abc/", "a.test", "a.test:abc", 0, "/"},
      {"HTTPS://A.test/Q?u=http://b/", "a.test", "a.test", 443, "/Q?u=http://b/"},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(url_host(c.url), c.host);
    EXPECT_EQ(url_host(c.url, true), c.host_with_port);
    EXPECT_EQ(url_port(c.url), c.port);
    EXPECT_EQ(url_path(c.url), c.path);
  }
}

// A 200 reply with no header lines.
Reply ok(const std::string& body) {
  return Reply{200, {}, body};
}

TEST(WinInetRequest, AgentTakenFromTheHeaderLineOnly) {
  HttpServer server([](const ReceivedRequest&) { return ok("x"); });
  struct Case {
    const char* headers;
    const char* agent;
  } cases[] = {
      {"User-Agent: X", "X"},
      {"user-agent: X\r\nAccept: text/html", "X"},
      {"", "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"},
  };
  // Whatever the case of the header name, the request must carry exactly one agent line; with none
  // given a default agent is sent.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    WinInetParams p;
    p.extra_headers = c.headers;
    EXPECT_EQ(wininet_request(server.url("/a"), p), "x");
    const ReceivedRequest r = server.requests().back();
    EXPECT_EQ(r.header("User-Agent"), c.agent);
    int agents = 0;
    for (const std::string& line : r.header_lines)
      if (line.substr(0, 11) == "User-Agent:" || line.substr(0, 11) == "user-agent:") ++agents;
    EXPECT_EQ(agents, 1);
  }
  // The completed text comes back without a default agent line.
  WinInetParams p;
  wininet_request(server.url("/a?k=1"), p);
  // After the call extra_headers holds the completed header text, with the requested address as
  // Referer.
  EXPECT_EQ(p.extra_headers, "Accept: */*\r\nReferer: " + server.url("/a?k=1") +
                                 "\r\nAccept-Language: zh-cn\r\nContent-Type: "
                                 "application/x-www-form-urlencoded");
  EXPECT_EQ(server.requests().back().target, "/a?k=1");
}

TEST(WinInetRequest, CookieLineAndMerge) {
  HttpServer server([](const ReceivedRequest&) {
    return Reply{200, {"set-cookie: s=9; path=/", "Set-Cookie: a=2"}, "body"};
  });
  struct Case {
    // With no cookie given, nothing is sent and p.cookie ends empty or unset, while
    // returned_cookies still lists what the server set.
    std::optional<std::string> cookie;
    const char* sent;  // the Cookie header received
    const char* merged;
    const char* returned;
  } cases[] = {
      {std::string("a=1; b=1"), "a=1; b=1", "s=9; a=2; b=1", "s=9; a=2; b=1"},
      {std::string("Cookie: b=1"), "b=1", "s=9; a=2; Cookie:b=1", "s=9; a=2; Cookie:b=1"},
      {std::string(""), "", "s=9; a=2", "s=9; a=2"},
      {std::nullopt, "", "", "s=9; a=2"},
  };
  // In the first case the server sets s=9 and then a=2, so the merge gives s=9, then a=2 in place
  // of a=1, then the untouched b=1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    WinInetParams p;
    p.cookie = c.cookie;
    EXPECT_EQ(wininet_request(server.url(), p), "body");
    EXPECT_EQ(server.requests().back().header("Cookie"), c.sent);
    EXPECT_EQ(p.cookie.value_or(""), c.merged);
    EXPECT_EQ(p.returned_cookies, c.returned);
    EXPECT_NE(p.response_headers.find("Set-Cookie: s=9"), std::string::npos);
  }
}

// The rule test's request: a sign-on host on the way keeps its cookie, and the merged copy takes
// only what the site itself set.
TEST(WinInetRequest, SignOnHostOnTheWayKeepsItsCookie) {
  HttpServer site([](const ReceivedRequest&) { return ok(""); });
  HttpServer sso([&site](const ReceivedRequest& r) {
    // The sign-on server sets SSO=Q and redirects to itself, then sends the request to the site's
    // list; reached as localhost, it counts as a different host from 127.0.0.1.
    if (r.target == "/sso") return Reply{302, {"Location: /back", "Set-Cookie: SSO=Q"}, ""};
    return Reply{302, {"Location: " + site.url("/list")}, ""};
  });
  site.set_handler([&sso](const ReceivedRequest& r) {
    if (r.target == "/r") return Reply{302, {"Location: " + sso.url_as("localhost", "/sso")}, ""};
    return Reply{200, {"Set-Cookie: seen=1"}, "list"};
  });
  WinInetParams p;
  p.cookie = "mine=1";
  EXPECT_EQ(wininet_request(site.url("/r"), p), "list");
  // The site receives only the caller's cookie and the sign-on host only its own; the merge puts
  // the site's seen=1 in front and leaves SSO=Q out.
  EXPECT_EQ(site.requests().back().cookies(), "mine=1");
  EXPECT_EQ(sso.requests().back().cookies(), "SSO=Q");
  EXPECT_EQ(p.cookie.value_or(""), "seen=1; mine=1");
  EXPECT_EQ(p.returned_cookies, "seen=1; mine=1");
}

// The rule test's Referer: the address's own host gets the address, another host only its
// origin, without the path and query.
TEST(WinInetRequest, RedirectToAnotherHostGetsOnlyTheOriginAsReferer) {
  HttpServer other([](const ReceivedRequest&) { return ok("list"); });
  HttpServer first([&other](const ReceivedRequest&) {
    return Reply{302, {"Location: " + other.url_as("localhost", "/list")}, ""};
  });
  WinInetParams p;
  EXPECT_EQ(wininet_request(first.url("/r?token=T0KEN"), p), "list");
  ASSERT_EQ(first.requests().size(), 1u);
  ASSERT_EQ(other.requests().size(), 1u);
  // The first hop's Referer is the full address with its query; the hop to localhost gets only the
  // origin, ending in a slash.
  EXPECT_EQ(first.requests()[0].header("Referer"), first.url("/r?token=T0KEN"));
  EXPECT_EQ(other.requests()[0].header("Referer"), first.url("/"));
}

TEST(WinInetRequest, PostFillsItsBytesAndRedirectsFollowOnlyWhenAllowed) {
  HttpServer server([](const ReceivedRequest& r) {
    if (r.target == "/old") return Reply{302, {"Location: /new"}, "moved"};
    return ok(r.method + ":" + r.body);
  });
  WinInetParams post;
  // Method 1 sends POST and copies post_text into post_bytes as sent; any other value, such as 7,
  // is a GET that sends no body and leaves post_bytes empty.
  post.method = 1;
  post.post_text = "k=v";
  EXPECT_EQ(wininet_request(server.url("/p"), post), "POST:k=v");
  EXPECT_EQ(post.post_bytes, "k=v");

  WinInetParams get;
  get.method = 7;  // taken as GET
  get.post_text = "ignored";
  EXPECT_EQ(wininet_request(server.url("/old"), get), "GET:");
  EXPECT_TRUE(get.post_bytes.empty());

  WinInetParams stay;
  stay.no_redirect = true;
  // With no_redirect the 302 is not followed, and its own body comes back.
  EXPECT_EQ(wininet_request(server.url("/old"), stay), "moved");
}

TEST(WinInetRequest, ProxyCarriesTheRequest) {
  HttpServer proxy([](const ReceivedRequest& r) { return ok("via " + r.target); });
  WinInetParams p;
  p.proxy = "127.0.0.1:" + std::to_string(proxy.port());
  // Through a proxy the request target is the absolute address, which the proxy server echoes;
  // site.test itself is never contacted.
  EXPECT_EQ(wininet_request("http://site.test/list", p), "via http://site.test/list");
}

TEST(WinInetRequest, FailuresGiveAnEmptyBodyAndStillNormaliseTheCookie) {
  WinInetParams refused;
  refused.cookie = "a = 1";
  EXPECT_EQ(wininet_request("http://127.0.0.1:" + std::to_string(test_support::closed_port()) + "/",
                            refused),
            "");
  // The spaces around = are removed from the cookie even though the connection was refused, and no
  // response headers are recorded.
  EXPECT_EQ(*refused.cookie, "a=1");
  EXPECT_EQ(refused.response_headers, "");

  // A server that never answers does not hold the caller beyond the limits set.
  HttpServer stalled([](const ReceivedRequest&) { return Reply::stalled(); });
  WinInetParams p;
  // transfer_timeout_ms bounds the wait on a server that accepts but never answers, and the call
  // returns an empty body.
  p.transfer_timeout_ms = 300;
  EXPECT_EQ(wininet_request(stalled.url(), p), "");
}

}  // namespace
