/*
 * Builds the outgoing text of one mail and checks the addresses that go into the SMTP commands.
 * compose_mail strips CR and LF from each header value. It keeps an ASCII subject as it is and
 * turns any other subject into base64 encoded words, adds a local-time date from mail_date, and
 * base64-encodes the body into lines of 76 characters. The base64 itself comes from Qt's
 * QByteArray.
 */
#include "platform/smtp_message.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

#include "platform/text.h"

namespace platform {
namespace {

std::string without_line_breaks(std::string_view text) {
  return replace_text(replace_text(text, "\r", ""), "\n", "");
}

std::string base64(std::string_view bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

// 42 bytes make 56 base64 characters: with "=?gb2312?B?", "?=" and "Subject: " in front the
// first line stays within 78 characters, and no word passes the 75 an encoded word may have.
constexpr std::size_t kWordBytes = 42;

// Each word takes as many bytes as fit in 42 without splitting a pair that starts with a lead
// byte; a lead byte at the very end counts alone. For example, 50 double-byte characters (100
// bytes) give words of 42, 42 and 16 bytes, each on its own folded line after CRLF and a space.
std::string encoded_words(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size()) {
      std::size_t step =
          is_lead_byte(static_cast<unsigned char>(text[end])) && end + 1 < text.size() ? 2 : 1;
      // Because kWordBytes is at least 2, the first step of a word always fits, so every pass of
      // the outer loop advances `at`.
      if (end + step - at > kWordBytes) break;
      end += step;
    }
    if (!out.empty()) out += "\r\n ";
    out += "=?gb2312?B?" + base64(text.substr(at, end - at)) + "?=";
    at = end;
  }
  return out;
}

}  // namespace

bool is_mail_address(std::string_view address) {
  auto at = address.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == address.size() ||
      address.find('@', at + 1) != std::string_view::npos)
    return false;
  for (unsigned char c : address) {
    // Control bytes, space, DEL and every byte from 0x80 up are refused, so an address holding GBK
    // text fails here.
    if (c <= ' ' || c >= 0x7F) return false;
    if (std::string_view("<>()[]\\,;:\"").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  }
  return true;
}

std::string mail_date(std::time_t date) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm t{};
  localtime_r(&date, &t);
  // tm_gmtoff is in seconds east of UTC. For example, 28800 s becomes 480 minutes, printed as
  // "+0800" from 480/60 and 480%60.
  long offset = t.tm_gmtoff / 60;
  char sign = offset < 0 ? '-' : '+';
  offset = std::labs(offset);
  char text[64];
  // The % 7 and % 12 keep both table indexes in range.
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                kDays[t.tm_wday % 7], t.tm_mday, kMonths[t.tm_mon % 12], t.tm_year + 1900,
                t.tm_hour, t.tm_min, t.tm_sec, sign, offset / 60, offset % 60);
  return text;
}

MailText compose_mail(std::string_view subject, std::string_view body, std::string_view to,
                      std::string_view from, std::time_t date) {
  std::string clean_subject = without_line_breaks(subject);
  MailText mail;
  std::string& h = mail.headers;
  h += "From: " + without_line_breaks(from) + "\r\n";
  h += "To: " + without_line_breaks(to) + "\r\n";
  h += "Subject: " + (is_ascii(clean_subject) ? clean_subject : encoded_words(clean_subject)) +
       "\r\n";
  h += "Date: " + mail_date(date) + "\r\n";
  h += "MIME-Version: 1.0\r\n";
  // The charset label depends only on whether every body byte is 7-bit.
  h += std::string("Content-Type: text/plain; charset=") +
       (is_ascii(body) ? "us-ascii" : "gb2312") + "\r\n";
  h += "Content-Transfer-Encoding: base64\r\n\r\n";
  std::string encoded = base64(body);
  // For example, a 100-byte body gives 136 base64 characters: one line of 76 and one of 60.
  for (std::size_t at = 0; at < encoded.size(); at += 76)
    mail.body += encoded.substr(at, 76) + "\r\n";
  return mail;
}

}  // namespace platform
