#include "platform/cookie_jar.h"

#include <curl/curl.h>

#include <charconv>
#include <ctime>
#include <vector>

#include "platform/text.h"

namespace platform {
namespace {

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A path belongs to the cookie's when it is that path or lies below it.
bool path_matches(std::string_view cookie_path, std::string_view path) {
  if (path.empty() || path.front() != '/') path = "/";
  if (path.substr(0, cookie_path.size()) != cookie_path) return false;
  return path.size() == cookie_path.size() || ends_with(cookie_path, "/") ||
         path[cookie_path.size()] == '/';
}

// A host below a domain: "b.a.test" below "a.test".
bool below(std::string_view host, std::string_view domain) {
  return host.size() > domain.size() && ends_with(host, domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

// Where Secure cookies are taken and sent: https, and the machine itself, which no one between
// can read.
bool secure_context(std::string_view scheme, std::string_view host) {
  return equals_ignore_case(scheme, "https") || host == "localhost" || host == "127.0.0.1" ||
         host == "::1";
}

}  // namespace

std::optional<JarCookie> parse_jar_line(std::string_view line) {
  // A cookie that scripts may not read is listed with this mark before its domain.
  constexpr std::string_view http_only = "#HttpOnly_";
  if (line.substr(0, http_only.size()) == http_only) line.remove_prefix(http_only.size());
  std::vector<std::string> f = split_text(line, "\t");
  if (f.size() == 6) f.emplace_back();  // an empty value: the split drops a last empty field
  if (f.size() != 7 || f[0].empty() || f[0].front() == '#') return std::nullopt;
  JarCookie c;
  c.domain = to_lower_ascii(f[0].front() == '.' ? f[0].substr(1) : f[0]);
  c.subdomains = f[1] == "TRUE";
  c.path = f[2];
  c.secure = f[3] == "TRUE";
  if (std::from_chars(f[4].data(), f[4].data() + f[4].size(), c.expires).ec != std::errc())
    return std::nullopt;
  c.name = f[5];
  c.value = f[6];
  return c;
}

bool cookie_goes_to(const JarCookie& cookie, std::string_view scheme, std::string_view host,
                    std::string_view path, long long now) {
  if (cookie.expires != 0 && cookie.expires <= now) return false;
  if (cookie.secure && !secure_context(scheme, host)) return false;
  return (host == cookie.domain || (cookie.subdomains && below(host, cookie.domain))) &&
         path_matches(cookie.path, path);
}

std::string removed_host_cookie(std::string_view set_cookie, std::string_view scheme,
                                std::string_view answering_host, std::string_view path,
                                std::string_view host, long long now) {
  std::vector<std::string> parts = split_text(set_cookie, ";");
  if (parts.empty() || parts.front().find('=') == std::string::npos) return {};
  const std::string name = trim_text(parts.front().substr(0, parts.front().find('=')));
  std::optional<long long> max_age, expires;
  std::string domain, cookie_path;
  bool secure = false;
  for (size_t i = 1; i < parts.size(); ++i) {
    const size_t eq = parts[i].find('=');
    const std::string key = to_lower_ascii(trim_text(parts[i].substr(0, eq)));
    const std::string value = eq == std::string::npos ? "" : trim_text(parts[i].substr(eq + 1));
    long long number = 0;
    if (key == "max-age" && !value.empty() &&
        std::from_chars(value.data(), value.data() + value.size(), number).ptr ==
            value.data() + value.size()) {
      max_age = number;
    } else if (key == "expires") {
      const time_t at = curl_getdate(value.c_str(), nullptr);
      if (at != -1) expires = static_cast<long long>(at);
    } else if (key == "domain" && !value.empty()) {
      domain = to_lower_ascii(value.front() == '.' ? value.substr(1) : value);
    } else if (key == "path" && !value.empty() && value.front() == '/') {
      cookie_path = value;
    } else if (key == "secure") {
      secure = true;
    }
  }
  // Max-Age outranks Expires.
  const bool expired = max_age ? *max_age <= 0 : expires && *expires <= now;
  if (name.empty() || !expired || (secure && !secure_context(scheme, answering_host))) return {};
  // A Domain the answering host lies outside of is refused; without one the cookie is that
  // host's.
  if (!domain.empty() && answering_host != domain && !below(answering_host, domain)) return {};
  if ((domain.empty() ? answering_host : std::string_view(domain)) != host) return {};
  if (cookie_path.empty()) {
    // Without a Path the cookie's is the folder of the address's path.
    const size_t last = path.rfind('/');
    cookie_path = path.empty() || path.front() != '/' || last == 0 ? "/" : path.substr(0, last);
  }
  return cookie_path == "/" ? name : std::string();
}

}  // namespace platform
