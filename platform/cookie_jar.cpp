#include "platform/cookie_jar.h"

#include <charconv>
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

std::string host_jar_line(std::string_view host, std::string_view name, std::string_view value) {
  return std::string(host) + "\tFALSE\t/\tFALSE\t0\t" + std::string(name) + "\t" +
         std::string(value);
}

bool cookie_goes_to(const JarCookie& cookie, std::string_view scheme, std::string_view host,
                    std::string_view path, long long now) {
  if (cookie.expires != 0 && cookie.expires <= now) return false;
  if (cookie.secure && !equals_ignore_case(scheme, "https")) return false;
  const bool host_matches =
      host == cookie.domain || (cookie.subdomains && ends_with(host, cookie.domain) &&
                                host[host.size() - cookie.domain.size() - 1] == '.');
  return host_matches && path_matches(cookie.path, path);
}

}  // namespace platform
