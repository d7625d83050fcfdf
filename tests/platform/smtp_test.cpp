/*
 * Exercises the SMTP client, its one-shot test login and the mail composer against a scripted
 * local server. Each SmtpServer runs an SmtpScript, which sets the offered extensions, the
 * replies, where to stall, and whether STARTTLS and its handshake happen. The server records every
 * session's commands, chosen mechanism, credentials, messages and cleartext, and whether the
 * session ended with QUIT. Each test connects or sends, then reads server.sessions() to check what
 * actually crossed the wire. Accounts carry the test CA file, so TLS verification succeeds unless
 * a case clears it, and the MailText tests check headers and dates without any server.
 */
#include "platform/smtp.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include "platform/smtp_message.h"
#include "platform/text.h"
#include "tests/support/smtp_server.h"
#include "tests/support/tls_stream.h"

using namespace platform;
using test_support::parse_mail;
using test_support::SmtpScript;
using test_support::SmtpServer;

namespace {

// Short, so that the silent-server cases end soon, yet long enough for a TLS handshake under a
// sanitizer on a loaded machine; libcurl rounds the login's waits up to whole seconds.
constexpr int kTestTimeoutMs = 2000;

// Points the client at the scripted server on loopback, with the user and password that each
// session's recorded credentials are compared against and the test CA file, so that the server's
// certificate verifies.
SmtpAccount account_on(const SmtpServer& server) {
  return {"127.0.0.1", server.port(), "alerts", "s3cret!pw", test_support::test_ca_file()};
}

// A default script whose EHLO reply offers only the given extensions.
SmtpScript script_with(std::vector<std::string> extensions) {
  SmtpScript script;
  script.extensions = std::move(extensions);
  return script;
}

}  // namespace

// One login case: the extensions the server offers, the mechanism the last session must record,
// and how many sessions the server must see in all.
struct MechanismCase {
  std::vector<std::string> extensions;
  const char* mechanism;
  size_t connections;
};

class SmtpLogin : public testing::TestWithParam<MechanismCase> {};

TEST_P(SmtpLogin, LogsInAndDeliversTheDecodableMessage) {
  SmtpServer server(script_with(GetParam().extensions));
  {
    // The client lives inside this block, so it is destroyed before the final check reads the last
    // session's quit flag.
    SmtpClient client(kTestTimeoutMs);
    ASSERT_TRUE(client.connect(account_on(server))) << client.connect_error();
    std::string subject = "沃兰新文章提醒"_gbk;
    std::string body =
        "发现有新的文章，请到软件中查看！\r\n标题：http://a.example/1\r\nBy： \r\n03/05 14:03"_gbk;
    EXPECT_EQ(client.send(subject, body, "me@example.org", "alerts@example.com"), "");
    EXPECT_TRUE(client.connected());

    // With PLAIN alone the client first asked for LOGIN on a connection of its own.
    auto sessions = server.sessions();
    ASSERT_EQ(sessions.size(), GetParam().connections);
    const auto& session = sessions.back();
    EXPECT_EQ(session.mechanism, GetParam().mechanism);
    EXPECT_EQ(session.user, "alerts");
    EXPECT_EQ(session.password, "s3cret!pw");
    // The envelope sits just before the last recorded command: MAIL FROM is third from last and
    // RCPT TO is second from last.
    EXPECT_EQ(session.commands[session.commands.size() - 3], "MAIL FROM:<alerts@example.com>");
    EXPECT_EQ(session.commands[session.commands.size() - 2], "RCPT TO:<me@example.org>");
    ASSERT_EQ(session.messages.size(), 1u);
    auto mail = parse_mail(session.messages[0]);
    EXPECT_EQ(mail.subject, subject);
    EXPECT_EQ(mail.body, body);
    EXPECT_EQ(mail.header("From"), "alerts@example.com");
    EXPECT_EQ(mail.header("To"), "me@example.org");
    EXPECT_EQ(mail.header("Content-Type"), "text/plain; charset=gb2312");
    // rfind with start position 0 can only match at the front, so this checks that the Subject
    // header begins with a gb2312 base64 encoded word and not with raw bytes.
    EXPECT_EQ(mail.header("Subject").rfind("=?gb2312?B?", 0), 0u);
    EXPECT_FALSE(mail.header("Date").empty());
  }
  // The client ends its connection with QUIT.
  EXPECT_TRUE(server.sessions().back().quit);
}

// The first case must pick LOGIN over PLAIN and CRAM-MD5 within a single session; the second must
// still log in when PLAIN is the only mechanism offered.
INSTANTIATE_TEST_SUITE_P(
    Mechanisms, SmtpLogin,
    testing::Values(MechanismCase{{"AUTH PLAIN CRAM-MD5 LOGIN", "8BITMIME"}, "LOGIN", 1},
                    MechanismCase{{"SIZE 10240000", "AUTH PLAIN"}, "PLAIN", 2}));

struct LoginFailureCase {
  const char* name;
  SmtpScript script;
  std::string error;  // connect_error()
};

class SmtpLoginFailure : public testing::TestWithParam<LoginFailureCase> {};

TEST_P(SmtpLoginFailure, IsNoConnection) {
  SmtpServer server(GetParam().script);
  SmtpClient client(kTestTimeoutMs);
  EXPECT_FALSE(client.connect(account_on(server)));
  EXPECT_FALSE(client.connected());
  EXPECT_EQ(client.connect_error(), GetParam().error);
  // After a failed connect, send refuses with the not-connected message instead of opening a
  // session.
  EXPECT_EQ(client.send("s", "b", "me@example.org", "alerts@example.com"),
            "未连接到SMTP服务器!"_gbk);
  for (const auto& session : server.sessions()) EXPECT_TRUE(session.messages.empty());
  // The password must never surface in the error text, not even in a case where the server's own
  // reply is passed through.
  EXPECT_EQ(client.connect_error().find("s3cret"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmtpLoginFailure,
    testing::Values(LoginFailureCase{"WrongPassword",
                                     [] {
                                       SmtpScript s;
                                       // The server's rejection is expected to come back word for
                                       // word as the connect error.
                                       s.auth_reply = "535 5.7.8 Authentication failed";
                                       return s;
                                     }(),
                                     "535 5.7.8 Authentication failed"},
                    LoginFailureCase{"NoLoginOffered", script_with({"SIZE 10240000", "8BITMIME"}),
                                     "SMTP邮件服务器返回失败信息!"_gbk},
                    LoginFailureCase{"NoUsableMechanism", script_with({"AUTH CRAM-MD5"}),
                                     "SMTP邮件服务器返回失败信息!"_gbk},
                    LoginFailureCase{"SilentServer",
                                     [] {
                                       SmtpScript s;
                                       // A server that stalls before its greeting makes the client
                                       // wait out kTestTimeoutMs and then report a timeout.
                                       s.stall_at = "GREETING";
                                       return s;
                                     }(),
                                     "接收数据超时!"_gbk}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SmtpClient, LogsInOnlyAfterTheHandshake) {
  SmtpServer server;
  SmtpClient client(kTestTimeoutMs);
  ASSERT_TRUE(client.connect(account_on(server))) << client.connect_error();
  // at(0) is used instead of [0], so a missing session fails the test instead of reading past the
  // end.
  auto session = server.sessions().at(0);
  // A secure session that still recorded the password shows that the credentials arrived only
  // after TLS was up.
  EXPECT_TRUE(session.secure);
  EXPECT_EQ(session.password, "s3cret!pw");
  // In the clear only the greeting's EHLO and STARTTLS went out.
  EXPECT_EQ(session.cleartext.find("AUTH"), std::string::npos);
}

struct UnencryptedCase {
  const char* name;
  SmtpScript script;
  // When this is false the test clears the account's CA file, so certificate verification must
  // fail.
  bool trusted;       // the client knows the server's certificate
  std::string error;  // connect_error()
};

class SmtpWithoutTls : public testing::TestWithParam<UnencryptedCase> {};

// The password travels only over a verified TLS connection: otherwise the client sends neither
// it nor any mail, and says why.
TEST_P(SmtpWithoutTls, SendsNoCredentials) {
  const auto& c = GetParam();
  SmtpServer server(c.script);
  SmtpAccount account = account_on(server);
  if (!c.trusted) account.ca_file.clear();
  SmtpClient client(kTestTimeoutMs);
  EXPECT_FALSE(client.connect(account));
  EXPECT_EQ(client.connect_error(), c.error);
  // Every case except the failed handshake must count as a refusal to go on unencrypted; a broken
  // handshake is reported as a plain network error instead.
  EXPECT_EQ(client.refused_unencrypted(), c.error != "网络出错!"_gbk);
  std::string why;
  EXPECT_FALSE(smtp_test_login(account, kTestTimeoutMs, &why));
  // The one-shot login reports the same reason through why, but only for refusals; after the
  // network error why stays empty.
  EXPECT_EQ(why, client.refused_unencrypted() ? c.error : "");
  // AUTH PLAIN and AUTH LOGIN carry the credentials in base64, so the cleartext is searched for
  // the encoded password as well as the raw one.
  const std::string encoded = QByteArray("s3cret!pw").toBase64().toStdString();
  for (const auto& session : server.sessions()) {
    EXPECT_TRUE(session.mechanism.empty());
    EXPECT_TRUE(session.messages.empty());
    // No command may start with AUTH in any session, whichever way TLS failed.
    for (const auto& command : session.commands) EXPECT_NE(command.rfind("AUTH", 0), 0u);
    EXPECT_EQ(session.cleartext.find("s3cret"), std::string::npos);
    EXPECT_EQ(session.cleartext.find(encoded), std::string::npos);
  }
}

// Builds a script around STARTTLS: whether EHLO offers it, the server's reply to it, and whether
// the TLS handshake then takes place.
SmtpScript starttls(bool offered, const char* reply = "220 2.0.0 Ready to start TLS",
                    bool handshake = true) {
  SmtpScript s;
  s.offer_starttls = offered;
  s.starttls_reply = reply;
  s.handshake = handshake;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmtpWithoutTls,
    testing::Values(
        UnencryptedCase{"NotOffered", starttls(false), true, "服务器不支持加密连接!"_gbk},
        UnencryptedCase{"Refused454", starttls(true, "454 4.7.0 TLS not available"), true,
                        "服务器不支持加密连接!"_gbk},
        UnencryptedCase{"UntrustedCertificate", starttls(true), false, "证书校验失败!"_gbk},
        UnencryptedCase{"NoHandshake", starttls(true, "220 2.0.0 Ready to start TLS", false), true,
                        "网络出错!"_gbk}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SmtpClient, RefusesBeforeConnecting) {
  SmtpServer server;
  SmtpAccount no_user = account_on(server), no_password = account_on(server),
              no_domain = account_on(server), odd_host = account_on(server);
  no_user.user.clear();
  no_password.password.clear();
  no_domain.host = "smtp.";
  odd_host.host = "127.0.0.1/x@y";
  // An empty user, an empty password, a host ending in a dot and a host holding a slash and an at
  // sign must all be refused before contact, so the session list stays empty.
  for (const auto& account : {no_user, no_password, no_domain, odd_host}) {
    EXPECT_FALSE(smtp_test_login(account, kTestTimeoutMs)) << account.host;
  }
  EXPECT_TRUE(server.sessions().empty());

  SmtpAccount closed = account_on(server);
  closed.port = 1;  // nothing listens there
  SmtpClient client(kTestTimeoutMs);
  EXPECT_FALSE(client.connect(closed));
  // A refused TCP connection reports the not-connected message, not a network or timeout one.
  EXPECT_EQ(client.connect_error(), "未连接到SMTP服务器!"_gbk);
}

TEST(SmtpClient, TestLoginSaysQuitAndSendsNothing) {
  SmtpServer server;
  // A good test login must leave exactly one session that authenticated, sent QUIT as its last
  // command and carried no message.
  EXPECT_TRUE(smtp_test_login(account_on(server), kTestTimeoutMs));
  auto sessions = server.sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].user, "alerts");
  EXPECT_TRUE(sessions[0].quit);
  EXPECT_EQ(sessions[0].commands.back(), "QUIT");
  EXPECT_TRUE(sessions[0].messages.empty());
}

TEST(SmtpClient, ANewConnectEndsTheOpenConnectionFirst) {
  SmtpServer server;
  SmtpClient client(kTestTimeoutMs);
  ASSERT_TRUE(client.connect(account_on(server)));
  // The second connect must quit the first session before opening another; the second session
  // stays open because the client is still alive when the sessions are read.
  ASSERT_TRUE(client.connect(account_on(server)));
  auto sessions = server.sessions();
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_TRUE(sessions[0].quit);
  EXPECT_FALSE(sessions[1].quit);
}

// One send case: the script, the recipient and sender passed to send, send's expected return, and
// whether the client got as far as MAIL FROM.
struct SendFailureCase {
  const char* name;
  SmtpScript script;
  const char* to;
  const char* from;
  std::string result;
  bool reaches_server;  // whether MAIL FROM went out
};

class SmtpSendFailure : public testing::TestWithParam<SendFailureCase> {};

TEST_P(SmtpSendFailure, ReturnsTheReasonAndSendsNoMessage) {
  const auto& c = GetParam();
  SmtpServer server(c.script);
  SmtpClient client(kTestTimeoutMs);
  ASSERT_TRUE(client.connect(account_on(server)));
  EXPECT_EQ(client.send("s", "b", c.to, c.from), c.result);
  auto session = server.sessions().at(0);
  EXPECT_TRUE(session.messages.empty());
  bool mail_sent = false;
  // The |= keeps the flag set once any command starts with MAIL FROM:.
  for (const auto& command : session.commands) mail_sent |= command.rfind("MAIL FROM:", 0) == 0;
  EXPECT_EQ(mail_sent, c.reaches_server);
}

SmtpScript rejecting_recipient() {
  SmtpScript s;
  // RCPT gets a permanent rejection, which send must return word for word.
  s.rcpt_reply = "550 5.1.1 <nobody@example.org>: Recipient address rejected";
  return s;
}

SmtpScript stalling_at(const char* verb) {
  SmtpScript s;
  s.stall_at = verb;
  return s;
}

// The first two cases fail on the server after MAIL FROM. The rest are stopped by the client's own
// address checks before any envelope command, among them a recipient that smuggles in CRLF and a
// second RCPT command.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmtpSendFailure,
    testing::Values(
        SendFailureCase{"RejectedRecipient", rejecting_recipient(), "nobody@example.org",
                        "alerts@example.com",
                        "550 5.1.1 <nobody@example.org>: Recipient address rejected", true},
        SendFailureCase{"SilentAfterMailFrom", stalling_at("MAIL"), "me@example.org",
                        "alerts@example.com", "接收数据超时!"_gbk, true},
        SendFailureCase{"NoRecipient", {}, "", "alerts@example.com", "未指定发送地址!"_gbk, false},
        SendFailureCase{"RecipientWithoutDomain",
                        {},
                        "me@",
                        "alerts@example.com",
                        "目的邮件地址格式错误!"_gbk,
                        false},
        SendFailureCase{"RecipientWithCommand",
                        {},
                        "me@example.org>\r\nRCPT TO:<x@y.z",
                        "alerts@example.com",
                        "目的邮件地址格式错误!"_gbk,
                        false},
        SendFailureCase{"SenderWithoutAt",
                        {},
                        "me@example.org",
                        "alerts",
                        "发信人邮件地址格式错误!"_gbk,
                        false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MailText, PlainAsciiIsLabelledUsAsciiAndHeaderValuesLoseLineBreaks) {
  // The CRLF in the subject and the trailing newline of the recipient must be dropped. The
  // injected Bcc text therefore ends up inside the Subject value, and no Bcc header exists.
  MailText mail = compose_mail("Hello\r\nBcc: spy@example.net", "plain text\r\nline 2",
                               "me@example.org\n", "a@b.c", 0);
  auto parsed = parse_mail(mail.headers + mail.body);
  EXPECT_EQ(parsed.header("Subject"), "HelloBcc: spy@example.net");
  EXPECT_EQ(parsed.header("Bcc"), "");
  EXPECT_EQ(parsed.header("To"), "me@example.org");
  // With nothing beyond ASCII the charset is us-ascii, yet the body is still base64, which
  // parse_mail decodes back to the original text.
  EXPECT_EQ(parsed.header("Content-Type"), "text/plain; charset=us-ascii");
  EXPECT_EQ(parsed.header("Content-Transfer-Encoding"), "base64");
  EXPECT_EQ(parsed.body, "plain text\r\nline 2");
}

TEST(MailText, LongChineseSubjectSplitsIntoWholeCharacterWords) {
  std::string subject = "a";
  for (int i = 0; i < 60; ++i) subject += "新"_gbk;  // odd offset: words must not split a character
  MailText mail = compose_mail(subject, "", "me@example.org", "a@b.c", 0);
  auto parsed = parse_mail(mail.headers);
  EXPECT_EQ(parsed.subject, subject);
  std::string raw = parsed.header("Subject");
  size_t words = 0;
  // Walks each encoded word in turn. The prefix "=?gb2312?B?" is 11 characters long, so at + 11 is
  // where the base64 text starts.
  for (size_t at = 0; (at = raw.find("=?gb2312?B?", at)) != std::string::npos; ++words) {
    size_t end = raw.find("?=", at + 11);
    ASSERT_NE(end, std::string::npos);
    // end + 2 - at is the whole word including its closing "?=", which must stay within the 75
    // characters an encoded word may have.
    EXPECT_LE(end + 2 - at, 75u);
    std::string bytes =
        QByteArray::fromBase64(QByteArray::fromStdString(raw.substr(at + 11, end - at - 11)))
            .toStdString();
    // Each word ends on a character boundary: its bytes convert on their own.
    EXPECT_EQ(gbk_to_utf8(bytes).find('?'), std::string::npos);
    at = end;
  }
  EXPECT_GT(words, 1u);
  // Every folded header line, split at CRLF, must stay within 78 characters.
  for (const std::string& line : split_text(mail.headers, "\r\n")) EXPECT_LE(line.size(), 78u);
}

TEST(MailText, DateUsesEnglishNamesAndTheZone) {
  const char* old = getenv("TZ");
  // The old value is copied before setenv, which may change the string that getenv returned.
  std::string saved = old ? old : "";
  // In a POSIX TZ string the offset sign is inverted, so CST-8 is eight hours east of UTC and the
  // date must end in +0800. tzset makes the C library read the new value.
  setenv("TZ", "CST-8", 1);
  tzset();
  EXPECT_EQ(mail_date(1709647389), "Tue, 05 Mar 2024 22:03:09 +0800");
  // Restores or removes TZ, so later tests see the original zone.
  old ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
  tzset();
}
