// The SMTP client of the alert mail and of the options window's account test.
//
// The login goes through libcurl (EHLO, then STARTTLS, certificate and host verified; AUTH
// LOGIN, or AUTH PLAIN when the server offers only that) and counts only when the server
// answers 235; a server that offers no login fails. The password travels only over TLS: on
// port 465 TLS from the start, on any other port STARTTLS is required, and a server that does
// not offer it, refuses it or shows a certificate that does not verify gets no credentials and
// no message. The message then goes over the same connection. Each reply is awaited at most
// reply_timeout_ms. The password and the encoded credentials never reach any log or result
// text. Synchronous on the calling thread; a worker's stop request ends the waits.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kSmtpReplyTimeoutMs = 2000;
inline constexpr long kSmtpPort = 25;
inline constexpr long kSmtpsPort = 465;  // TLS from the first byte

struct SmtpAccount {
  std::string host;  // "smtp." + the mail domain
  long port = kSmtpPort;
  std::string user;
  std::string password;
  std::string ca_file = {};  // empty: the system's certificate store
};

class SmtpClient {
 public:
  explicit SmtpClient(int reply_timeout_ms = kSmtpReplyTimeoutMs);
  ~SmtpClient();  // ends an open connection with QUIT
  SmtpClient(const SmtpClient&) = delete;
  SmtpClient& operator=(const SmtpClient&) = delete;

  // Connects and logs in; a connection still open is ended with QUIT first. An empty user or
  // password, or a host that is not a plain host name, is refused without connecting.
  bool connect(const SmtpAccount& account);

  // Sends one message to one address over the logged-in connection. Empty on success, else
  // the server's failing reply or one of the client's own texts ("未连接到SMTP服务器!", ...).
  // A failure ends the connection.
  std::string send(std::string_view subject, std::string_view body, std::string_view to,
                   std::string_view from);

  // Says QUIT, awaits the answer and closes; nothing when not connected.
  void quit();

  bool connected() const { return session_ != nullptr; }

  // Why the last connect failed: the server's reply or one of the client's texts.
  const std::string& connect_error() const { return connect_error_; }
  // True when the last connect failed for want of a verified TLS connection
  // ("服务器不支持加密连接!" or "证书校验失败!"): the credentials were not sent.
  bool refused_unencrypted() const { return refused_unencrypted_; }

 private:
  struct Session;
  std::string fail(std::string text);

  int reply_timeout_ms_;
  std::unique_ptr<Session> session_;
  std::string connect_error_;
  bool refused_unencrypted_ = false;
};

// The options window's account test: log in, say QUIT, close. True when the login was
// accepted. An empty user, password or host is refused before connecting. When no verified
// TLS connection could be made, `unencrypted` (when given) takes the client's text for it.
bool smtp_test_login(const SmtpAccount& account, int reply_timeout_ms = kSmtpReplyTimeoutMs,
                     std::string* unencrypted = nullptr);

}  // namespace platform
