#include "platform/http.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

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

size_t on_body(char* data, size_t size, size_t count, void* user) {
  static_cast<HttpResponse*>(user)->body.append(data, size * count);
  return size * count;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* response = static_cast<HttpResponse*>(user);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // Every status line starts a new response (a redirect, an interim 100); the text keeps the
  // headers of the last one only.
  if (line.substr(0, 5) == "HTTP/") {
    response->headers.clear();
  } else if (!line.empty()) {
    response->headers.append(line);
    response->headers.append("\r\n");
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

}  // namespace

std::string wire_url(std::string_view gbk_url) {
  static const char hex[] = "0123456789ABCDEF";
  std::string utf8 = gbk_to_utf8(gbk_url);
  std::string out;
  out.reserve(utf8.size());
  for (unsigned char c : utf8) {
    if (c >= 0x80 || c == ' ') {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

HttpResponse http_exchange(const HttpRequest& request) {
  global_init();
  HttpResponse response;
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  CURLM* multi = thread_multi();
  if (!easy || !multi) {
    response.error = "libcurl could not be initialised";
    return response;
  }
  CURL* h = easy.get();
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.ca_file.c_str());
  if (request.connect_timeout_ms > 0)
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &response);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &response);

  if (request.method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (request.method == "POST" || !request.body.empty()) {
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    if (request.method != "POST")
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  curl_slist* list = nullptr;
  for (const auto& [name, value] : request.headers) {
    std::string n = without_line_breaks(name);
    std::string v = without_line_breaks(value);
    if (n.empty()) continue;
    // "Name;" is libcurl's way to send a header with an empty value ("Name:" would remove it).
    list = curl_slist_append(list, (v.empty() ? n + ";" : n + ": " + v).c_str());
  }
  // No "Expect: 100-continue" round trip before a body.
  list = curl_slist_append(list, "Expect:");
  std::unique_ptr<curl_slist, ListDeleter> headers(list);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

  if (!request.proxy.empty()) {
    curl_easy_setopt(h, CURLOPT_PROXY, request.proxy.c_str());
    if (!request.proxy_user.empty()) {
      curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, request.proxy_user.c_str());
      curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, request.proxy_password.c_str());
    }
  } else {
    // Only the proxy given here is used, never one from the environment.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
  }
  if (!request.server_user.empty()) {
    curl_easy_setopt(h, CURLOPT_USERNAME, request.server_user.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, request.server_password.c_str());
  }

  // The multi interface lets the wait be cut short: a stop request and a stalled phase are
  // noticed at every poll.
  curl_multi_add_handle(multi, h);
  auto last_progress = Clock::now();
  curl_off_t moved = bytes_moved(h);
  bool was_connected = false;
  const auto stall_limit = std::chrono::milliseconds(request.transfer_timeout_ms);
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      response.error = "transfer failed";
      break;
    }
    if (running == 0) break;
    if (stop_requested()) {
      response.error = "stopped";
      break;
    }
    curl_off_t now_moved = bytes_moved(h);
    bool now_connected = connected(h);
    if (now_moved != moved || now_connected != was_connected) {
      moved = now_moved;
      was_connected = now_connected;
      last_progress = Clock::now();
    } else if (now_connected && request.transfer_timeout_ms > 0 &&
               Clock::now() - last_progress >= stall_limit) {
      response.error = "timed out waiting for the server";
      break;
    }
    curl_multi_poll(multi, nullptr, 0, 50, nullptr);
  }

  if (response.error.empty()) {
    int left = 0;
    CURLcode result = CURLE_FAILED_INIT;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left))
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) result = msg->data.result;
    if (result == CURLE_OK) {
      long code = 0;
      curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
      response.status = static_cast<int>(code);
      response.ok = true;
    } else {
      response.error = curl_easy_strerror(result);
    }
  }
  curl_multi_remove_handle(multi, h);
  if (!response.ok) {
    response.status = 0;
    response.headers.clear();
    response.body.clear();
  }
  return response;
}

}  // namespace platform
