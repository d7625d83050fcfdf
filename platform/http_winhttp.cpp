#include "platform/http_winhttp.h"

#include "platform/http.h"
#include "platform/http_cookies.h"
#include "platform/text.h"

namespace platform {

std::string winhttp_request(const std::string& url, WinHttpParams& p) {
  static const char* const verbs[] = {"GET", "POST", "HEAD"};
  HttpRequest request;
  request.method = verbs[(p.method < 0 || p.method > 2) ? 0 : p.method];
  request.url = wire_url(url);
  if (p.timeout_s == -1) {
    request.connect_timeout_ms = 60000;
    request.transfer_timeout_ms = 30000;
  } else {
    long t = p.timeout_s < 1 ? 15000 : p.timeout_s * 1000L;
    request.connect_timeout_ms = t;
    request.transfer_timeout_ms = t;
  }
  // The four phases (resolve, connect, send, receive) back to back: each keeps its own limit,
  // and together they bound the whole exchange.
  request.total_timeout_ms = request.connect_timeout_ms + 3 * request.transfer_timeout_ms;
  if (!p.proxy.empty()) {
    request.proxy = p.proxy;
    if (!p.proxy_user.empty()) {
      if (p.proxy_flags == 0) {
        request.server_user = p.proxy_user;
        request.server_password = p.proxy_password;
      } else {
        request.proxy_user = p.proxy_user;
        request.proxy_password = p.proxy_password;
      }
    }
  }
  request.follow_redirects = !p.no_redirect;

  p.extra_headers = complete_headers(p.extra_headers, url);
  if (!p.cookie.empty()) request.headers.emplace_back("Cookie", p.cookie);
  for (const std::string& line : split_text(p.extra_headers, "\r\n"))
    if (!line.empty())
      request.headers.emplace_back(text_before_colon(line), text_after_colon(line));
  request.body = p.post_bytes.empty() ? p.post_text : p.post_bytes;

  HttpResponse response = http_exchange(request);
  p.failure = response.failure;
  p.failed_host = response.failed_host;
  p.response_headers = normalise_set_cookie(response.headers);
  p.status = response.status;
  p.returned_cookies = remove_spaces(returned_cookies_from(p.response_headers));
  // Only what the chain left for this address: a cookie of another host stays with it.
  merge_kept_cookies(p.cookie, response.site_cookies, response.removed_cookies);
  return std::move(response.body);
}

}  // namespace platform
