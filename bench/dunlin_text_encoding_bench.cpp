// The sample that tells a file's text encoding when dunlin opens it, on a table whose rows hold
// 512 MB of BLOBs beside short texts, against the same rows without the BLOBs: the sample reads
// the start of TEXT values only, so both take well under a millisecond. And on 24 texts of 8 MB
// against the same values as BLOBs: the sample reads only the start of each text, so the texts
// cost at most three times what the BLOBs cost.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sqlite.h"
#include "platform/sqlite_encoding.h"

namespace {

constexpr int kRows = 64;
constexpr int kBlobBytes = 8 * 1024 * 1024;
std::string work_dir;

// A new file at `path` made by `sql`; a file that could not be made ends the benchmark, which
// would otherwise time an empty table.
void make(const std::string& path, const std::string& sql) {
  platform::SqliteDB db;
  if (db.open(path, true) && db.execute(sql)) return;
  std::fprintf(stderr, "cannot make %s: %s\n", path.c_str(), db.error_text().c_str());
  std::exit(1);
}

std::string make_file(const std::string& name, bool blobs) {
  const std::string path = work_dir + "/" + name;
  make(path,
       "create table t(id integer primary key, title text, picture blob);"
       "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
           std::to_string(kRows) + ") insert into t select i, 'title ' || i, " +
           (blobs ? "zeroblob(" + std::to_string(kBlobBytes) + ")" : std::string("null")) +
           " from n;");
  return path;
}

// 24 values of 8 MB of Chinese, as texts or as BLOBs.
std::string make_large_file(const std::string& name, bool texts) {
  const std::string path = work_dir + "/" + name;
  const std::string value =
      "replace(hex(zeroblob(" + std::to_string(kBlobBytes / 6) + ")), '00', char(20013, 25991))";
  make(path,
       "create table t(id integer primary key, body);"
       "with recursive n(i) as (select 1 union all select i + 1 from n where i < 24) "
       "insert into t select i, " +
           (texts ? value : "cast(" + value + " as blob)") + " from n;");
  return path;
}

void detect(benchmark::State& state, const std::string& path) {
  platform::SqliteDB db;
  db.open(path);
  for (auto _ : state) benchmark::DoNotOptimize(platform::detect_text_encoding(db));
  state.counters["file_mb"] = std::filesystem::file_size(path) / 1048576.0;
}

void BM_detect_text_encoding_beside_512mb_of_blobs(benchmark::State& state) {
  static const std::string path = make_file("blobs.sdb", true);
  detect(state, path);
}
BENCHMARK(BM_detect_text_encoding_beside_512mb_of_blobs)->Unit(benchmark::kMillisecond);

void BM_detect_text_encoding_of_short_rows(benchmark::State& state) {
  static const std::string path = make_file("short.sdb", false);
  detect(state, path);
}
BENCHMARK(BM_detect_text_encoding_of_short_rows)->Unit(benchmark::kMillisecond);

void BM_detect_text_encoding_of_24_texts_of_8mb(benchmark::State& state) {
  static const std::string path = make_large_file("large_texts.sdb", true);
  detect(state, path);
}
BENCHMARK(BM_detect_text_encoding_of_24_texts_of_8mb)->Unit(benchmark::kMillisecond);

void BM_detect_text_encoding_of_24_blobs_of_8mb(benchmark::State& state) {
  static const std::string path = make_large_file("large_blobs.sdb", false);
  detect(state, path);
}
BENCHMARK(BM_detect_text_encoding_of_24_blobs_of_8mb)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/dunlin-bench-XXXXXX";
  work_dir = mkdtemp(pattern);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(work_dir);
  return 0;
}
