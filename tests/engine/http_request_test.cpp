// Page requests against servers started here on 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QProcess>

#include <chrono>
#include <thread>

#include "engine/page_steps.h"
#include "engine/rule_table.h"
#include "platform/http.h"
#include "platform/http_cookies.h"
#include "platform/http_winhttp.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"

using platform::winhttp_request;
using platform::WinHttpParams;
using test_support::HttpServer;
using test_support::ReceivedRequest;
using test_support::Reply;

namespace {

// A 200 answer with no header lines of its own.
Reply ok(const std::string& body) {
  return Reply{200, {}, body};
}

// With no header text given, the request carries the default headers; the Referer is the requested
// address itself.
TEST(HttpRequest, SendsDefaultHeadersAndTheCookie) {
  HttpServer server([](const ReceivedRequest&) { return ok("hello"); });
  WinHttpParams p;
  p.cookie = "a=1; b=2";
  std::string body = winhttp_request(server.url("/list?x=1"), p);
  EXPECT_EQ(body, "hello");
  EXPECT_EQ(p.status, 200);
  ASSERT_EQ(server.requests().size(), 1u);
  const ReceivedRequest r = server.requests()[0];
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.target, "/list?x=1");
  EXPECT_EQ(r.header("Cookie"), "a=1; b=2");
  EXPECT_EQ(r.header("Accept"), "*/*");
  EXPECT_EQ(r.header("Referer"), server.url("/list?x=1"));
  EXPECT_EQ(r.header("Accept-Language"), "zh-cn");
  EXPECT_EQ(r.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
  // The completed header text comes back.
  EXPECT_EQ(p.extra_headers.substr(0, 13), "Accept: */*\r\n");
  // A server that sets no cookie leaves the caller's cookie text as it was.
  EXPECT_EQ(p.cookie, "a=1; b=2");
}

TEST(HttpRequest, RuleUserAgentMethodsAndBodies) {
  HttpServer server([](const ReceivedRequest& r) { return ok(r.method + ":" + r.body); });
  WinHttpParams p;
  // The rule's User-Agent line replaces the default one; the bare carriage return inside the
  // X-Evil value is dropped, so its remainder stays part of that value.
  p.extra_headers = "User-Agent: RuleAgent/1.0\r\nX-Evil: a\rInjected: b";
  EXPECT_EQ(winhttp_request(server.url(), p), "GET:");
  ReceivedRequest r = server.requests().back();
  EXPECT_EQ(r.header("User-Agent"), "RuleAgent/1.0");
  // Line breaks inside a value never start a header of their own.
  EXPECT_EQ(r.header("Injected"), "");
  EXPECT_EQ(r.header("X-Evil"), "aInjected: b");

  WinHttpParams post;
  // Method 1 is POST and 2 is HEAD; post_bytes, when set, is sent instead of post_text.
  post.method = 1;
  post.post_text = "k=v";
  EXPECT_EQ(winhttp_request(server.url(), post), "POST:k=v");
  WinHttpParams bytes;
  bytes.method = 1;
  bytes.post_text = "ignored";
  // The explicit length keeps both bytes; the expected body is five letters of "POST:" plus these
  // two, seven in all.
  bytes.post_bytes = std::string("\x01\x02", 2);
  EXPECT_EQ(winhttp_request(server.url(), bytes), std::string("POST:\x01\x02", 7));
  WinHttpParams odd;
  odd.method = 7;  // any unknown method is a GET
  EXPECT_EQ(winhttp_request(server.url(), odd), "GET:");
  WinHttpParams head;
  head.method = 2;
  // A HEAD answer has no body but still reports its status.
  EXPECT_EQ(winhttp_request(server.url(), head), "");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(server.requests().back().method, "HEAD");
}

TEST(HttpRequest, MergesTheCookiesTheSiteSets) {
  HttpServer server([](const ReceivedRequest&) {
    // The two Set-Cookie lines differ in case, so both spellings must be recognised.
    return Reply{200, {"Set-Cookie: b=3; path=/", "set-cookie: c=deleted; path=/"}, "x"};
  });
  WinHttpParams p;
  p.cookie = "a=1; b=2";
  winhttp_request(server.url(), p);
  // b=3 replaces the caller's b=2 and goes first, and the value "deleted" removes c instead of
  // storing it; a=1 keeps its place after the site's cookies.
  EXPECT_EQ(p.cookie, "b=3; a=1");
  // returned_cookies lists every cookie the answer set, as name=value joined by ";" with no space,
  // the deleted one included.
  EXPECT_EQ(p.returned_cookies, "b=3;c=deleted");
  EXPECT_NE(p.response_headers.find("Set-Cookie: c=deleted; path=/\r\n"), std::string::npos);
  // response_headers holds only header lines, without the status line.
  EXPECT_EQ(p.response_headers.find("HTTP/1.1"), std::string::npos);
}

TEST(HttpRequest, ErrorStatusBodyIsReturned) {
  HttpServer server([](const ReceivedRequest&) { return Reply{404, {}, "gone"}; });
  WinHttpParams p;
  // The body of an error answer is returned like any other, with its status code.
  EXPECT_EQ(winhttp_request(server.url("/missing"), p), "gone");
  EXPECT_EQ(p.status, 404);
}

TEST(HttpRequest, RefusedPortGivesNothingButNormalisesTheCookie) {
  WinHttpParams p;
  // Even with no answer, the cookie text is rewritten: separators become "; " and any item valued
  // "deleted" is dropped, so "a=1;b=2; c=deleted" becomes "a=1; b=2".
  p.cookie = "a=1;b=2; c=deleted";
  p.timeout_s = 2;
  std::string body =
      winhttp_request("http://127.0.0.1:" + std::to_string(test_support::closed_port()) + "/", p);
  EXPECT_EQ(body, "");
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.response_headers, "");
  EXPECT_EQ(p.returned_cookies, "");
  EXPECT_EQ(p.cookie, "a=1; b=2");
}

TEST(HttpRequest, StalledServerEndsAtTheTimeOut) {
  HttpServer server([](const ReceivedRequest&) { return Reply::stalled(); });
  WinHttpParams p;
  p.timeout_s = 1;
  EXPECT_EQ(winhttp_request(server.url(), p), "");
  EXPECT_EQ(p.status, 0);
  // A single request shows that a timed-out request is not retried here.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(HttpRequest, RedirectsFollowedUnlessTurnedOff) {
  HttpServer server([](const ReceivedRequest& r) {
    if (r.target == "/old") return Reply{302, {"Location: /new", "Set-Cookie: hop=1"}, "moved"};
    return Reply{200, {"Set-Cookie: end=2"}, "arrived"};
  });
  WinHttpParams follow;
  follow.cookie = "a=1";
  EXPECT_EQ(winhttp_request(server.url("/old"), follow), "arrived");
  EXPECT_EQ(follow.status, 200);
  // The redirect's cookie went along on the next hop and is kept with the final one's.
  EXPECT_EQ(server.requests().back().header("Cookie"), "hop=1; a=1");
  // The cookie of each later answer comes before those of earlier ones, and the caller's own text
  // comes last.
  EXPECT_EQ(follow.cookie, "end=2; hop=1; a=1");
  EXPECT_EQ(follow.response_headers.find("hop=1"), std::string::npos);  // the final headers
  WinHttpParams stay;
  stay.no_redirect = true;
  EXPECT_EQ(winhttp_request(server.url("/old"), stay), "moved");
  EXPECT_EQ(stay.status, 302);
  // With redirects off, the 302 answer is the result and only its own cookie is kept; the caller
  // gave none.
  EXPECT_EQ(stay.cookie, "hop=1");
}

TEST(HttpRequest, RedirectToAnotherHostTakesNeitherCookieNorCredentials) {
  HttpServer other([](const ReceivedRequest&) { return ok("elsewhere"); });
  HttpServer server([&](const ReceivedRequest&) {
    return Reply{302, {"Location: " + other.url_as("localhost", "/x")}, ""};
  });
  // http_exchange is the lower layer: headers and server credentials are given directly.
  platform::HttpRequest request;
  request.url = server.url("/");
  request.headers = {{"Cookie", "login=secret"}};
  request.server_user = "u";
  request.server_password = "pw";
  platform::HttpResponse response = platform::http_exchange(request);
  EXPECT_EQ(response.body, "elsewhere");
  EXPECT_EQ(server.requests().back().header("Cookie"), "login=secret");
  // The server credentials do reach the first host.
  EXPECT_NE(server.requests().back().header("Authorization"), "");
  EXPECT_EQ(other.requests().back().header("Cookie"), "");
  EXPECT_EQ(other.requests().back().header("Authorization"), "");
}

// The address's user name and password reach only its own host and port, never in a Referer;
// another host gets only the address's origin as Referer, without its path and query.
TEST(HttpRequest, RedirectToAnotherHostGetsOnlyTheOriginAsReferer) {
  HttpServer other([](const ReceivedRequest&) { return ok("list"); });
  HttpServer first([&other](const ReceivedRequest&) {
    return Reply{302, {"Location: " + other.url_as("localhost", "/list")}, ""};
  });
  const std::string origin = first.url("");
  const std::string address =
      "http://user:PW@127.0.0.1:" + std::to_string(first.port()) + "/r?token=T0KEN#part";
  WinHttpParams p;
  EXPECT_EQ(winhttp_request(address, p), "list");
  ASSERT_EQ(first.requests().size(), 1u);
  ASSERT_EQ(other.requests().size(), 1u);
  const ReceivedRequest at_first = first.requests()[0], at_other = other.requests()[0];
  // The first host's Referer is the address without its credentials and fragment, query kept.
  EXPECT_EQ(at_first.header("Referer"), origin + "/r?token=T0KEN");
  // The credentials of the address become a Basic Authorization for its own host.
  EXPECT_EQ(at_first.header("Authorization"), "Basic dXNlcjpQVw==");  // user:PW
  EXPECT_EQ(at_other.header("Referer"), origin + "/");
  EXPECT_EQ(at_other.header("Authorization"), "");
}

// Unlike header(), which reads "" both for a missing header and for an empty one, this tells
// whether any line names the header, matching the name without regard to case.
bool has_header(const ReceivedRequest& r, const std::string& name) {
  for (const std::string& line : r.header_lines)
    if (strncasecmp(line.c_str(), (name + ":").c_str(), name.size() + 1) == 0) return true;
  return false;
}

// An https address whose answer sets a Secure cookie and sends on to http on the same host: the
// cookie, the caller's own cookie text and the Referer stay off http, in this exchange and in the
// next, where the cookie comes back inside the caller's own text.
TEST(HttpRequest, SecureCookieAndOwnCookiesOfAnHttpsAddressStayOffHttp) {
  HttpServer plain([](const ReceivedRequest&) { return ok("plain"); });
  HttpServer site(
      [&plain](const ReceivedRequest&) {
        return Reply{302,
                     {"Set-Cookie: sid=SECRETSID; Secure; HttpOnly",
                      "Location: " + plain.url_as(test_support::kTlsHostName, "/plain")},
                     ""};
      },
      true);
  // The test CA file makes the TLS site trusted, so the exchange gets as far as the redirect.
  platform::HttpRequest request;
  request.url = site.url_as(test_support::kTlsHostName, "/list?token=T0KEN");
  request.ca_file = test_support::test_ca_file();
  std::string cookie = "own=OWNV";  // the rule's cookie cell
  // Two passes: the first sends only the caller's cookie, and the second sends the text merged
  // after the first, now holding the Secure cookie as well.
  for (const char* sent : {"own=OWNV", "own=OWNV; sid=SECRETSID"}) {
    SCOPED_TRACE(sent);
    // The Referer is set by hand to the https address so that it can be checked as absent on http.
    request.headers = {{"Cookie", cookie}, {"Referer", request.url}};
    platform::HttpResponse response = platform::http_exchange(request);
    ASSERT_EQ(response.body, "plain") << response.error;
    EXPECT_EQ(site.requests().back().cookies(), sent);
    const ReceivedRequest at_plain = plain.requests().back();
    // Even in the second pass, where sid sits in the caller's own text, nothing of the cookie goes
    // over http.
    EXPECT_FALSE(has_header(at_plain, "Cookie")) << at_plain.header("Cookie");
    EXPECT_FALSE(has_header(at_plain, "Referer")) << at_plain.header("Referer");
    // As the monitoring client keeps it for the rule's next run.
    platform::merge_kept_cookies(cookie, response.site_cookies, response.removed_cookies);
    // Both passes end with the same merged text, so repeated runs do not grow it.
    EXPECT_EQ(cookie, "sid=SECRETSID; own=OWNV");
  }
}

// A redirect chain across host names of one loopback server, each answer setting cookies: what
// each request carried, and what the caller's cookie holds after.
struct ChainHop {
  // Text before the first slash is the host name and the rest is the path, as url_of splits it.
  std::string at;  // host name and path
  std::vector<std::string> set;
  std::string received;  // the Cookie header's items, sorted
};
struct ChainCase {
  const char* name;
  std::vector<ChainHop> hops;
  // The caller's cookie text after the whole chain.
  std::string merged;
};

// Lets the test output name a failing case instead of dumping its bytes.
void PrintTo(const ChainCase& c, std::ostream* os) {
  *os << c.name;
}

class CookieChain : public testing::TestWithParam<ChainCase> {};

// Each hop is answered by a 302 to the next hop, and the last by 200 "end". In the
// DomainWidensToTheParentOnly case, x sets w for site.localhost, so y receives only w;
// other.localhost receives nothing and its cookie for site.localhost is refused; back at x, h,
// mine and w all arrive.
TEST_P(CookieChain, EachHostGetsOnlyItsOwnCookies) {
  const ChainCase& c = GetParam();
  // The handler needs url_of, which needs the server, so a placeholder handler comes first and is
  // replaced below.
  HttpServer server([](const ReceivedRequest&) { return ok(""); });
  auto url_of = [&server](const std::string& at) {
    const size_t slash = at.find('/');
    return server.url_as(at.substr(0, slash), at.substr(slash));
  };
  server.set_handler([&](const ReceivedRequest& r) {
    // Host keeps its port after a colon; without one, find gives npos and substr keeps the whole
    // name.
    const std::string host = r.header("Host").substr(0, r.header("Host").find(':'));
    for (size_t i = 0; i < c.hops.size(); ++i) {
      if (c.hops[i].at != host + r.target) continue;
      Reply reply{i + 1 < c.hops.size() ? 302 : 200, {}, "end"};
      for (const std::string& cookie : c.hops[i].set)
        reply.header_lines.push_back("Set-Cookie: " + cookie);
      if (i + 1 < c.hops.size())
        reply.header_lines.push_back("Location: " + url_of(c.hops[i + 1].at));
      return reply;
    }
    // A request for no listed hop gets 404, which would end the chain without "end".
    return Reply{404, {}, ""};
  });
  WinHttpParams p;
  p.cookie = "mine=1";
  EXPECT_EQ(winhttp_request(url_of(c.hops.front().at), p), "end");
  const std::vector<ReceivedRequest> got = server.requests();
  // Exactly one request per hop shows that every redirect was followed once, and no further.
  ASSERT_EQ(got.size(), c.hops.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i].cookies(), c.hops[i].received) << c.hops[i].at;
  EXPECT_EQ(p.cookie, c.merged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CookieChain,
    testing::Values(
        ChainCase{"SecureNeverOverHttp",
                  {{"x.site.localhost/r", {"s=1; Secure", "h=2"}, "mine=1"},
                   {"x.site.localhost/next", {}, "h=2; mine=1"}},
                  "h=2; mine=1"},
        ChainCase{"ExpiredByTheFirstAnswer",
                  {{"x.site.localhost/r",
                    {"mine=; Max-Age=0", "gone=1; Expires=Thu, 01 Jan 1970 00:00:00 GMT", "h=2"},
                    "mine=1"},
                   {"x.site.localhost/next", {}, "h=2"}},
                  "h=2"},
        ChainCase{"ExpiredByALaterAnswer",
                  {{"x.site.localhost/r", {}, "mine=1"},
                   {"x.site.localhost/next", {"mine=1; Max-Age=0"}, "mine=1"},
                   {"x.site.localhost/last", {}, ""}},
                  ""},
        ChainCase{"DomainWidensToTheParentOnly",
                  {{"x.site.localhost/r", {"w=1; Domain=site.localhost", "h=2"}, "mine=1"},
                   {"y.site.localhost/a", {"y=3"}, "w=1"},
                   {"other.localhost/b", {"o=4; Domain=site.localhost"}, ""},
                   {"x.site.localhost/list", {}, "h=2; mine=1; w=1"}},
                  "w=1; h=2; mine=1"},
        ChainCase{"PathKeepsToItsBranch",
                  {{"x.site.localhost/r", {"p=1; Path=/private", "q=2; Path=/r"}, "mine=1"},
                   {"x.site.localhost/private/x", {}, "mine=1; p=1"},
                   {"x.site.localhost/privateer", {}, "mine=1"},
                   {"x.site.localhost/r/deeper", {}, "mine=1; q=2"}},
                  "q=2; mine=1"},
        // A cookie the jar refuses, or one of another path, leaves the caller's of that name
        // where it was.
        ChainCase{"RefusedSecureLeavesTheOwnOne",
                  {{"x.site.localhost/r", {"mine=2; Secure"}, "mine=1"},
                   {"x.site.localhost/next", {}, "mine=1"}},
                  "mine=1"},
        ChainCase{"RefusedDomainLeavesTheOwnOne",
                  {{"x.site.localhost/r", {"mine=2; Domain=other.localhost"}, "mine=1"},
                   {"x.site.localhost/next", {}, "mine=1"}},
                  "mine=1"},
        ChainCase{"OtherPathLeavesTheOwnOne",
                  {{"x.site.localhost/r", {"mine=2; Path=/elsewhere"}, "mine=1"},
                   {"x.site.localhost/next", {}, "mine=1"}},
                  "mine=1"},
        // The machine itself takes Secure cookies over http; the site's then goes alone.
        ChainCase{"SecureOfTheMachineItselfReplacesTheOwnOne",
                  {{"127.0.0.1/r", {"mine=2; Secure"}, "mine=1"}, {"127.0.0.1/next", {}, "mine=2"}},
                  "mine=2"}),
    [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// Cookies whose names carry a prefix are the caller's like any other: they go back to the
// address along the chain and stay in the caller's cookie.
TEST(HttpRequest, PrefixedCookiesOfTheCallerStay) {
  // The redirect stays on the same host and path root, so the caller's items all go along on the
  // second request.
  HttpServer server([](const ReceivedRequest& r) {
    if (r.target == "/r") return Reply{302, {"Location: /next"}, ""};
    return ok("end");
  });
  WinHttpParams p;
  p.cookie = "__Host-sid=1; __Secure-t=2; mine=3";
  EXPECT_EQ(winhttp_request(server.url_as("x.site.localhost", "/r"), p), "end");
  EXPECT_EQ(server.requests().back().cookies(), "__Host-sid=1; __Secure-t=2; mine=3");
  EXPECT_EQ(p.cookie, "__Host-sid=1; __Secure-t=2; mine=3");
  // One answer, no redirect, nothing set: the cookie is as it went.
  WinHttpParams once;
  once.cookie = "__Host-sid=1; mine=3";
  EXPECT_EQ(winhttp_request(server.url("/next"), once), "end");
  EXPECT_EQ(once.cookie, "__Host-sid=1; mine=3");
}

// The caller's own cookies go whole to its host along a redirect, however long they are
// together, as they went with the first request.
TEST(HttpRequest, LongOwnCookieGoesWholeAlongARedirect) {
  HttpServer server([](const ReceivedRequest& r) {
    if (r.target == "/r") return Reply{302, {"Location: /next"}, ""};
    return ok("end");
  });
  WinHttpParams p;
  // Three items of about 3000 characters each, over 9000 characters together.
  const std::string items = "a=" + std::string(3000, 'x') + "; b=" + std::string(3000, 'y') +
                            "; c=" + std::string(3000, 'z');
  p.cookie = items;
  EXPECT_EQ(winhttp_request(server.url("/r"), p), "end");
  // The first request and the redirected one carry the same full text.
  EXPECT_EQ(server.requests().front().cookies(), items);
  EXPECT_EQ(server.requests().back().cookies(), items);
  EXPECT_EQ(p.cookie, items);
}

// Far beyond the suite's own time-out: in a case that checks another limit, time never ends
// the exchange first, however slow the machine.
constexpr int kNoTimeLimit = 3600;

struct HostileCase {
  const char* name;
  Reply reply;
  int timeout_s;  // of each phase; the whole exchange has four times as long
  // The failure the exchange must report.
  platform::HttpFailure failure;
};

class HostileServer : public testing::TestWithParam<HostileCase> {};

// Whatever the server does, the request ends at the limit it passes and says why it failed.
TEST_P(HostileServer, RequestEndsAndSaysWhy) {
  const HostileCase& c = GetParam();
  HttpServer server([&](const ReceivedRequest&) { return c.reply; });
  WinHttpParams p;
  p.timeout_s = c.timeout_s;
  p.cookie = "sid=1";
  EXPECT_EQ(winhttp_request(server.url("/list"), p), "");
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.failure, c.failure);
  EXPECT_EQ(p.failed_host, "127.0.0.1");
  // A failed request leaves the caller's cookie text unchanged.
  EXPECT_EQ(p.cookie, "sid=1");
}

Reply redirect_to(const std::string& location) {
  return Reply{302, {"Location: " + location}, ""};
}

// Unlike the endless body of the monitoring tests, this one announces no length, so only the size
// cap can end it.
Reply endless() {
  Reply r;
  r.endless = true;
  return r;
}

// 100 bytes, one every half second: they would take 50 s, so a time limit ends the exchange,
// the whole exchange's 4 s at the latest.
Reply drip() {
  // With a time limit of one second per phase, the exchange fails as timed out instead of
  // receiving the whole body.
  Reply r{200, {}, std::string(100, 'x')};
  r.drip_ms = 500;
  return r;
}

// Both redirect cases run with no time limit, so the redirect checks alone end them: the ftp
// address is refused, and the redirect of /list to itself ends at the redirect limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileServer,
    testing::Values(
        HostileCase{"EndlessBody", endless(), kNoTimeLimit, platform::HttpFailure::too_large},
        HostileCase{"OneByteEveryHalfSecond", drip(), 1, platform::HttpFailure::timed_out},
        HostileCase{"RedirectToAnotherScheme", redirect_to("ftp://127.0.0.1/list"), kNoTimeLimit,
                    platform::HttpFailure::redirect_refused},
        HostileCase{"RedirectWithoutEnd", redirect_to("/list"), kNoTimeLimit,
                    platform::HttpFailure::too_many_redirects}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpRequest, FailureTextsNameTheReasonAndTheHostOnly) {
  using platform::HttpFailure;
  EXPECT_EQ(platform::http_failure_text(HttpFailure::certificate, "a.example"),
            "请求失败：证书校验失败 (a.example)"_gbk);
  EXPECT_EQ(platform::http_failure_text(HttpFailure::refused, "127.0.0.1"),
            "请求失败：连接被拒绝 (127.0.0.1)"_gbk);
  // A stopped request and one without failure give empty text, so nothing is printed for them.
  EXPECT_EQ(platform::http_failure_text(HttpFailure::stopped, "a.example"), "");
  EXPECT_EQ(platform::http_failure_text(HttpFailure::none, "a.example"), "");

  // The host as asked, without the credentials of the address.
  WinHttpParams p;
  p.timeout_s = 2;
  winhttp_request("http://user:pw@127.0.0.1:" + std::to_string(test_support::closed_port()) + "/",
                  p);
  EXPECT_EQ(p.failure, HttpFailure::refused);
  EXPECT_EQ(p.failed_host, "127.0.0.1");
}

TEST(HttpRequest, GbkAddressGoesOutAsUtf8) {
  HttpServer server([](const ReceivedRequest&) { return ok(""); });
  WinHttpParams p;
  // The GBK address is sent as UTF-8 with percent escapes, the space as %20.
  winhttp_request(server.url("/") + "新闻 1"_gbk, p);
  EXPECT_EQ(server.requests().back().target, "/%E6%96%B0%E9%97%BB%201");
}

TEST(HttpRequest, ProxyReceivesTheRequestAndCredentials) {
  HttpServer proxy([](const ReceivedRequest&) { return ok("via proxy"); });
  WinHttpParams p;
  p.proxy = "127.0.0.1:" + std::to_string(proxy.port());
  p.proxy_user = "u";
  p.proxy_password = "pw";
  // The host name is never resolved; the proxy receives the full address as the request target.
  EXPECT_EQ(winhttp_request("http://example.invalid/page", p), "via proxy");
  ReceivedRequest r = proxy.requests().back();
  EXPECT_EQ(r.target, "http://example.invalid/page");
  EXPECT_EQ(r.header("Proxy-Authorization"), "Basic dTpwdw==");
}

TEST(HttpRequest, StopRequestEndsAStalledTransfer) {
  HttpServer server([](const ReceivedRequest&) { return Reply::stalled(); });
  std::string body = "unset";
  int status = -1;
  const std::string url = server.url();
  // The lambda captures locals by reference, so the join below must finish before they go out of
  // scope.
  platform::ThreadHandle worker = platform::start_thread(
      [&](int) {
        WinHttpParams p;
        p.timeout_s = 60;
        body = winhttp_request(url, p);
        status = p.status;
      },
      0);
  while (server.requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  worker.request_stop();
  ASSERT_TRUE(worker.join(10000));  // far below the 60-second limit of the request
  EXPECT_EQ(body, "");
  EXPECT_EQ(status, 0);
}

TEST(HttpRequest, Utf8PageBecomesGbkAndTheCookieCellIsKept) {
  HttpServer server([](const ReceivedRequest&) {
    return Reply{200, {"Set-Cookie: s=2; path=/"}, "新文章"};
  });
  clear_rule_table();
  // The sixth value is the rule's cookie cell, which fetch_rule_page sends and then updates.
  store_rule_row({"3", "1", "0", "r", server.url(), "t=1"});
  // With the last argument false the UTF-8 page comes back as GBK; with true it comes back as
  // sent.
  EXPECT_EQ(fetch_rule_page(3, server.url(), "UA", false), "新文章"_gbk);
  EXPECT_EQ(rule_cell(3, kRuleCookie), "s=2; t=1");
  EXPECT_EQ(server.requests().back().header("Cookie"), "t=1");
  EXPECT_EQ(server.requests().back().header("User-Agent"), "UA");
  EXPECT_EQ(fetch_rule_page(3, server.url(), "UA", true), "新文章");
  // The second request carries the cookie merged into the cell by the first.
  EXPECT_EQ(server.requests().back().header("Cookie"), "s=2; t=1");
  clear_rule_table();
}

// A TLS server with a certificate made for this test only.
class TlsServer : public testing::Test {
 protected:
  void SetUp() override {
    cert_ = dir_.file("cert.pem");
    QProcess make;
    make.start("openssl",
               {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                QString::fromStdString(dir_.file("key.pem")), "-out", QString::fromStdString(cert_),
                "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0);
    // A free port for s_server to listen on.
    port_ = test_support::closed_port();
    server_.start("openssl", {"s_server", "-accept", QString("127.0.0.1:%1").arg(port_), "-cert",
                              QString::fromStdString(cert_), "-key",
                              QString::fromStdString(dir_.file("key.pem")), "-www", "-quiet"});
    ASSERT_TRUE(server_.waitForStarted());
    // Ready once it accepts connections.
    for (int i = 0; i < 500 && !accepts(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(accepts());
  }
  void TearDown() override {
    server_.kill();
    server_.waitForFinished();
  }
  // True when a TCP connection to the port on the loopback address succeeds.
  bool accepts() const {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
  }
  std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

  test_support::TempDir dir_;
  std::string cert_;
  int port_ = 0;
  QProcess server_;
};

TEST_F(TlsServer, SelfSignedCertificateIsRefused) {
  WinHttpParams p;
  p.cookie = "login=secret";
  EXPECT_EQ(winhttp_request(url(), p), "");
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.failure, platform::HttpFailure::certificate);
  // The same server is reached once its certificate is trusted.
  platform::HttpRequest trusted;
  trusted.url = url();
  trusted.ca_file = cert_;
  platform::HttpResponse r = platform::http_exchange(trusted);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.status, 200);
}

}  // namespace
