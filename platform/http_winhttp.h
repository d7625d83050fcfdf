// The monitoring engine's page request: one synchronous exchange with default headers and
// the site's cookies kept.
#pragma once

#include <string>

#include "platform/http.h"

namespace platform {

// What a call takes and gives back. Fields marked in-out are sent and then replaced; out
// fields are written by the call; the rest are only read.
struct WinHttpParams {
  int method = 0;         // 0 GET, 1 POST, 2 HEAD; anything else GET
  std::string post_text;  // body when post_bytes is empty
  std::string cookie;     // in-out: the Cookie header; on return merged with what the site set
  std::string returned_cookies;  // out: the "name=value" items the response set, ";"-joined
  std::string extra_headers;     // in-out: header lines; on return the completed text sent
  std::string response_headers;  // out: every response header, "Set-Cookie" normalised
  int status = 0;                // out: 0 without a response
  bool no_redirect = false;
  std::string post_bytes;  // body, when not empty
  std::string proxy;       // empty: none
  // Limit of each phase in seconds; -1 the client's own limits (60 s to connect, 30 s for
  // each wait for data); below 1 otherwise: 15 s. The whole exchange ends by the sum of the
  // four phases' limits.
  int timeout_s = 0;
  std::string proxy_user;  // empty: no credentials
  std::string proxy_password;
  int proxy_flags = 1;                      // 1: the credentials are the proxy's; 0: the server's
  HttpFailure failure = HttpFailure::none;  // out: why no response arrived
  std::string failed_host;                  // out: the host it was asked of
};

// The response body (any status), empty when no response arrives. The url is GBK text;
// bytes beyond ASCII go on the wire as percent-encoded UTF-8. Along a redirect chain each host
// gets the cookies that belong to it; the merged cookie takes those the chain left for the
// address itself.
std::string winhttp_request(const std::string& url, WinHttpParams& params);

}  // namespace platform
