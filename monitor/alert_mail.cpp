/*
 * Builds the alert mail's body and sends it with one SmtpClient per call, reporting the outcome
 * through append_log. The server override is read under a mutex, so one set from a test thread
 * applies from the next send on.
 */
#include "monitor/alert_mail.h"

#include <mutex>

#include "monitor/settings.h"
#include "monitor/status_log.h"
#include "platform/text.h"
#include "platform/time_text.h"

namespace {
std::mutex server_mutex;
std::optional<AlertMailServer> server_override;

AlertMailServer mail_server() {
  std::lock_guard lock(server_mutex);
  if (server_override) return *server_override;
  // Without an override, the port, the reply timeout and the certificate store are
  // AlertMailServer's defaults.
  return AlertMailServer{"smtp." + mail_domain};
}
}  // namespace

void set_alert_mail_server(std::optional<AlertMailServer> server) {
  std::lock_guard lock(server_mutex);
  server_override = std::move(server);
}

std::string alert_mail_body(std::string_view article_lines) {
  return "发现有新的文章，请到软件中查看！"_gbk + "\r\n" + std::string(article_lines) + "\r\n\r\n" +
         "By： \r\n"_gbk + platform::format_now();
}

void send_alert_mail(std::string_view article_lines) {
  const AlertMailServer server = mail_server();
  platform::SmtpClient client(server.reply_timeout_ms);
  if (!client.connect({server.host, server.port, mail_account, mail_password, server.ca_file})) {
    append_log(client.refused_unencrypted() ? "邮件发送失败："_gbk + client.connect_error()
                                            : "邮件通知失败！请检查配置或网络！"_gbk);
    return;
  }
  std::string result = client.send(mail_subject, alert_mail_body(article_lines), mail_recipient,
                                   mail_account + "@" + mail_domain);
  // An empty result from send means the mail went out.
  append_log(result.empty() ? "已发邮件通知"_gbk : "邮件通知失败："_gbk + result);
}
