// GBK byte strings and the text routines every layer uses.
//
// Every text the programs handle is a GBK byte string in std::string. Positions are 1-based
// and -1 means "not found". Searches step over double-byte characters (a lead byte 0x81-0xFE
// takes its trail byte with it), so a trail byte is never taken for an ASCII character.
// "Ignoring case" means ASCII letters only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class QString;

namespace platform {

// Conversions at the edges. Characters GBK cannot hold become "?"; invalid input bytes
// become "?" too.
//
// While wide_text is on, these conversions use GB18030 in place of GBK: GBK's superset, in
// which every GBK text reads the same, so that a character GBK lacks survives as a four-byte
// sequence (the text helpers step over it as two double-byte pairs). dunlin turns it on while
// the file it has open holds UTF-8 texts; vorlan never does.
void set_wide_text(bool on);
bool wide_text();
std::string utf8_to_gbk(std::string_view utf8);
std::string gbk_to_utf8(std::string_view gbk);
// A GB18030 text (GBK's superset) as UTF-8, whatever wide_text says; bytes that are no character
// of it become U+FFFD, and `first_unreadable` gets the offset of the first (the text's size when
// there is none). For texts from outside that say nothing of the program's text.
std::string gb18030_to_utf8(std::string_view text, size_t* first_unreadable = nullptr);
// Bytes that are no character of the program's text show as U+FFFD on the screen.
QString to_qstring(std::string_view gbk);
std::string from_qstring(const QString& text);

// What stands in a text for a character that cannot be read: U+FFFD as GB18030 holds it while
// wide_text is on; GBK has no such character, so "?" otherwise.
std::string_view unreadable_mark();
// utf8_to_gbk with unreadable_mark() in place of every character the program's text cannot hold
// and every byte that is no UTF-8; `whole` tells whether there was none.
std::string utf8_to_gbk(std::string_view utf8, bool& whole);

// The first character of a text typed by the user that the program's text cannot hold (it would
// become "?"), or none.
std::optional<char32_t> first_unheld_character(const QString& text);
// A character as a box names it, for a text that may hold neither the character itself nor
// anything the user would see of it: its code point, with what it is where it shows as a blank
// or as nothing ("U+00A0（不换行空格）", "U+0085（控制字符）"; "U+1F600").
std::string character_name(char32_t c);

// The encoding of a file's texts. A file of UTF-8 texts is converted at its edge, so that
// inside the programs its texts are as above.
enum class TextEncoding { kGbk, kUtf8 };
// "GBK" or "UTF-8".
const char* text_encoding_name(TextEncoding encoding);

// A text as GB18030 holds it, whatever wide_text says (platform::choice_box's texts).
std::string gb18030_text(const QString& text);
// utf8_to_gbk into GB18030 whatever wide_text says, with its U+FFFD as the mark: the program's
// text while a file of UTF-8 texts is open, for a connection that converts that file's texts by
// its own encoding (platform/file_encoding.h), also before the program's text is set to match.
std::string utf8_to_gb18030(std::string_view utf8, bool& whole);
// Bytes as a file's text in that encoding shows them, for the user to tell the reading that is
// right: every byte that is no character, and every character the screen cannot show as one
// (a control or format character, a line break, a private-use or unassigned one) reads as
// U+FFFD.
QString shown_reading(std::string_view bytes, TextEncoding encoding);

// True when text is well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool is_valid_utf8(std::string_view text);
// How many bytes from the start of a text are well-formed UTF-8: the offset of the first that is
// not, or the text's size.
size_t utf8_length(std::string_view text);
bool is_ascii(std::string_view text);
// Byte c as an address carries a byte it cannot hold as it is: "%" and two upper-case hex digits.
std::string percent_byte(unsigned char c);

// True when byte c starts a double-byte GBK character.
inline bool is_lead_byte(unsigned char c) {
  return c >= 0x81 && c <= 0xFE;
}

// Position (1-based) of the first occurrence of needle at or after start, or -1. An empty
// needle is found at position 1, wherever the search starts (the runtime's rule that the
// marker helpers rely on).
long find_text(std::string_view text, std::string_view needle, long start = 1,
               bool ignore_case = false);

// Every occurrence of from replaced by to, scanning left to right.
std::string replace_text(std::string_view text, std::string_view from, std::string_view to,
                         bool ignore_case = false);

// Leading and trailing ASCII white space and full-width spaces removed.
std::string trim_text(std::string_view text);

bool equals_ignore_case(std::string_view a, std::string_view b);
std::string to_lower_ascii(std::string_view text);

// The leading integer of a text: white space, an optional sign, then digits (ASCII or
// full-width). Anything else reads as 0; values beyond the range saturate.
int to_int(std::string_view text);
std::int64_t to_int64(std::string_view text);

// The leading decimal number of a text: ASCII white space, an optional sign, digits with an
// optional fraction and exponent. A number written without fraction or exponent that fits 64
// bits comes back as an integer, so no digit is lost; any other as a double; none at all as 0.
std::variant<std::int64_t, double> to_number(std::string_view text);
// A double as the engine writes a REAL (plain from 1e-4 up to 1e15, with an exponent beyond,
// always with a fraction: 3.0, 1.0e+308), but with as many digits as it takes to read back
// as the same double, where the engine stops at 15: 0.3333333333333333, -0.0.
std::string real_text(double value);

// The longest start of a text of at most `max_bytes` bytes that splits no double-byte
// character.
std::string_view text_start(std::string_view text, size_t max_bytes);

// The same for a UTF-8 text.
std::string_view utf8_start(std::string_view text, size_t max_bytes);

// Bytes read from a file as a text: it ends at the first zero byte.
std::string to_text(std::string_view bytes);

// Splits on a separator (no trimming); an empty text gives one empty element.
std::vector<std::string> split_text(std::string_view text, std::string_view separator);

// Line breaks: "\r\n" inside the programs, "\n" inside Qt widgets.
std::string crlf_to_lf(std::string_view text);
std::string lf_to_crlf(std::string_view text);

}  // namespace platform

// A Chinese literal in the (UTF-8) source as GBK: "停止监控"_gbk.
std::string operator""_gbk(const char* utf8, std::size_t size);
