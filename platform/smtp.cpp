#include "platform/smtp.h"

#include <curl/curl.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

#include "platform/smtp_message.h"
#include "platform/text.h"
#include "platform/threads.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Waits are cut into slices so that a stop request is seen promptly.
constexpr int kSliceMs = 100;
// Replies of a login: greeting, EHLO, STARTTLS, EHLO again, AUTH and its two challenges. libcurl
// bounds each reply in whole seconds only; this bounds the login as a whole in milliseconds.
constexpr int kLoginReplies = 7;

// What the server said during libcurl's login. Only the server's lines are kept: the
// client's lines carry the credentials, so of those only the verb is looked at.
struct LoginTrace {
  std::string partial;
  bool auth_offered = false;
  bool login_offered = false;
  bool plain_offered = false;
  int last_code = 0;
  std::string last_reply;

  void server_line(std::string_view line) {
    if (line.size() < 3) return;
    if (line.size() > 4 && (line[3] == '-' || line[3] == ' ')) {
      std::string lower = to_lower_ascii(line.substr(4));
      // libcurl reads only the "AUTH " form, so the old "AUTH=" form counts as no login.
      if (lower.rfind("auth ", 0) == 0) {
        auth_offered = true;
        for (const std::string& word : split_text(lower.substr(5), " ")) {
          if (word == "login") login_offered = true;
          if (word == "plain") plain_offered = true;
        }
      }
    }
    if (line.size() == 3 || line[3] != '-') {
      last_code = to_int(line.substr(0, 3));
      last_reply = std::string(line);
    }
  }
};

int on_debug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  auto* trace = static_cast<LoginTrace*>(user);
  if (type == CURLINFO_HEADER_OUT) {
    std::string verb = to_lower_ascii(std::string_view(data, std::min<size_t>(size, 5)));
    if (verb == "ehlo " || verb == "helo ") {
      // Capabilities are announced anew after STARTTLS.
      trace->auth_offered = trace->login_offered = trace->plain_offered = false;
    }
    return 0;
  }
  if (type != CURLINFO_HEADER_IN) return 0;
  trace->partial.append(data, size);
  std::size_t eol;
  while ((eol = trace->partial.find('\n')) != std::string::npos) {
    std::string line = trace->partial.substr(0, eol);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    trace->partial.erase(0, eol + 1);
    trace->server_line(line);
  }
  return 0;
}

// A host name or an IPv4 address: letters, digits, "-" and "." between non-empty labels.
// Anything else could change what the URL says.
bool is_plain_host(std::string_view host) {
  if (host.empty() || host.front() == '.' || host.back() == '.' ||
      host.find("..") != std::string_view::npos)
    return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
  });
}

struct Reply {
  enum class Wait { ok, timeout, network } wait = Wait::network;
  int code = 0;
  std::string text;  // the last line, the one with the code and a blank
};

}  // namespace

struct SmtpClient::Session {
  CURLM* multi = curl_multi_init();
  CURL* easy = curl_easy_init();
  LoginTrace trace;
  std::string received;  // bytes after the last complete reply

  ~Session() {
    // Removing a connect-only transfer closes its connection.
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
  }

  // libcurl's part: connect, greeting, EHLO, STARTTLS, login. `mechanism` is "LOGIN" or "PLAIN".
  CURLcode login(const SmtpAccount& account, const char* mechanism, int reply_timeout_ms) {
    const bool implicit_tls = account.port == kSmtpsPort;
    std::string url = std::string(implicit_tls ? "smtps://" : "smtp://") + account.host + ":" +
                      std::to_string(account.port) + "/";
    std::string options = std::string("AUTH=") + mechanism;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERNAME, account.user.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, account.password.c_str());
    curl_easy_setopt(easy, CURLOPT_LOGIN_OPTIONS, options.c_str());
    // Never the credentials in the clear: without TLS the login is not even tried.
    curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!account.ca_file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, account.ca_file.c_str());
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     static_cast<long>((reply_timeout_ms + 999) / 1000));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(reply_timeout_ms) * kLoginReplies);
    // The debug callback is the only way to see the server's replies during the login; with
    // it in place, verbose mode prints nothing.
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, on_debug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &trace);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    curl_multi_add_handle(multi, easy);

    CURLcode result = CURLE_OK;
    for (;;) {
      int running = 0;
      curl_multi_perform(multi, &running);
      int queued = 0;
      if (CURLMsg* message = curl_multi_info_read(multi, &queued);
          message && message->msg == CURLMSG_DONE) {
        result = message->data.result;
        break;
      }
      if (stop_requested()) {
        result = CURLE_ABORTED_BY_CALLBACK;
        break;
      }
      curl_multi_poll(multi, nullptr, 0, kSliceMs, nullptr);
    }
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);
    return result;
  }

  int socket() const {
    curl_socket_t fd = CURL_SOCKET_BAD;
    curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &fd);
    return fd == CURL_SOCKET_BAD ? -1 : static_cast<int>(fd);
  }

  // Waits for the socket in slices; false once the deadline passed or a stop was requested.
  bool wait_for(short events, Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || stop_requested()) return false;
    pollfd p{socket(), events, 0};
    if (p.fd < 0) return false;
    poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), kSliceMs)));
    return true;
  }

  bool send_all(std::string_view data, int timeout_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!data.empty()) {
      size_t sent = 0;
      CURLcode rc = curl_easy_send(easy, data.data(), data.size(), &sent);
      if (rc == CURLE_OK) {
        data.remove_prefix(sent);
      } else if (rc != CURLE_AGAIN || !wait_for(POLLOUT, deadline)) {
        return false;
      }
    }
    return true;
  }

  Reply read_reply(int timeout_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    Reply reply;
    for (;;) {
      // A reply ends with its line whose code is followed by a blank (or nothing).
      std::size_t start = 0, eol;
      while ((eol = received.find('\n', start)) != std::string::npos) {
        std::string line = received.substr(start, eol - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = eol + 1;
        if (line.size() < 4 || line[3] != '-') {
          received.erase(0, start);
          reply.wait = Reply::Wait::ok;
          reply.code = to_int(std::string_view(line).substr(0, 3));
          reply.text = line;
          return reply;
        }
      }
      char buffer[4096];
      size_t got = 0;
      CURLcode rc = curl_easy_recv(easy, buffer, sizeof buffer, &got);
      if (rc == CURLE_OK && got > 0) {
        received.append(buffer, got);
      } else if (rc == CURLE_AGAIN) {
        if (!wait_for(POLLIN, deadline)) {
          reply.wait = stop_requested() ? Reply::Wait::network : Reply::Wait::timeout;
          return reply;
        }
      } else {
        return reply;  // closed or broken
      }
    }
  }
};

SmtpClient::SmtpClient(int reply_timeout_ms) : reply_timeout_ms_(reply_timeout_ms) {}

SmtpClient::~SmtpClient() {
  quit();
}

bool SmtpClient::connect(const SmtpAccount& account) {
  quit();
  connect_error_.clear();
  refused_unencrypted_ = false;
  if (account.user.empty() || account.password.empty() || !is_plain_host(account.host) ||
      account.port <= 0 || account.port > 65535) {
    connect_error_ = "未连接到SMTP服务器!"_gbk;
    return false;
  }
  auto session = std::make_unique<Session>();
  // libcurl would choose PLAIN over LOGIN when both are offered: ask for LOGIN, and only when
  // the server turns out to offer PLAIN alone, log in again with that.
  CURLcode rc = session->login(account, "LOGIN", reply_timeout_ms_);
  if (rc == CURLE_LOGIN_DENIED && session->trace.plain_offered && !session->trace.login_offered) {
    session = std::make_unique<Session>();
    rc = session->login(account, "PLAIN", reply_timeout_ms_);
  }
  const LoginTrace& trace = session->trace;
  if (rc == CURLE_OK && trace.auth_offered && trace.last_code == 235) {
    session_ = std::move(session);
    return true;
  }
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      connect_error_ = "未连接到SMTP服务器!"_gbk;
      break;
    case CURLE_OPERATION_TIMEDOUT:
      connect_error_ = "接收数据超时!"_gbk;
      break;
    case CURLE_USE_SSL_FAILED:  // STARTTLS not offered, or refused
      connect_error_ = "服务器不支持加密连接!"_gbk;
      refused_unencrypted_ = true;
      break;
    case CURLE_PEER_FAILED_VERIFICATION:
      connect_error_ = "证书校验失败!"_gbk;
      refused_unencrypted_ = true;
      break;
    default:
      if (trace.last_code >= 400) {
        connect_error_ = trace.last_reply;  // a refused login, a refused STARTTLS
      } else if (rc == CURLE_OK || rc == CURLE_LOGIN_DENIED) {
        connect_error_ = "SMTP邮件服务器返回失败信息!"_gbk;  // no login that can be used
      } else {
        connect_error_ = "网络出错!"_gbk;  // a failed TLS handshake, a broken connection
      }
  }
  return false;
}

std::string SmtpClient::fail(std::string text) {
  session_.reset();
  return text;
}

std::string SmtpClient::send(std::string_view subject, std::string_view body, std::string_view to,
                             std::string_view from) {
  if (!session_) return "未连接到SMTP服务器!"_gbk;
  if (to.empty()) return "未指定发送地址!"_gbk;
  if (!is_mail_address(to)) return "目的邮件地址格式错误!"_gbk;
  if (!is_mail_address(from)) return "发信人邮件地址格式错误!"_gbk;

  // One command and the reply it must get; an empty text when it did.
  auto step = [&](const std::string& command, int expected, int also = 0) -> std::string {
    if (!session_->send_all(command, reply_timeout_ms_)) return "发送数据失败!"_gbk;
    Reply reply = session_->read_reply(reply_timeout_ms_);
    if (reply.wait == Reply::Wait::timeout) return "接收数据超时!"_gbk;
    if (reply.wait == Reply::Wait::network) return "网络出错!"_gbk;
    if (reply.code == expected || (also && reply.code == also)) return {};
    std::string text = trim_text(reply.text);
    return text.empty() ? "SMTP邮件服务器返回失败信息!"_gbk : text;
  };

  std::string failure = step("MAIL FROM:<" + std::string(from) + ">\r\n", 250);
  if (failure.empty()) failure = step("RCPT TO:<" + std::string(to) + ">\r\n", 250, 251);
  if (failure.empty()) failure = step("DATA\r\n", 354);
  if (!failure.empty()) return fail(failure);

  MailText mail = compose_mail(subject, body, to, from, std::time(nullptr));
  // Base64 lines and folded header lines never begin with "."; no dot-stuffing is needed.
  if (!session_->send_all(mail.headers, reply_timeout_ms_)) return fail("发送邮件头失败!"_gbk);
  if (!session_->send_all(mail.body + ".\r\n", reply_timeout_ms_))
    return fail("发送邮件内容失败!"_gbk);
  Reply reply = session_->read_reply(reply_timeout_ms_);
  if (reply.wait == Reply::Wait::timeout) return fail("接收数据超时!"_gbk);
  if (reply.wait == Reply::Wait::network) return fail("等待SMTP邮件服务器响应失败!"_gbk);
  if (reply.code != 250) {
    std::string text = trim_text(reply.text);
    return fail(text.empty() ? "SMTP邮件服务器返回失败信息!"_gbk : text);
  }
  return {};
}

void SmtpClient::quit() {
  if (!session_) return;
  if (session_->send_all("QUIT\r\n", reply_timeout_ms_)) session_->read_reply(reply_timeout_ms_);
  session_.reset();
}

bool smtp_test_login(const SmtpAccount& account, int reply_timeout_ms, std::string* unencrypted) {
  SmtpClient client(reply_timeout_ms);
  if (!client.connect(account)) {
    if (unencrypted && client.refused_unencrypted()) *unencrypted = client.connect_error();
    return false;
  }
  client.quit();
  return true;
}

}  // namespace platform
