#include "platform/http_wininet.h"

#include "platform/http.h"
#include "platform/http_cookies.h"
#include "platform/text.h"

namespace platform {
namespace {

bool starts_with_ignore_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ignore_case(text.substr(0, prefix.size()), prefix);
}

// The rest of the first "User-Agent:" line (the name matched ignoring case), trimmed; nullopt
// when there is none. Only that line counts: the lines after it are other headers.
std::optional<std::string> agent_in(std::string_view headers) {
  long at = find_text(headers, "User-Agent:", 1, true);
  if (at < 0) return std::nullopt;
  std::string_view rest = headers.substr(static_cast<size_t>(at - 1) + 11);
  long end = find_text(rest, "\r\n");
  if (end > 0) rest = rest.substr(0, static_cast<size_t>(end - 1));
  return trim_text(rest);
}

}  // namespace

std::string url_host(std::string_view url, bool keep_port) {
  std::string t = to_lower_ascii(url);
  if (t.empty() || t.back() != '/') t += '/';
  // The scheme counts only at the start: an address such as "a.test/?u=http://b/" is a.test's.
  std::string_view prefix = t.compare(0, 8, "https://") == 0 ? "https://" : "http://";
  if (t.compare(0, prefix.size(), prefix) != 0) t.insert(0, prefix);
  size_t end = t.find('/', prefix.size());
  t = t.substr(prefix.size(), end - prefix.size());
  if (!keep_port) {
    long colon = find_text(t, ":");
    if (colon > 0) t.resize(static_cast<size_t>(colon - 1));
  }
  return t;
}

int url_port(std::string_view url) {
  std::string h = url_host(url, true);
  size_t colon = h.rfind(':');
  if (colon != std::string::npos) return to_int(std::string_view(h).substr(colon + 1));
  return starts_with_ignore_case(url, "https") ? 443 : 80;
}

std::string url_path(std::string_view url) {
  std::string h = url_host(url);
  long s = find_text(url, h, 1, true);
  long p = find_text(url, "/", s < 1 ? 1 : s);
  if (p <= 0) return "/";
  return std::string(url.substr(static_cast<size_t>(p - 1)));
}

std::string wininet_request(const std::string& url, WinInetParams& p) {
  static const char* const verbs[] = {"GET", "POST", "HEAD"};
  const int method = (p.method < 0 || p.method > 2) ? 0 : p.method;
  const bool secure = starts_with_ignore_case(url, "https://");
  const std::string agent = agent_in(p.extra_headers).value_or(std::string(kWinInetDefaultAgent));

  HttpRequest request;
  request.method = verbs[method];
  // Host, port and path as the address parts give them, so an address without a scheme or
  // with a port that is no number behaves the same as on the wire of the original client.
  request.url = std::string(secure ? "https://" : "http://") + url_host(url) + ":" +
                std::to_string(url_port(url)) + wire_url(url_path(url));
  request.follow_redirects = !p.no_redirect;
  request.proxy = p.proxy;
  request.connect_timeout_ms = p.connect_timeout_ms;
  request.transfer_timeout_ms = p.transfer_timeout_ms;
  request.total_timeout_ms = p.total_timeout_ms;

  p.extra_headers = complete_headers(p.extra_headers, url, false);
  if (p.cookie && !p.cookie->empty()) {
    if (find_text(*p.cookie, "Cookie:") > 0)
      p.extra_headers += "\r\n" + *p.cookie;
    else
      p.extra_headers += "\r\nCookie: " + *p.cookie;
  }
  // The agent is the client's for every request; a "User-Agent:" line of the text is not sent
  // a second time.
  if (!agent.empty()) request.headers.emplace_back("User-Agent", agent);
  for (const std::string& line : split_text(p.extra_headers, "\r\n")) {
    std::string name = text_before_colon(line);
    if (name.empty() || equals_ignore_case(name, "User-Agent")) continue;
    request.headers.emplace_back(name, text_after_colon(line));
  }
  if (method != 0) {
    if (p.post_bytes.empty()) p.post_bytes = p.post_text;
    request.body = p.post_bytes;
  }

  HttpResponse response = http_exchange(request);
  p.failure = response.failure;
  p.failed_host = response.failed_host;
  p.response_headers = normalise_set_cookie(response.headers);
  p.returned_cookies = returned_cookies_from(p.response_headers);
  if (p.cookie)
    p.returned_cookies =
        merge_kept_cookies(*p.cookie, response.site_cookies, response.removed_cookies);
  return std::move(response.body);
}

}  // namespace platform
