#include "platform/sqlite_attach.h"

#include <optional>
#include <string>

#include "platform/text.h"

namespace platform {
namespace {

int note_attach(void* file, int action, const char* name, const char*, const char*, const char*) {
  if (action == SQLITE_ATTACH && name)
    static_cast<std::optional<std::string>*>(file)->emplace(name);
  return SQLITE_OK;
}

// The file name the engine takes from an ATTACH statement; nullopt for another statement, or
// for a name an expression computes. Preparing runs nothing.
std::optional<std::string> attached_file(sqlite3* db, std::string_view statement) {
  std::optional<std::string> file;
  sqlite3_set_authorizer(db, note_attach, &file);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, statement.data(), static_cast<int>(statement.size()), &stmt, nullptr);
  sqlite3_finalize(stmt);
  sqlite3_set_authorizer(db, nullptr, nullptr);
  return file;
}

// A name as one token of SQL spells it: a string, a quoted identifier or a bare word.
std::string spelled(std::string_view name, char quote) {
  if (quote == 0) return std::string(name);
  const char close = quote == '[' ? ']' : quote;
  std::string out(1, quote);
  for (char c : name) {
    if (c == close && quote != '[') out.push_back(c);
    out.push_back(c);
  }
  out.push_back(close);
  return out;
}

// The statement with its ATTACH's GBK file name in UTF-8, or nullopt when there is none to
// convert. Which token is the file name the engine says: a candidate counts only when the
// engine then takes the UTF-8 name as the file.
std::optional<std::string> with_disk_name(sqlite3* db, std::string_view statement) {
  if (is_ascii(statement) || find_text(statement, "attach", 1, true) < 0) return std::nullopt;
  const std::optional<std::string> typed = attached_file(db, statement);
  if (!typed || is_ascii(*typed)) return std::nullopt;
  const std::string disk = gbk_to_utf8(*typed);
  // Bytes that are no GBK text are a name as the user gave it.
  if (utf8_to_gbk(disk) != *typed) return std::nullopt;
  for (char quote : {'\'', '"', '[', '`', '\0'}) {
    const std::string from = spelled(*typed, quote), to = spelled(disk, quote);
    for (size_t at = statement.find(from); at != std::string_view::npos;
         at = statement.find(from, at + 1)) {
      std::string candidate(statement);
      candidate.replace(at, from.size(), to);
      if (attached_file(db, candidate) == disk) return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace

int prepare_statement(sqlite3* db, bool gbk, std::string_view sql, sqlite3_stmt** stmt,
                      const char** tail) {
  const char* end = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), stmt, &end);
  if (tail) *tail = end;
  if (rc != SQLITE_OK || !*stmt || !gbk) return rc;
  const std::optional<std::string> own =
      with_disk_name(db, sql.substr(0, static_cast<size_t>(end - sql.data())));
  if (!own) return rc;
  sqlite3_finalize(*stmt);
  *stmt = nullptr;
  return sqlite3_prepare_v2(db, own->data(), static_cast<int>(own->size()), stmt, nullptr);
}

}  // namespace platform
