/*
 * Serves HTTP, optionally over TLS, on a loopback port from one background thread, one connection
 * at a time. The constructor binds a free port and starts serve(), which polls the listener so it
 * notices the destructor setting stopping_. Each connection is read until its headers and
 * Content-Length body are in, then recorded in requests_ and answered with the current handler's
 * reply. Tests share the handler and the record under mutex_. A reply can stall, drip byte by
 * byte, or stream without end until the client hangs up or the server stops.
 */
#include "tests/support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/text.h"

namespace test_support {
namespace {

// Waits up to 50 ms for fd to become readable.
bool readable(int fd) {
  // The 50 ms timeout bounds how long serve() goes without checking stopping_.
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 50) > 0;
}

// Any status other than these three goes out with the phrase "Status".
std::string reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    default:
      return "Status";
  }
}

}  // namespace

std::string ReceivedRequest::header(const std::string& name) const {
  for (const std::string& line : header_lines) {
    auto colon = line.find(':');
    // The colon must sit exactly where the name ends and case is ignored, so "Cookie" matches
    // "cookie: x" but not "Cookie2: x". The first match wins; no match, or a value of only spaces,
    // gives "".
    if (colon == name.size() && strncasecmp(line.c_str(), name.c_str(), colon) == 0) {
      auto start = line.find_first_not_of(' ', colon + 1);
      return start == std::string::npos ? std::string() : line.substr(start);
    }
  }
  return {};
}

std::string ReceivedRequest::cookies() const {
  // "b=2; a=1" comes back as "a=1; b=2", whatever order the client sent.
  std::vector<std::string> items = platform::split_text(header("Cookie"), "; ");
  std::sort(items.begin(), items.end());
  std::string joined;
  for (const std::string& item : items) joined += (joined.empty() ? "" : "; ") + item;
  return joined;
}

HttpServer::HttpServer(Handler handler, bool tls) : tls_(tls), handler_(std::move(handler)) {
  // The port and listener are set before the thread starts, so serve() never polls an unopened
  // socket.
  listener_ = listen_on_loopback(port_);
  thread_ = std::thread([this] { serve(); });
}

HttpServer::~HttpServer() {
  // The thread sees stopping_ within one poll timeout, or at the next turn of a receive or send
  // loop; the listener closes only after the join.
  stopping_ = true;
  thread_.join();
  close(listener_);
}

std::string HttpServer::url(const std::string& path) const {
  return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + path;
}

std::string HttpServer::url_as(const std::string& host, const std::string& path) const {
  return (tls_ ? "https://" : "http://") + host + ":" + std::to_string(port_) + path;
}

std::vector<ReceivedRequest> HttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void HttpServer::set_handler(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void HttpServer::serve() {
  while (!stopping_) {
    if (!readable(listener_)) continue;
    int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) continue;
    Stream connection(fd);
    if (!tls_ || connection.start_tls()) answer(connection);
  }
}

void HttpServer::answer(Stream& connection) {
  std::string data;
  size_t header_end = std::string::npos;
  size_t body_size = 0;
  for (;;) {
    // Complete once the blank line has arrived and body_size more bytes follow it. For example,
    // header_end 40 and Content-Length 10 need 54 bytes.
    if (header_end != std::string::npos && data.size() >= header_end + 4 + body_size) break;
    if (stopping_) return;
    bool idle = false;
    if (!connection.receive(data, idle)) return;
    // An idle receive loops back to check stopping_ again.
    if (idle) continue;
    // Headers are parsed early only for Content-Length; a missing or bad value reads as 0 through
    // atoll.
    if (header_end == std::string::npos &&
        (header_end = data.find("\r\n\r\n")) != std::string::npos) {
      ReceivedRequest probe;
      size_t at = data.find("\r\n") + 2;
      // The +2 bound takes in the last header line, whose "\r\n" starts at header_end.
      while (at < header_end + 2) {
        size_t eol = data.find("\r\n", at);
        probe.header_lines.push_back(data.substr(at, eol - at));
        at = eol + 2;
      }
      body_size = static_cast<size_t>(std::atoll(probe.header("Content-Length").c_str()));
    }
  }
  ReceivedRequest request;
  size_t eol = data.find("\r\n");
  std::string request_line = data.substr(0, eol);
  size_t sp1 = request_line.find(' ');
  // "GET /a HTTP/1.1" gives method "GET" and target "/a".
  size_t sp2 = request_line.find(' ', sp1 + 1);
  request.method = request_line.substr(0, sp1);
  request.target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
  size_t at = eol + 2;
  while (at < header_end + 2) {
    size_t next = data.find("\r\n", at);
    request.header_lines.push_back(data.substr(at, next - at));
    at = next + 2;
  }
  request.body = data.substr(header_end + 4, body_size);

  // The handler is copied under the lock and called outside it, so set_handler and requests() are
  // not held up while it runs.
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    handler = handler_;
  }
  send_reply(connection, request, handler(request));
}

void HttpServer::send_reply(Stream& connection, const ReceivedRequest& request,
                            const Reply& reply) {
  // A stalled reply sends nothing and holds the connection until the server stops.
  if (reply.stall) {
    while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return;
  }
  std::string head =
      "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
  for (const std::string& line : reply.header_lines) head += line + "\r\n";
  // An endless body has no Content-Length, so with Connection: close the client reads until the
  // connection ends.
  if (!reply.endless) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  head += "Connection: close\r\n\r\n";
  // A HEAD reply keeps the full body's Content-Length but sends only the head.
  if (request.method == "HEAD") {
    connection.send_all(head);
    return;
  }
  if (reply.endless) {
    // Until the client hangs up or the server stops.
    std::string chunk;
    // The body, or one list item when it is empty, is repeated to at least 64 KiB.
    while (chunk.size() < 65536)
      chunk += reply.body.empty() ? std::string("<li>x</li>") : reply.body;
    if (!connection.send_all(head)) return;
    while (!stopping_ && connection.send_all(chunk)) {
    }
    return;
  }
  // The body goes out one byte per drip_ms milliseconds, and stops early when the server stops or
  // a send fails.
  if (reply.drip_ms > 0) {
    if (!connection.send_all(head)) return;
    for (char c : reply.body) {
      if (stopping_ || !connection.send_all(std::string(1, c))) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(reply.drip_ms));
    }
    return;
  }
  connection.send_all(head + reply.body);
}

int listen_on_loopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, read back through getsockname.
  addr.sin_port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0)
    std::abort();
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

// A loopback port that had a listener a moment ago and has none now.
int closed_port() {
  int port = 0;
  int fd = listen_on_loopback(port);
  close(fd);
  return port;
}

}  // namespace test_support
