/*
 * Runs a scripted SMTP server. The constructor binds a loopback listener on a port the kernel
 * picks and starts serve on its own thread. serve accepts one connection at a time, adds an empty
 * SmtpSession and hands the connection to converse. converse reads CRLF lines through read_line
 * and answers by verb, recording into the newest session through update, which takes the mutex
 * that sessions() also takes. The destructor sets stopping_, which serve and read_line check
 * between 50 ms waits. parse_mail splits a recorded message into headers, a decoded subject and a
 * body.
 */
#include "tests/support/smtp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <cstdlib>

namespace test_support {
namespace {

std::string from_base64(const std::string& text) {
  return QByteArray::fromBase64(QByteArray::fromStdString(text)).toStdString();
}

std::string upper_verb(const std::string& line) {
  std::string verb = line.substr(0, line.find(' '));
  for (char& c : verb) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return verb;
}

void say(Stream& connection, const std::string& line) {
  connection.send_all(line + "\r\n");
}

}  // namespace

SmtpServer::SmtpServer(SmtpScript script) : script_(std::move(script)) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The zeroed addr asks for port 0, so the kernel chooses a free port and getsockname reads it
  // back.
  if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listener_, 8) != 0)
    std::abort();
  socklen_t len = sizeof addr;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // The thread starts only after listener_ and port_ are set, since serve polls listener_ at once.
  thread_ = std::thread([this] { serve(); });
}

SmtpServer::~SmtpServer() {
  // serve and read_line look at stopping_ between waits, so the join returns once the thread next
  // checks.
  stopping_ = true;
  thread_.join();
  close(listener_);
}

std::vector<SmtpSession> SmtpServer::sessions() const {
  std::lock_guard lock(mutex_);
  return sessions_;
}

// Always changes the last session: serve adds one before each converse, so back() is the current
// connection's.
void SmtpServer::update(const std::function<void(SmtpSession&)>& change) {
  std::lock_guard lock(mutex_);
  change(sessions_.back());
}

void SmtpServer::serve() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    // On a timeout or an error the loop goes back and checks stopping_ again.
    if (poll(&p, 1, 50) <= 0) continue;
    int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) continue;
    {
      std::lock_guard lock(mutex_);
      // Added before conversing, so even a client that sends nothing leaves a session behind.
      sessions_.emplace_back();
    }
    Stream connection(fd);
    converse(connection);
    // Taken after converse, so it holds every byte received before TLS. Without STARTTLS that
    // includes the credentials.
    update([&](SmtpSession& s) { s.cleartext = connection.cleartext(); });
  }
}

// False when the client closed or the server stops.
bool SmtpServer::read_line(Stream& connection, std::string& buffer, std::string& line) {
  // Complete lines already in buffer are served first, so several commands that arrived in one
  // read are handled one by one.
  for (;;) {
    auto eol = buffer.find("\r\n");
    if (eol != std::string::npos) {
      line = buffer.substr(0, eol);
      buffer.erase(0, eol + 2);
      return true;
    }
    if (stopping_) return false;
    bool idle = false;
    // An idle receive returns true and adds nothing, and the loop then checks stopping_ again.
    if (!connection.receive(buffer, idle)) return false;
  }
}

void SmtpServer::converse(Stream& connection) {
  std::string buffer, line;
  // Records every further line without answering, until the client closes or the server stops.
  auto stall = [&] {
    while (read_line(connection, buffer, line))
      update([&](SmtpSession& s) { s.commands.push_back(line); });
  };
  // "GREETING" is no verb, so it is checked before the 220 greeting is sent.
  if (script_.stall_at == "GREETING") return stall();
  say(connection, "220 127.0.0.1 ESMTP test");
  while (read_line(connection, buffer, line)) {
    update([&](SmtpSession& s) { s.commands.push_back(line); });
    std::string verb = upper_verb(line);
    // Checked after recording, so the stalled command still appears in commands.
    if (verb == script_.stall_at) return stall();
    if (verb == "EHLO") {
      std::vector<std::string> lines = {"127.0.0.1"};
      if (script_.offer_starttls && !connection.secure()) lines.push_back("STARTTLS");
      lines.insert(lines.end(), script_.extensions.begin(), script_.extensions.end());
      for (size_t i = 0; i < lines.size(); ++i)
        say(connection, (i + 1 < lines.size() ? "250-" : "250 ") + lines[i]);
    } else if (verb == "HELO" || verb == "MAIL" || verb == "RSET" || verb == "NOOP") {
      say(connection, "250 2.0.0 Ok");
    } else if (verb == "STARTTLS" && !connection.secure()) {
      say(connection, script_.starttls_reply);
      // A reply that does not start with 220 refuses TLS, and the conversation goes on in the
      // clear.
      if (script_.starttls_reply.rfind("220", 0) != 0) continue;
      if (!script_.handshake) {
        say(connection, "this is not a TLS handshake");
        return;
      }
      // Whatever came before the handshake is forgotten, as the protocol wants.
      buffer.clear();
      if (!connection.start_tls()) return;
      update([](SmtpSession& s) { s.secure = true; });
    } else if (verb == "AUTH") {
      // Takes the word after "AUTH ", so "AUTH PLAIN abc" gives PLAIN. An initial response after
      // it is not used, and the server still sends its own challenge.
      std::string mechanism = upper_verb(line.substr(5));
      std::string user, password;
      // LOGIN takes the user and the password in two rounds, each as a base64 line after a 334
      // challenge.
      if (mechanism == "LOGIN") {
        say(connection, "334 VXNlcm5hbWU6");
        if (!read_line(connection, buffer, line)) return;
        user = from_base64(line);
        say(connection, "334 UGFzc3dvcmQ6");
        if (!read_line(connection, buffer, line)) return;
        password = from_base64(line);
      } else {
        say(connection, "334 ");
        if (!read_line(connection, buffer, line)) return;
        std::string plain = from_base64(line);  // authzid NUL user NUL password
        auto first = plain.find('\0');
        auto second = plain.find('\0', first + 1);
        // Without two NUL separators, user and password stay empty, but the mechanism is still
        // recorded.
        if (first != std::string::npos && second != std::string::npos) {
          user = plain.substr(first + 1, second - first - 1);
          password = plain.substr(second + 1);
        }
      }
      update([&](SmtpSession& s) {
        s.mechanism = mechanism;
        s.user = user;
        s.password = password;
      });
      say(connection, script_.auth_reply);
    } else if (verb == "RCPT") {
      say(connection, script_.rcpt_reply);
    } else if (verb == "DATA") {
      say(connection, "354 End data with <CR><LF>.<CR><LF>");
      std::string message;
      // Lines collect until a lone dot. A line starting with two dots loses one, so "..x" is
      // stored as ".x". A client that closes mid-message still gets what came recorded.
      while (read_line(connection, buffer, line) && line != ".")
        message += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\r\n";
      update([&](SmtpSession& s) { s.messages.push_back(message); });
      say(connection, "250 2.0.0 Ok: queued");
    } else if (verb == "QUIT") {
      update([](SmtpSession& s) { s.quit = true; });
      say(connection, "221 2.0.0 Bye");
      return;
    } else {
      say(connection, "502 5.5.2 Error: command not recognized");
    }
  }
}

std::string ParsedMail::header(const std::string& name) const {
  // The first match wins, so a repeated header yields its first value.
  for (const auto& [key, value] : headers)
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  return {};
}

ParsedMail parse_mail(const std::string& message) {
  ParsedMail mail;
  // The head ends at the first blank line. Without one, the whole message is head and the body is
  // empty.
  auto end = message.find("\r\n\r\n");
  std::string head = message.substr(0, end);
  std::string rest = end == std::string::npos ? std::string() : message.substr(end + 4);
  // Unfold: a line break followed by white space continues the header.
  std::string unfolded;
  for (size_t i = 0; i < head.size(); ++i) {
    // At a CRLF followed by a space or tab, i skips the CR and the loop's increment skips the LF.
    // The white space stays, so "Subject: a\r\n b" becomes "Subject: a b".
    if (head.compare(i, 2, "\r\n") == 0 && i + 2 < head.size() &&
        (head[i + 2] == ' ' || head[i + 2] == '\t')) {
      i += 1;
      continue;
    }
    unfolded += head[i];
  }
  size_t at = 0;
  // The <= lets the last line be read even with no CRLF after it; at then passes the end.
  while (at <= unfolded.size()) {
    size_t eol = unfolded.find("\r\n", at);
    if (eol == std::string::npos) eol = unfolded.size();
    std::string line = unfolded.substr(at, eol - at);
    auto colon = line.find(':');
    if (colon != std::string::npos) {
      // Only spaces after the colon are skipped, and a line without a colon yields no header.
      size_t value = line.find_first_not_of(' ', colon + 1);
      mail.headers.emplace_back(line.substr(0, colon),
                                value == std::string::npos ? "" : line.substr(value));
    }
    at = eol + 2;
  }
  // Encoded words "=?charset?B?text?=" become their bytes; the blanks between two words go.
  std::string subject = mail.header("Subject");
  bool after_word = false;
  for (size_t i = 0; i < subject.size();) {
    size_t q1, q2, close;
    // A word needs "=?", a charset, a letter between two more question marks, then "?=". Only the
    // text between the third "?" and "?=" is taken, and it is decoded as base64 whatever the
    // letter is.
    if (subject.compare(i, 2, "=?") == 0 && (q1 = subject.find('?', i + 2)) != std::string::npos &&
        (q2 = subject.find('?', q1 + 1)) != std::string::npos &&
        (close = subject.find("?=", q2 + 1)) != std::string::npos) {
      mail.subject += from_base64(subject.substr(q2 + 1, close - q2 - 1));
      i = close + 2;
      after_word = true;
      continue;
    }
    // Plain text runs to the next "=?" or the end. Between two encoded words a run of only spaces
    // is dropped, but " and " is kept.
    size_t next_word = subject.find("=?", i + 1);
    std::string between =
        subject.substr(i, next_word == std::string::npos ? std::string::npos : next_word - i);
    if (!(after_word && next_word != std::string::npos &&
          between.find_first_not_of(' ') == std::string::npos))
      mail.subject += between;
    // The search for the next word starts at i + 1, so a "=?" that is not a whole word becomes
    // plain text on the next pass.
    i += between.size();
    after_word = false;
  }
  // Only the base64 transfer encoding is decoded; with any other, the body stays as received.
  mail.body = strcasecmp(mail.header("Content-Transfer-Encoding").c_str(), "base64") == 0
                  ? from_base64(rest)
                  : rest;
  return mail;
}

}  // namespace test_support
