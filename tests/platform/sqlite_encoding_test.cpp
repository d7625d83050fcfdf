#include "platform/sqlite_encoding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/sqlite.h"
#include "platform/text.h"
#include "tests/support/temp_dir.h"

using namespace platform;
using test_support::TempDir;

namespace {

// A file made by the engine alone, so that every byte is the one the SQL names.
void make(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// A UTF-8 text as a GBK text of the same characters, for SQL.
std::string gbk_literal(const char* utf8) {
  return "CAST(X'" + hex(utf8_to_gbk(utf8)) + "' AS TEXT)";
}

// Inserts `count` rows into `into` (a table and its columns), each `value` followed by its number.
std::string rows(const std::string& into, int count, const std::string& value) {
  return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
         std::to_string(count) + ") INSERT INTO " + into + " SELECT " + value + " || i FROM n;";
}

const std::string kUtf8 = "'中文内容'";
const std::string kGbk = gbk_literal("中文内容");

}  // namespace

// The sample at opening reaches the rows it reads through the row-id index, however large the
// table; of a table without row ids it reads its first rows only.
TEST(TextEncodingSample, ReadsOnlyTheRowsItLooksAt) {
  TempDir dir;
  const std::string path = dir.file("large.sdb");
  make(path, "CREATE TABLE big(id INTEGER PRIMARY KEY, a TEXT);" +
                 rows("big(a)", 100000, "'row '") +
                 "CREATE TABLE keyed(k TEXT PRIMARY KEY, a TEXT) WITHOUT ROWID;" +
                 rows("keyed(k)", 100000, "'key '"));
  SqliteDB db;
  ASSERT_TRUE(db.open(path));
  std::vector<std::pair<std::string, int>> scans;
  sqlite3_trace_v2(
      db.handle(), SQLITE_TRACE_PROFILE,
      [](unsigned, void* context, void* statement, void*) {
        auto* stmt = static_cast<sqlite3_stmt*>(statement);
        static_cast<std::vector<std::pair<std::string, int>>*>(context)->emplace_back(
            sqlite3_sql(stmt), sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0));
        return 0;
      },
      &scans);
  detect_text_encoding(db);
  int statements = 0;
  for (const auto& [sql, steps] : scans) {
    SCOPED_TRACE(sql);
    if (sql.find("\"big\"") != std::string::npos) {
      ++statements;
      EXPECT_EQ(steps, 0);
    } else if (sql.find("\"keyed\"") != std::string::npos) {
      EXPECT_LE(steps, 64);
    }
  }
  EXPECT_GT(statements, 0);
}

// The schema's texts count once each, however often the schema repeats them: a table named in
// GBK with six indexes says no more than its name.
TEST(TextEncodingSample, EachTextOfTheSchemaCountsOnce) {
  TempDir dir;
  const std::string path = dir.file("named.sdb");
  std::string sql = "CREATE TABLE \"" + utf8_to_gbk("客户") + "\"(a, b, c, d, e, f);";
  for (const char column : std::string("abcdef"))
    sql += std::string("CREATE INDEX i_") + column + " ON \"" + utf8_to_gbk("客户") + "\"(" +
           column + ");";
  make(path, sql);
  SqliteDB db;
  ASSERT_TRUE(db.open(path));
  const TextEncodingFound found = detect_text_encoding(db);
  EXPECT_EQ(found.encoding, TextEncoding::kGbk);
  EXPECT_FALSE(found.clear);
}
