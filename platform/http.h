// One HTTP exchange over libcurl: the core that the request front ends share.
//
// Synchronous on the calling thread. A worker's stop request ends the transfer within about
// a tenth of a second. TLS peers are verified against the system's certificate store.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct HttpRequest {
  std::string method = "GET";  // "GET", "POST" or "HEAD"
  std::string url;
  // Sent in this order. An empty value is sent as an empty header; carriage returns and line
  // feeds are removed from names and values.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // sent when not empty
  bool follow_redirects = true;
  // Limit of each phase, in milliseconds: resolving and connecting, and every wait for the
  // next bytes to go out or come in. 0 or less: no limit.
  long connect_timeout_ms = 15000;
  long transfer_timeout_ms = 15000;
  std::string proxy;       // empty: none
  std::string proxy_user;  // empty: no proxy credentials
  std::string proxy_password;
  std::string server_user;  // empty: no server credentials
  std::string server_password;
  std::string ca_file;  // empty: the system's store
};

struct HttpResponse {
  bool ok = false;  // a whole response arrived
  int status = 0;   // 0 when none did
  // The header lines of the final response, status line left out, each ending "\r\n".
  std::string headers;
  std::string body;
  std::string error;  // why it failed, for diagnostics
};

// Without a whole response: ok false, status 0, no headers, no body.
HttpResponse http_exchange(const HttpRequest& request);

// A GBK address as it goes on the wire: bytes beyond ASCII and blanks percent-encoded as UTF-8.
std::string wire_url(std::string_view gbk_url);

}  // namespace platform
