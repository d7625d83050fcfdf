// A loopback SMTP server for tests: listens on 127.0.0.1 on a port of its own, serves one
// connection at a time on its own thread as its script says, and records what each client did.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tls_stream.h"

namespace test_support {

struct SmtpScript {
  // Announced in the EHLO reply, one per line after STARTTLS: "AUTH LOGIN PLAIN", "SIZE 1000"...
  std::vector<std::string> extensions = {"AUTH LOGIN PLAIN"};
  // STARTTLS is offered before TLS began; its reply, then the handshake with the certificate of
  // test_ca_file() when the reply is 220. Without a handshake the server answers with bytes
  // that are no TLS and hangs up.
  bool offer_starttls = true;
  std::string starttls_reply = "220 2.0.0 Ready to start TLS";
  bool handshake = true;
  std::string auth_reply = "235 2.7.0 Authentication successful";
  std::string rcpt_reply = "250 2.1.5 Ok";
  // The verb ("MAIL", "DATA", ...) whose reply never comes; "GREETING": no greeting at all.
  std::string stall_at;
};

struct SmtpSession {
  std::vector<std::string> commands;  // every line sent outside DATA, credentials included
  bool secure = false;                // TLS began
  std::string cleartext;              // every byte received before TLS, as it arrived
  std::string mechanism;              // "LOGIN" or "PLAIN"
  std::string user;                   // decoded from the login
  std::string password;
  std::vector<std::string> messages;  // what followed each DATA, "." unstuffed, without the end
  bool quit = false;
};

class SmtpServer {
 public:
  explicit SmtpServer(SmtpScript script = {});
  ~SmtpServer();
  SmtpServer(const SmtpServer&) = delete;
  SmtpServer& operator=(const SmtpServer&) = delete;

  int port() const { return port_; }
  std::vector<SmtpSession> sessions() const;

 private:
  void serve();
  void converse(Stream& connection);
  bool read_line(Stream& connection, std::string& buffer, std::string& line);
  void update(const std::function<void(SmtpSession&)>& change);

  SmtpScript script_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<SmtpSession> sessions_;
  std::thread thread_;
};

// A received message taken apart: header values unfolded, the subject's encoded words and a
// base64 body decoded to their bytes.
struct ParsedMail {
  std::vector<std::pair<std::string, std::string>> headers;
  std::string subject;
  std::string body;
  std::string header(const std::string& name) const;  // ASCII case ignored; empty when absent
};
ParsedMail parse_mail(const std::string& message);

}  // namespace test_support
