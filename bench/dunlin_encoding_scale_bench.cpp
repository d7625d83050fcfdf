// What the encoding's sample and search cost as files grow. The sample at opening reaches its rows
// through the row-id index, so a table of 10M rows costs about what one of 10k rows costs. The
// search of the whole file reads every value once, the engine picking the texts beyond ASCII,
// and costs about what the engine's own plain read of the same columns costs.
//
// Run by hand: the 10M-row file (about 600 MB) is made once into bench_cache/ under the build
// folder, which takes a minute or two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sqlite.h"
#include "platform/sqlite_encoding.h"

namespace {

// A file of `rows` rows of ASCII texts, or of texts whose titles are Chinese (UTF-8), made once
// into the cache folder; one that could not be made ends the benchmark, which would otherwise
// time an empty table.
std::string rows_file(int rows, bool chinese = false) {
  const std::string path = std::string(BENCH_CACHE_DIR) + (chinese ? "/chinese_" : "/ascii_") +
                           std::to_string(rows) + ".sdb";
  if (std::filesystem::exists(path)) return path;
  std::filesystem::create_directories(BENCH_CACHE_DIR);
  const std::string part = path + ".part";
  std::filesystem::remove(part);
  {
    platform::SqliteDB db;
    if (!db.open(part, true) ||
        !db.execute("PRAGMA journal_mode = OFF; BEGIN;"
                    "CREATE TABLE t(id INTEGER PRIMARY KEY, title TEXT, body TEXT);"
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                    std::to_string(rows) + ") INSERT INTO t SELECT i, " +
                    (chinese ? "char(26631, 39064, 31532) || i" : "'title of row ' || i") +
                    ", "
                    "'the body of row ' || i || ', in plain ASCII words' FROM n; COMMIT;")) {
      std::fprintf(stderr, "cannot make %s: %s\n", part.c_str(), db.error_text().c_str());
      std::exit(1);
    }
  }
  std::filesystem::rename(part, path);
  return path;
}

void sample(benchmark::State& state, int rows) {
  platform::SqliteDB db;
  db.open(rows_file(rows));
  for (auto _ : state) benchmark::DoNotOptimize(platform::detect_text_encoding(db));
}

void BM_sample_of_10k_rows(benchmark::State& state) {
  sample(state, 10'000);
}
BENCHMARK(BM_sample_of_10k_rows)->Unit(benchmark::kMillisecond);

void BM_sample_of_10m_rows(benchmark::State& state) {
  sample(state, 10'000'000);
}
BENCHMARK(BM_sample_of_10m_rows)->Unit(benchmark::kMillisecond);

void search(benchmark::State& state, bool chinese) {
  platform::SqliteDB db;
  db.open(rows_file(1'000'000, chinese));
  for (auto _ : state) benchmark::DoNotOptimize(platform::search_text_encoding(db));
}

void BM_search_of_1m_rows(benchmark::State& state) {
  search(state, false);
}
BENCHMARK(BM_search_of_1m_rows)->Unit(benchmark::kMillisecond);

// Every title beyond ASCII: each is picked, and an evenly spread sample of them weighed.
void BM_search_of_1m_chinese_titles(benchmark::State& state) {
  search(state, true);
}
BENCHMARK(BM_search_of_1m_chinese_titles)->Unit(benchmark::kMillisecond);

// The engine's own read of every value of the same columns.
void plain_read(benchmark::State& state, bool chinese) {
  platform::SqliteDB db;
  db.open(rows_file(1'000'000, chinese));
  for (auto _ : state) {
    platform::SqliteDataset set(db);
    set.open("SELECT sum(length(CAST(title AS BLOB))), sum(length(CAST(body AS BLOB))) FROM t");
    benchmark::DoNotOptimize(set.rows());
  }
}

void BM_plain_read_of_1m_rows(benchmark::State& state) {
  plain_read(state, false);
}
BENCHMARK(BM_plain_read_of_1m_rows)->Unit(benchmark::kMillisecond);

void BM_plain_read_of_1m_chinese_titles(benchmark::State& state) {
  plain_read(state, true);
}
BENCHMARK(BM_plain_read_of_1m_chinese_titles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
