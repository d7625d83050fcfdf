// The cookies of one exchange as libcurl's jar lists them, and which of them go to an address
// by the rules browsers keep: a cookie belongs to the host that set it, or to a parent domain
// of it that its Domain attribute named, and to its path; a Secure one goes over https only, or
// to the machine itself (localhost, 127.0.0.1, ::1), as libcurl's jar has it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct JarCookie {
  std::string domain;       // in lower case, without a leading "."
  bool subdomains = false;  // true: the domain and every host below it; false: that host only
  std::string path;
  bool secure = false;
  long long expires = 0;  // seconds since 1970; 0 for a cookie of the session
  std::string name;
  std::string value;
};

// One line of the jar's list (the Netscape cookie-file form); nullopt for anything else.
std::optional<JarCookie> parse_jar_line(std::string_view line);

// True when the cookie goes with a request to the address made of the scheme, the host (in
// lower case, an IPv6 address without brackets) and the path; now in seconds since 1970.
bool cookie_goes_to(const JarCookie& cookie, std::string_view scheme, std::string_view host,
                    std::string_view path, long long now);

// The name of the cookie of the host for every path that a Set-Cookie value (the text after
// "Set-Cookie:") removes, an expiry in the past, when it comes with the answer of the address
// made of the scheme, the answering host and the path; empty when it removes no such cookie or
// the jar would refuse it. Hosts as cookie_goes_to takes them.
std::string removed_host_cookie(std::string_view set_cookie, std::string_view scheme,
                                std::string_view answering_host, std::string_view path,
                                std::string_view host, long long now);

}  // namespace platform
