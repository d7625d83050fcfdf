// The LIKE operator of the programs' connections, which compares whole characters of the
// connection's text encoding. The engine's own LIKE reads every text as UTF-8: over GBK bytes a
// trail byte passes for part of the next character, so matches run across characters and
// real ones are missed.
#pragma once

#include <sqlite3.h>

#include <string_view>

#include "platform/text.h"

namespace platform {

// Whether text matches a LIKE pattern: "%" any run of characters, "_" one character, the
// escape character (when not empty) makes the next pattern character literal. ASCII letters
// match without regard to case. A character is a GBK one when `utf8` is false (a lead byte
// 0x81-0xFE takes its trail byte), else a UTF-8 one.
bool like_match(std::string_view pattern, std::string_view text, std::string_view escape,
                bool utf8);

// Puts like(pattern, text) and like(pattern, text, escape) on the connection in place of the
// engine's own; they read the connection's encoding from `encoding` at each call, which must
// outlive the connection.
void install_like(sqlite3* db, const TextEncoding* encoding);

}  // namespace platform
