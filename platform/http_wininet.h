// The rule test's page request: one synchronous exchange whose user agent comes out of the
// header text, with the address taken apart into host, port and path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/http.h"

namespace platform {

// What a call takes and gives back. In-out fields are sent and then replaced; out fields are
// written by the call; the rest are only read.
struct WinInetParams {
  int method = 0;         // 0 GET, 1 POST, 2 HEAD; anything else GET
  std::string post_text;  // body for POST and HEAD when post_bytes is empty
  // in-out: sent as a "Cookie:" line (a text already holding "Cookie:" is sent as the whole
  // line); on return merged with what the site set. Left out, no merge happens.
  std::optional<std::string> cookie;
  std::string returned_cookies;  // out: the merged text when cookie is given, else what was set
  std::string extra_headers;     // in-out: header lines; on return the completed text sent
  std::string response_headers;  // out: every response header, "Set-Cookie" normalised
  bool no_redirect = false;
  std::string post_bytes;  // in-out: body for POST and HEAD; filled from post_text when empty
  std::string proxy;       // empty: none
  // Limits of each phase and of the whole exchange.
  long connect_timeout_ms = 15000;
  long transfer_timeout_ms = 15000;
  long total_timeout_ms = 60000;
  HttpFailure failure = HttpFailure::none;  // out: why no response arrived
  std::string failed_host;                  // out: the host it was asked of
};

// The agent sent when the header text has no "User-Agent:" line.
inline constexpr std::string_view kWinInetDefaultAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// The response body (any status); empty when nothing arrives.
std::string wininet_request(const std::string& url, WinInetParams& params);

// The host of an address in lower case, with its ":port" when keep_port; an address without a
// scheme is taken as http.
std::string url_host(std::string_view url, bool keep_port = false);
// The port written in the address (0 when it is no number), else 443 for https and 80.
int url_port(std::string_view url);
// The path with its query as written in the address; "/" when there is none.
std::string url_path(std::string_view url);

}  // namespace platform
