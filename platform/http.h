// One HTTP exchange over libcurl: the core that the request front ends share.
//
// Synchronous on the calling thread. A worker's stop request ends the transfer within about
// a tenth of a second. TLS peers are verified against the system's certificate store. Every
// exchange is bounded: in bytes received and in time, as a whole as well as per phase.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Far above any real list page; a server that sends more is not sending a page.
inline constexpr long long kHttpMaxResponseBytes = 16LL * 1024 * 1024;
inline constexpr int kHttpMaxRedirects = 10;

struct HttpRequest {
  std::string method = "GET";  // "GET", "POST" or "HEAD"
  std::string url;
  // Sent in this order. An empty value is sent as an empty header; carriage returns and line
  // feeds are removed from names and values. A "Cookie" header goes as it is with the first
  // request only; from then on its items go to the address's host (over https only when the
  // address is https) beside the cookies the responses set, and every request of a redirect chain
  // carries the ones that belong to its host, path and scheme. A "Referer" naming an address goes
  // as browsers send one by default: never with a user name, password or fragment, to another
  // origin only the origin, from https to http not at all.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // sent when not empty
  bool follow_redirects = true;
  // Limit of each phase, in milliseconds: resolving and connecting, and every wait for the
  // next bytes to go out or come in. 0 or less: no limit of its own.
  long connect_timeout_ms = 15000;
  long transfer_timeout_ms = 15000;
  // Limit of the whole exchange, redirects included; 0 or less takes the default. A server
  // that answers one byte at a time never outlasts it.
  long total_timeout_ms = 60000;
  // Bytes of headers and bodies, of every response of the chain together.
  long long max_response_bytes = kHttpMaxResponseBytes;
  std::string proxy;       // empty: none
  std::string proxy_user;  // empty: no proxy credentials
  std::string proxy_password;
  // Empty: no server credentials. Sent only to the host, port and scheme of the address.
  std::string server_user;
  std::string server_password;
  std::string ca_file;  // empty: the system's store
};

// Why an exchange gave no response.
enum class HttpFailure {
  none,
  stopped,             // the worker was asked to stop
  bad_address,         // not an http or https address
  unknown_host,        // the host name (or the proxy's) does not resolve
  refused,             // nothing accepts the connection
  timed_out,           // a phase or the whole exchange ran out of time
  too_large,           // more than max_response_bytes
  certificate,         // the server's certificate does not verify
  tls,                 // the secure connection failed otherwise
  redirect_refused,    // a redirect to a scheme other than http or https
  too_many_redirects,  // more than kHttpMaxRedirects
  network,             // the connection broke, or the reply was no HTTP
};

struct HttpResponse {
  bool ok = false;  // a whole response arrived
  int status = 0;   // 0 when none did
  // The header lines of the final response, status line left out, each ending "\r\n".
  std::string headers;
  // The header texts of the redirects that led to it, in order, in the same form.
  std::vector<std::string> redirect_headers;
  std::string body;
  // Once a whole response arrived, what the jar holds for the address asked: the cookies the
  // responses set that would go back to it, as "name=value" items joined by "; ", the latest
  // response's first, each response's in header order; and the names of the request's own
  // cookies that a response removed (an expiry in the past).
  std::string site_cookies;
  std::vector<std::string> removed_cookies;
  HttpFailure failure = HttpFailure::none;
  std::string failed_host;  // the host asked when it failed (never credentials)
  std::string error;        // libcurl's words, for diagnostics
};

// Without a whole response: ok false, status 0, no headers, no body.
HttpResponse http_exchange(const HttpRequest& request);

// The status line of a failed exchange, e.g. "请求失败：证书校验失败 (a.example)"; empty for a
// response, and for a stop (a stopped run says nothing more).
std::string http_failure_text(HttpFailure failure, std::string_view host);

// A GBK address as it goes on the wire: bytes beyond ASCII and blanks percent-encoded as UTF-8.
std::string wire_url(std::string_view gbk_url);

}  // namespace platform
