// The text of one alert mail as it goes out after DATA: headers From, To, Subject, Date and a
// MIME text part whose body is base64, labelled gb2312 (us-ascii when every byte is 7-bit).
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace platform {

// A plain address local@domain: one "@", neither side empty, printable ASCII without spaces,
// brackets, quotes or separators (anything that could change the SMTP command it goes into).
bool is_mail_address(std::string_view address);

// The header lines (each ending "\r\n", then the blank line that ends them) and the base64 body
// (lines of 76 characters, each ending "\r\n"). Carriage returns and line feeds are dropped
// from every header value; a subject with non-ASCII bytes becomes encoded words
// "=?gb2312?B?...?=" that never split a double-byte character.
struct MailText {
  std::string headers;
  std::string body;
};
MailText compose_mail(std::string_view subject, std::string_view body, std::string_view to,
                      std::string_view from, std::time_t date);

// RFC 5322 date text in local time, English names whatever the locale: "Tue, 05 Mar 2024
// 14:03:09 +0800".
std::string mail_date(std::time_t date);

}  // namespace platform
