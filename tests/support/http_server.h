// A loopback HTTP server for tests: listens on 127.0.0.1 on a port of its own, answers one
// connection at a time on a thread of its own with what the handler returns (also the hostile
// ways: silence, an endless body, a drip), optionally over TLS, and records every request.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tls_stream.h"

namespace test_support {

struct ReceivedRequest {
  std::string method;
  std::string target;                     // as on the request line
  std::vector<std::string> header_lines;  // "Name: value", in the order received
  std::string body;

  // The value of the first header with this name (ASCII case ignored); empty without one.
  std::string header(const std::string& name) const;
  // The items of the Cookie header sorted, joined by "; ": a jar's order is its own.
  std::string cookies() const;
};

struct Reply {
  int status = 200;
  std::vector<std::string> header_lines;  // besides Content-Length and Connection
  std::string body;
  bool stall = false;    // accept the request and never answer (until the server stops)
  bool endless = false;  // headers without a length, then the body over and over, without end
  int drip_ms = 0;       // above 0: the body one byte every drip_ms milliseconds

  static Reply stalled() {
    Reply r;
    r.stall = true;
    return r;
  }
};

// Holds a handler's answers until the test lets them go: a page then comes after what the test
// did first, however fast or slow the machine. Declared before the server that waits at it.
class Gate {
 public:
  // Lets the next answer go.
  void let_one_go() { ++allowed_; }
  // Lets every answer go, from now on.
  void open() { allowed_ = kEvery; }
  // In a handler, on the server's thread.
  void wait() {
    const int turn = ++waiting_;
    while (allowed_ < turn) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  static constexpr int kEvery = 1 << 30;
  std::atomic<int> allowed_{0};
  int waiting_ = 0;
};

class HttpServer {
 public:
  using Handler = std::function<Reply(const ReceivedRequest&)>;

  // With tls, every connection is TLS with the certificate of test_ca_file().
  explicit HttpServer(Handler handler, bool tls = false);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:port" + path ("https://" with tls).
  std::string url(const std::string& path = "/") const;
  // The same server under another host name: "localhost", or any name under ".localhost", which
  // libcurl resolves to the loopback address itself. Each name is a host of its own to cookies.
  std::string url_as(const std::string& host, const std::string& path = "/") const;
  std::vector<ReceivedRequest> requests() const;
  void set_handler(Handler handler);

 private:
  void serve();
  void answer(Stream& connection);
  void send_reply(Stream& connection, const ReceivedRequest& request, const Reply& reply);

  bool tls_ = false;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  Handler handler_;
  std::vector<ReceivedRequest> requests_;
  std::thread thread_;
};

// A socket listening on 127.0.0.1 on a free port, which it writes into `port`.
int listen_on_loopback(int& port);

// A port on 127.0.0.1 where nothing listens.
int closed_port();

}  // namespace test_support
