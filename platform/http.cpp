#include "platform/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/cookie_jar.h"
#include "platform/http_cookies.h"
#include "platform/text.h"
#include "platform/threads.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string without_line_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') out.push_back(c);
  return out;
}

// What a transfer writes into: the response, with the bytes of the whole chain counted.
struct Receiver {
  HttpResponse& response;
  long long limit;
  long long received = 0;
  bool over_limit = false;

  // False once the chain has brought more than the limit: the transfer then ends.
  bool take(size_t bytes) {
    received += static_cast<long long>(bytes);
    over_limit = over_limit || received > limit;
    return !over_limit;
  }
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* receiver = static_cast<Receiver*>(user);
  if (!receiver->take(size * count)) return 0;
  receiver->response.body.append(data, size * count);
  return size * count;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* receiver = static_cast<Receiver*>(user);
  if (!receiver->take(size * count)) return 0;
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // A status line starts a new response (an interim 100): the text keeps the last one's.
  std::string& headers = receiver->response.headers;
  if (line.substr(0, 5) == "HTTP/") {
    headers.clear();
  } else if (!line.empty()) {
    headers.append(line);
    headers.append("\r\n");
  }
  return size * count;
}

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
  void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// The bytes moved so far; any change counts as progress.
curl_off_t bytes_moved(CURL* easy) {
  curl_off_t up = 0, down = 0;
  long header = 0;
  curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &up);
  curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
  curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &header);
  return up + down + header;
}

// The calling thread's multi handle, kept for the thread's life: the connections it keeps open
// are reused by the thread's next exchanges with the same host.
CURLM* thread_multi() {
  thread_local std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  return multi.get();
}

bool connected(CURL* easy) {
  curl_off_t t = 0;
  long sent = 0;
  curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &t);
  // A reused connection may report no connect time; its request going out shows it.
  curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &sent);
  return t > 0 || sent > 0;
}

// One part of an address as libcurl reads it; empty when it has none or is no address.
std::string url_part(const std::string& url, CURLUPart part, unsigned flags = 0) {
  std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
  char* text = nullptr;
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
      curl_url_get(u.get(), part, &text, flags) != CURLUE_OK)
    return {};
  std::string out = text;
  curl_free(text);
  return out;
}

// Scheme, host and port: where credentials and the caller's cookie may go.
std::string origin_of(const std::string& url) {
  return to_lower_ascii(url_part(url, CURLUPART_SCHEME) + "://" + url_part(url, CURLUPART_HOST) +
                        ":" + url_part(url, CURLUPART_PORT, CURLU_DEFAULT_PORT));
}

// The host as the jar keeps it: lower case, an IPv6 address without its brackets.
std::string jar_host(const std::string& url) {
  std::string host = to_lower_ascii(url_part(url, CURLUPART_HOST));
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  return host;
}

// What follows "Set-Cookie:" on each such line of a response's header text, in header order.
std::vector<std::string> set_cookie_values(std::string_view headers) {
  std::vector<std::string> values;
  for (const std::string& line : split_text(headers, "\r\n"))
    if (equals_ignore_case(text_before_colon(line), "Set-Cookie"))
      values.push_back(text_after_colon(line));
  return values;
}

// The names of the cookies a response's header text sets, in header order.
std::vector<std::string> names_set_by(std::string_view headers) {
  std::vector<std::string> names;
  for (const std::string& item :
       split_text(returned_cookies_from(normalise_set_cookie(headers)), ";"))
    names.push_back(cookie_name(item));
  return names;
}

bool is_web_scheme(const std::string& url) {
  std::string scheme = to_lower_ascii(url_part(url, CURLUPART_SCHEME));
  return scheme == "http" || scheme == "https";
}

bool is_https(const std::string& url) {
  return to_lower_ascii(url_part(url, CURLUPART_SCHEME)) == "https";
}

// The Referer that goes with a request to the address when the caller's names `value` (a GBK
// address), as browsers send one by default: as the address goes on the wire, never with a user
// name, password or fragment; to another origin only the origin; from https to http none. A
// value that is no http or https address goes only to the origin it was written for (home).
std::optional<std::string> referer_to(const std::string& value, const std::string& url, bool home) {
  const std::string wire = wire_url(value);
  std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, wire.c_str(), 0) != CURLUE_OK ||
      !is_web_scheme(wire))
    return home ? std::optional(value) : std::nullopt;
  if (is_https(wire) && !is_https(url)) return std::nullopt;
  for (CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_FRAGMENT})
    curl_url_set(u.get(), part, nullptr, 0);
  if (origin_of(wire) != origin_of(url)) {
    curl_url_set(u.get(), CURLUPART_PATH, "/", 0);
    curl_url_set(u.get(), CURLUPART_QUERY, nullptr, 0);
  }
  char* text = nullptr;
  if (curl_url_get(u.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return std::nullopt;
  std::string referer = text;
  curl_free(text);
  return referer;
}

HttpFailure failure_of(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return HttpFailure::bad_address;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpFailure::unknown_host;
    case CURLE_COULDNT_CONNECT:
      return HttpFailure::refused;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::timed_out;
    case CURLE_FILESIZE_EXCEEDED:
      return HttpFailure::too_large;
    case CURLE_PEER_FAILED_VERIFICATION:
      return HttpFailure::certificate;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
      return HttpFailure::tls;
    default:
      return HttpFailure::network;
  }
}

// One hop of an exchange: where it goes and what it sends.
struct Hop {
  std::string url;
  std::string method;
  std::string body;
};

// The exchange: one libcurl transfer per hop of the redirect chain, followed here so that every
// hop counts against one budget of bytes and one deadline. The cookies the sites set live in a
// jar of the exchange's own, which sends each hop the ones that belong to its address; the
// caller's own go to its host beside them (see own_cookie_for).
class Exchange {
 public:
  explicit Exchange(const HttpRequest& request)
      : request_(request),
        receiver_{response_, request.max_response_bytes},
        deadline_(Clock::now() + std::chrono::milliseconds(request.total_timeout_ms > 0
                                                               ? request.total_timeout_ms
                                                               : HttpRequest{}.total_timeout_ms)) {}

  HttpResponse run() {
    global_init();
    easy_.reset(curl_easy_init());
    multi_ = thread_multi();
    if (!easy_ || !multi_) {
      response_.error = "libcurl could not be initialised";
      response_.failure = HttpFailure::network;
      return std::move(response_);
    }
    set_common_options();
    Hop hop{request_.url, request_.method, request_.body};
    for (const auto& [name, value] : request_.headers)
      if (!caller_cookie_ && equals_ignore_case(without_line_breaks(name), "Cookie"))
        caller_cookie_ = &value;
    take_own_cookies();
    const std::string origin = origin_of(request_.url);
    for (int redirects = 0;; ++redirects) {
      const bool home = origin_of(hop.url) == origin;
      if (!transfer(hop, home, redirects == 0)) break;
      note_removed_own_cookies(hop.url);
      char* location = nullptr;
      curl_easy_getinfo(easy_.get(), CURLINFO_REDIRECT_URL, &location);
      if (!request_.follow_redirects || !location || response_.status < 300 ||
          response_.status > 399)
        break;
      if (!is_web_scheme(location)) {
        fail(HttpFailure::redirect_refused, "redirect to a refused scheme", hop.url);
        break;
      }
      if (redirects == kHttpMaxRedirects) {
        fail(HttpFailure::too_many_redirects, "too many redirects", hop.url);
        break;
      }
      next_hop(hop, location);
    }
    if (response_.ok) {
      keep_site_cookies();
    } else {
      response_.status = 0;
      response_.headers.clear();
      response_.redirect_headers.clear();
      response_.body.clear();
    }
    return std::move(response_);
  }

 private:
  void set_common_options() {
    CURL* h = easy_.get();
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty jar in memory, the handle's own: nothing is read from or written to a file.
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request_.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request_.ca_file.c_str());
    if (request_.connect_timeout_ms > 0)
      curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, request_.connect_timeout_ms);
    // A length announced beyond the limit ends the transfer before its body.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(request_.max_response_bytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &receiver_);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &receiver_);
    if (!request_.proxy.empty()) {
      curl_easy_setopt(h, CURLOPT_PROXY, request_.proxy.c_str());
      if (!request_.proxy_user.empty()) {
        curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, request_.proxy_user.c_str());
        curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, request_.proxy_password.c_str());
      }
    } else {
      // Only the proxy given here is used, never one from the environment.
      curl_easy_setopt(h, CURLOPT_PROXY, "");
    }
  }

  // The options that change from hop to hop. The caller's cookie header goes as it is with the
  // first request only, its items after that as own_cookie_for leaves them; the server
  // credentials go only to the address's own scheme, host and port.
  void set_hop_options(const Hop& hop, bool home, bool first) {
    CURL* h = easy_.get();
    curl_easy_setopt(h, CURLOPT_URL, hop.url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
    if (hop.method == "HEAD") {
      curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (hop.method == "POST" || !hop.body.empty()) {
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body.size()));
      curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, hop.body.c_str());
      if (hop.method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
    }

    curl_slist* list = nullptr;
    auto add = [&list](const std::string& name, const std::string& value) {
      // "Name;" is libcurl's way to send a header with an empty value ("Name:" would remove it).
      list = curl_slist_append(list, (value.empty() ? name + ";" : name + ": " + value).c_str());
    };
    for (const auto& [name, value] : request_.headers) {
      std::string n = without_line_breaks(name);
      if (n.empty()) continue;
      // Only the first cookie header, and only with the first request.
      if (equals_ignore_case(n, "Cookie") && (!first || &value != caller_cookie_)) continue;
      if (equals_ignore_case(n, "Referer")) {
        if (std::optional<std::string> referer =
                referer_to(without_line_breaks(value), hop.url, home))
          add(n, *referer);
        continue;
      }
      add(n, without_line_breaks(value));
    }
    // No "Expect: 100-continue" round trip before a body.
    list = curl_slist_append(list, "Expect:");
    headers_.reset(list);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers_.get());
    // libcurl sends it after the jar's cookies, on the same line.
    const std::string own = first ? std::string() : own_cookie_for(hop.url);
    curl_easy_setopt(h, CURLOPT_COOKIE, own.empty() ? nullptr : own.c_str());

    const bool credentials = home && !request_.server_user.empty();
    curl_easy_setopt(h, CURLOPT_USERNAME, credentials ? request_.server_user.c_str() : nullptr);
    curl_easy_setopt(h, CURLOPT_PASSWORD, credentials ? request_.server_password.c_str() : nullptr);
  }

  // Runs one hop to its end. True when a whole response arrived.
  bool transfer(const Hop& hop, bool home, bool first) {
    CURL* h = easy_.get();
    response_.headers.clear();
    response_.body.clear();
    set_hop_options(hop, home, first);
    // The multi interface lets the wait be cut short: a stop request, a stalled phase and the
    // deadline are noticed at every poll.
    curl_multi_add_handle(multi_, h);
    auto last_progress = Clock::now();
    curl_off_t moved = bytes_moved(h);
    bool was_connected = false;
    const auto stall_limit = std::chrono::milliseconds(request_.transfer_timeout_ms);
    bool done = false;
    for (;;) {
      int running = 0;
      if (curl_multi_perform(multi_, &running) != CURLM_OK) {
        fail(HttpFailure::network, "transfer failed", hop.url);
        break;
      }
      if (running == 0) {
        done = true;
        break;
      }
      if (stop_requested()) {
        fail(HttpFailure::stopped, "stopped", hop.url);
        break;
      }
      const auto now = Clock::now();
      if (now >= deadline_) {
        fail(HttpFailure::timed_out, "the exchange ran out of time", hop.url);
        break;
      }
      curl_off_t now_moved = bytes_moved(h);
      bool now_connected = connected(h);
      if (now_moved != moved || now_connected != was_connected) {
        moved = now_moved;
        was_connected = now_connected;
        last_progress = now;
      } else if (now_connected && request_.transfer_timeout_ms > 0 &&
                 now - last_progress >= stall_limit) {
        fail(HttpFailure::timed_out, "timed out waiting for the server", hop.url);
        break;
      }
      curl_multi_poll(multi_, nullptr, 0, 50, nullptr);
    }
    if (!done) {
      curl_multi_remove_handle(multi_, h);
      return false;
    }
    int left = 0;
    CURLcode result = CURLE_FAILED_INIT;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left))
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) result = msg->data.result;
    curl_multi_remove_handle(multi_, h);
    if (result != CURLE_OK) {
      fail(receiver_.over_limit ? HttpFailure::too_large : failure_of(result),
           curl_easy_strerror(result), hop.url);
      return false;
    }
    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    response_.status = static_cast<int>(code);
    response_.ok = true;
    return true;
  }

  // The caller's cookie items, the first of each name. They stay out of the jar: it would refuse
  // some (a name with a prefix that asks for https) and cut a long cookie line short, while they
  // are the caller's to send as they are.
  void take_own_cookies() {
    if (!caller_cookie_) return;
    std::unordered_set<std::string> names;
    for (const std::string& raw : split_text(without_line_breaks(*caller_cookie_), ";")) {
      const std::string item = trim_text(raw);
      const std::string name = cookie_name(item);
      if (item.find('=') == std::string::npos || name.empty() || !names.insert(name).second)
        continue;
      own_.push_back({name, item});
    }
  }

  // The names of the caller's cookies that the answer just in removed from the caller's host,
  // as the jar would have removed cookies of that host for every path.
  void note_removed_own_cookies(const std::string& url) {
    if (own_.empty()) return;
    const std::string scheme = url_part(url, CURLUPART_SCHEME);
    const std::string host = jar_host(url);
    const std::string path = url_part(url, CURLUPART_PATH);
    const std::string own_host = jar_host(request_.url);
    const long long now = static_cast<long long>(std::time(nullptr));
    for (const std::string& value : set_cookie_values(response_.headers)) {
      std::string name = removed_host_cookie(value, scheme, host, path, own_host, now);
      if (!name.empty()) removed_.insert(std::move(name));
    }
  }

  // The caller's cookies for a later request to its own host (any port, as a cookie of that host
  // goes): all but those removed along the way and those of a name the jar sends this request, so
  // that no name goes twice. Never over http when the address is https: the caller's text may
  // hold what Secure cookies of earlier exchanges left in it, and it keeps no attributes.
  std::string own_cookie_for(const std::string& url) {
    if (own_.empty() || jar_host(url) != jar_host(request_.url) ||
        (is_https(request_.url) && !is_https(url)))
      return {};
    std::unordered_set<std::string> sent_by_jar;
    for (const JarCookie& c : jar_cookies_for(url)) sent_by_jar.insert(c.name);
    std::string text;
    for (const OwnCookie& c : own_)
      if (!removed_.contains(c.name) && !sent_by_jar.contains(c.name))
        text += (text.empty() ? "" : "; ") + c.item;
    return text;
  }

  // The cookies of the jar that go to the address, in the jar's order.
  std::vector<JarCookie> jar_cookies_for(const std::string& url) {
    curl_slist* listed = nullptr;
    curl_easy_getinfo(easy_.get(), CURLINFO_COOKIELIST, &listed);
    std::unique_ptr<curl_slist, ListDeleter> jar(listed);
    const std::string scheme = url_part(url, CURLUPART_SCHEME);
    const std::string host = jar_host(url);
    const std::string path = url_part(url, CURLUPART_PATH);
    const long long now = static_cast<long long>(std::time(nullptr));
    std::vector<JarCookie> cookies;
    for (const curl_slist* l = jar.get(); l; l = l->next) {
      std::optional<JarCookie> c = parse_jar_line(l->data);
      if (c && cookie_goes_to(*c, scheme, host, path, now)) cookies.push_back(std::move(*c));
    }
    return cookies;
  }

  // What the jar holds for the address asked, for the caller to keep (see HttpResponse).
  void keep_site_cookies() {
    // A name ranks by the latest response that set it, then by its place in that response.
    std::unordered_map<std::string, size_t> rank;
    for (const std::string& name : names_set_by(response_.headers)) rank.emplace(name, rank.size());
    for (auto hop = response_.redirect_headers.rbegin(); hop != response_.redirect_headers.rend();
         ++hop)
      for (const std::string& name : names_set_by(*hop)) rank.emplace(name, rank.size());
    auto rank_of = [&rank](const JarCookie& c) {
      auto at = rank.find(c.name);
      return at == rank.end() ? rank.size() : at->second;
    };
    std::vector<JarCookie> set = jar_cookies_for(request_.url);
    std::stable_sort(set.begin(), set.end(), [&rank_of](const JarCookie& a, const JarCookie& b) {
      return rank_of(a) < rank_of(b);
    });
    for (const JarCookie& c : set)
      response_.site_cookies +=
          (response_.site_cookies.empty() ? "" : "; ") + c.name + "=" + c.value;
    for (const OwnCookie& c : own_)
      if (removed_.contains(c.name)) response_.removed_cookies.push_back(c.name);
  }

  // The hop after a redirect: the method changes as browsers change it (303 to a GET; 301 and
  // 302 turn a POST into a GET).
  void next_hop(Hop& hop, const char* location) {
    response_.redirect_headers.push_back(std::move(response_.headers));
    const int status = response_.status;
    if ((status == 303 && hop.method != "HEAD") ||
        ((status == 301 || status == 302) && hop.method == "POST")) {
      hop.method = "GET";
      hop.body.clear();
    }
    hop.url = location;
    response_.ok = false;
    response_.status = 0;
  }

  void fail(HttpFailure failure, std::string error, const std::string& url) {
    response_.ok = false;
    response_.failure = failure;
    response_.error = std::move(error);
    response_.failed_host = utf8_to_gbk(url_part(url, CURLUPART_HOST, CURLU_URLDECODE));
  }

  const HttpRequest& request_;
  HttpResponse response_;
  Receiver receiver_;
  const Clock::time_point deadline_;
  std::unique_ptr<CURL, EasyDeleter> easy_;
  CURLM* multi_ = nullptr;  // the thread's
  std::unique_ptr<curl_slist, ListDeleter> headers_;
  const std::string* caller_cookie_ = nullptr;  // the value of the request's first Cookie header
  struct OwnCookie {
    std::string name;
    std::string item;  // "name=value" as the caller wrote it
  };
  std::vector<OwnCookie> own_;
  std::unordered_set<std::string> removed_;  // names of own_ an answer removed
};

std::string failure_reason(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::none:
    case HttpFailure::stopped:
      return {};
    case HttpFailure::bad_address:
      return "网址无效"_gbk;
    case HttpFailure::unknown_host:
      return "无法解析主机名"_gbk;
    case HttpFailure::refused:
      return "连接被拒绝"_gbk;
    case HttpFailure::timed_out:
      return "请求超时"_gbk;
    case HttpFailure::too_large:
      return "页面过大，已停止接收"_gbk;
    case HttpFailure::certificate:
      return "证书校验失败"_gbk;
    case HttpFailure::tls:
      return "加密连接失败"_gbk;
    case HttpFailure::redirect_refused:
      return "重定向到不支持的协议"_gbk;
    case HttpFailure::too_many_redirects:
      return "重定向次数过多"_gbk;
    case HttpFailure::network:
      return "网络连接出错"_gbk;
  }
  return {};
}

}  // namespace

std::string wire_url(std::string_view gbk_url) {
  std::string utf8 = gbk_to_utf8(gbk_url);
  std::string out;
  out.reserve(utf8.size());
  for (unsigned char c : utf8) {
    if (c >= 0x80 || c == ' ')
      out += percent_byte(c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

HttpResponse http_exchange(const HttpRequest& request) {
  return Exchange(request).run();
}

std::string http_failure_text(HttpFailure failure, std::string_view host) {
  std::string reason = failure_reason(failure);
  if (reason.empty()) return {};
  std::string text = "请求失败："_gbk + reason;
  if (!host.empty()) text += " (" + std::string(host) + ")";
  return text;
}

}  // namespace platform
