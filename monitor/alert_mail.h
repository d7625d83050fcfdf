// The alert mail: the new articles since the last alert, sent over SMTP with the account of
// the mail settings to "smtp." + the mail domain, port 25.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/smtp.h"

// Where the mail goes instead of "smtp." + the mail domain (tests use a loopback server).
struct AlertMailServer {
  std::string host;
  long port = platform::kSmtpPort;
  int reply_timeout_ms = platform::kSmtpReplyTimeoutMs;
  std::string ca_file = {};  // empty: the system's certificate store
};
void set_alert_mail_server(std::optional<AlertMailServer> server);

// "发现有新的文章，请到软件中查看！", the article lines (each "\r\n" + title + "：" + link) set
// apart by blank lines, then "By： \r\n" + the short time text.
std::string alert_mail_body(std::string_view article_lines);

// Sends the mail and says in the status box how it went. Synchronous on the calling thread. A
// server that offers no verified TLS connection gets neither the password nor the mail, and
// the status box says so ("邮件发送失败：服务器不支持加密连接!").
void send_alert_mail(std::string_view article_lines);
