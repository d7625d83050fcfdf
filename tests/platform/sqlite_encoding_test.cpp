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

// What the sample at opening and the search of the whole file make of files whose texts beyond
// ASCII stand where a bounded read misses them, or disagree.
TEST(TextEncodingSearch, WeighsEveryTextBeyondAscii) {
  std::string columns_2000;
  for (int i = 1; i <= 2000; ++i) columns_2000 += (i > 1 ? ", c" : "c") + std::to_string(i);
  const std::string long_ascii = "replace(hex(zeroblob(500)), '00', 'ab') || ";
  struct Case {
    const char* name;
    std::string sql;
    std::optional<TextEncoding> at_open;
    std::optional<TextEncoding> searched;  // nullopt: either
    bool clear;
  } cases[] = {
      {"six UTF-8 texts before 293 GBK ones",
       "CREATE TABLE t(a TEXT);" + rows("t", 6, kUtf8) + rows("t", 293, kGbk), TextEncoding::kGbk,
       TextEncoding::kGbk, true},
      {"10,000 UTF-8 texts before 20,000 GBK ones, more than are weighed one by one",
       "CREATE TABLE t(a TEXT);" + rows("t", 10000, kUtf8) + rows("t", 20000, kGbk),
       TextEncoding::kGbk, TextEncoding::kGbk, true},
      {"ten UTF-8 and ten GBK",
       "CREATE TABLE t(a TEXT);" + rows("t", 10, kUtf8) + rows("t", 10, kGbk), std::nullopt,
       std::nullopt, false},
      {"after a virtual generated column",
       "CREATE TABLE t(a TEXT, g AS (length(b)) VIRTUAL, b TEXT);" +
           rows("t(a, b)", 8, "'abc', " + kUtf8),
       TextEncoding::kUtf8, TextEncoding::kUtf8, true},
      {"in the last of 2000 columns",
       "CREATE TABLE w(" + columns_2000 + ");" + rows("w(c2000)", 8, kUtf8), TextEncoding::kUtf8,
       TextEncoding::kUtf8, true},
      {"only past the first 1000 bytes",
       "CREATE TABLE t(a TEXT);" + rows("t", 8, long_ascii + kUtf8), std::nullopt,
       TextEncoding::kUtf8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("case.sdb");
    make(path, c.sql);
    SqliteDB db;
    ASSERT_TRUE(db.open(path));
    if (c.at_open) {
      EXPECT_EQ(detect_text_encoding(db).encoding, c.at_open);
    }
    const std::optional<TextEncodingFound> found = search_text_encoding(db);
    if (!found || !found->encoding) {
      ADD_FAILURE() << "no verdict: " << db.error_text();
      continue;
    }
    if (c.searched) {
      EXPECT_EQ(found->encoding, c.searched);
    }
    EXPECT_EQ(found->clear, c.clear);
    EXPECT_THAT(found->left_out, testing::IsEmpty());
  }
}

// A file split between two readings shows texts from both sides; of a long text, the piece
// around its first byte beyond ASCII, cut between characters.
TEST(TextEncodingSearch, GivesExamplesThatShowTheDoubt) {
  TempDir dir;
  const std::string path = dir.file("split.sdb");
  make(path, "CREATE TABLE t(a TEXT);" + rows("t", 10, kUtf8) + rows("t", 10, kGbk) +
                 "INSERT INTO t VALUES(replace(hex(zeroblob(2000)), '00', 'ab') || '改');");
  SqliteDB db;
  ASSERT_TRUE(db.open(path));
  const std::optional<TextEncodingFound> found = search_text_encoding(db);
  ASSERT_TRUE(found);
  ASSERT_LE(found->examples.size(), 3u);
  bool utf8 = false, gbk = false;
  for (const std::string& example : found->examples) {
    utf8 |= example.find("中文内容") != std::string::npos;
    gbk |= example.find(utf8_to_gbk("中文内容")) != std::string::npos;
  }
  EXPECT_TRUE(utf8 && gbk) << found->examples.size();

  // A text that stands many times is shown once.
  const std::string same = dir.file("same.sdb");
  const std::string gbk_same = gbk_literal("中文");
  make(same, "CREATE TABLE t(a TEXT); INSERT INTO t VALUES('中文'), ('中文'), ('中文'), (" +
                 gbk_same + "), (" + gbk_same + "), (" + gbk_same + ");");
  SqliteDB same_db;
  ASSERT_TRUE(same_db.open(same));
  const std::optional<TextEncodingFound> once = search_text_encoding(same_db);
  ASSERT_TRUE(once);
  EXPECT_EQ(once->examples.size(), 2u);

  ASSERT_TRUE(db.execute("DELETE FROM t WHERE a NOT GLOB 'abab*'"));
  const std::optional<TextEncodingFound> piece = search_text_encoding(db);
  ASSERT_TRUE(piece);
  ASSERT_EQ(piece->examples.size(), 1u);
  EXPECT_LT(piece->examples[0].size(), 1000u);
  EXPECT_THAT(piece->examples[0], testing::EndsWith("ab改"));
}

// A table the engine cannot read is left out, named with the engine's reason, and the rest of
// the file decides.
TEST(TextEncodingSearch, LeavesOutATableTheEngineCannotRead) {
  TempDir dir;
  const std::string path = dir.file("corrupt.sdb");
  make(path, "CREATE TABLE broken(a TEXT);" + rows("broken", 50, kGbk) + "CREATE TABLE t(a TEXT);" +
                 rows("t", 8, kUtf8));
  int page_size = 0, root = 0;
  {
    SqliteDB db;
    ASSERT_TRUE(db.open(path));
    SqliteDataset set(db);
    ASSERT_TRUE(set.open(
        "SELECT page_size, rootpage FROM pragma_page_size, sqlite_master WHERE name = 'broken'"));
    page_size = std::stoi(set.rows()[0][0]);
    root = std::stoi(set.rows()[0][1]);
  }
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(root - 1) * page_size);
    file << std::string(static_cast<size_t>(page_size), '\xEE');
  }
  SqliteDB db;
  ASSERT_TRUE(db.open(path));
  const std::optional<TextEncodingFound> found = search_text_encoding(db);
  ASSERT_TRUE(found) << db.error_text();
  EXPECT_EQ(found->encoding, TextEncoding::kUtf8);
  EXPECT_TRUE(found->clear);
  ASSERT_EQ(found->left_out.size(), 1u);
  EXPECT_EQ(found->left_out[0].first, "broken");
  EXPECT_THAT(found->left_out[0].second, testing::HasSubstr("malformed"));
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

// A temporary table of the connection that bears a stored table's name holds nothing of the
// file: the sample and the search read the file's own table, as blob I/O does.
TEST(TextEncodingSearch, ReadsTheFilesOwnTablesOnly) {
  TempDir dir;
  const std::string path = dir.file("temp.sdb");
  make(path, "CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT);" + rows("t(a)", 40, kUtf8));
  SqliteDB db;
  ASSERT_TRUE(db.open(path));
  ASSERT_TRUE(db.execute("CREATE TEMP TABLE t(id INTEGER PRIMARY KEY, a TEXT)"));
  ASSERT_TRUE(db.execute("INSERT INTO temp.t(a) VALUES('x')"));
  const TextEncodingFound sampled = detect_text_encoding(db);
  EXPECT_EQ(sampled.encoding, TextEncoding::kUtf8);
  EXPECT_TRUE(sampled.clear);
  const std::optional<TextEncodingFound> searched = search_text_encoding(db);
  ASSERT_TRUE(searched);
  EXPECT_EQ(searched->encoding, TextEncoding::kUtf8);
  EXPECT_TRUE(searched->clear);
}

// The search's function keeps nothing for anyone once its search has ended, even where another
// statement of the connection was still running then; a statement cannot hand it a place to keep
// texts in either.
TEST(TextEncodingSearch, ItsFunctionReachesNothingOutsideASearch) {
  TempDir dir;
  const std::string path = dir.file("open.sdb");
  make(path, "CREATE TABLE t(a TEXT);" + rows("t", 10, kUtf8) + rows("t", 10, kGbk));
  SqliteDB db;
  ASSERT_TRUE(db.open(path));
  sqlite3_stmt* running = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.handle(), "SELECT 1 UNION ALL SELECT 2", -1, &running, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(running), SQLITE_ROW);
  ASSERT_TRUE(search_text_encoding(db));
  ASSERT_TRUE(search_text_encoding(db));
  EXPECT_EQ(search_text_encoding(db)->examples.size(), 3u);
  sqlite3_finalize(running);
  for (const char* sql : {"SELECT text_kept_for_weighing(CAST(X'D6D0CEC4' AS TEXT))",
                          "SELECT text_kept_for_weighing(CAST(X'D6D0CEC4' AS TEXT), 1)"}) {
    SCOPED_TRACE(sql);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt, nullptr) == SQLITE_OK) {
      EXPECT_NE(sqlite3_step(stmt), SQLITE_MISUSE);
    }
    sqlite3_finalize(stmt);
  }
}
