// Showing a table of a million rows in dunlin: its first 1000 rows, the grid and the summary,
// against the engine's own "select * from t limit 1000" on the same file in the same run.
// max_rss_mb shows that the table is not read into memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dbmanager/database_files.h"
#include "dbmanager/manager.h"
#include "dbmanager/record_grid.h"
#include "dbmanager/structure_tree.h"
#include "platform/paths.h"
#include "platform/sqlite.h"

namespace {

constexpr int kRows = 1000000;
std::string work_dir;
std::string db_path;

void make_database() {
  char pattern[] = "/tmp/dunlin-bench-XXXXXX";
  work_dir = mkdtemp(pattern);
  db_path = work_dir + "/big.sdb";
  platform::SqliteDB db;
  db.open(db_path, true);
  db.execute(
      "create table t(id integer primary key, name text, value real, note text);"
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
      std::to_string(kRows) +
      ") insert into t select i, 'name ' || i, i * 0.5, hex(randomblob(16)) from n;");
}

double max_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

void BM_sqlite_select_limit_1000(benchmark::State& state) {
  platform::SqliteDB db;
  db.open(db_path);
  for (auto _ : state) {
    sqlite3_stmt* stmt = platform::prepare_bound(db, "select * from t limit 1000", {});
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int i = 0; i < 4; ++i) benchmark::DoNotOptimize(platform::column_text(db, stmt, i));
      ++rows;
    }
    sqlite3_finalize(stmt);
    state.counters["rows"] = rows;
  }
  state.counters["max_rss_mb"] = max_rss_mb();
}
BENCHMARK(BM_sqlite_select_limit_1000)->Unit(benchmark::kMillisecond);

// The table object alone: open (columns, alias), the first 1000 rows and the row count.
void BM_dunlin_read_first_rows(benchmark::State& state) {
  platform::SqliteDB db;
  db.open(db_path);
  for (auto _ : state) {
    platform::SqliteTable table;
    table.open(db, "t");
    auto rows = table.read_first_rows(1000);
    table.count_rows();
    state.counters["rows"] = rows ? static_cast<double>(rows->rows.size()) : 0;
  }
  state.counters["max_rss_mb"] = max_rss_mb();
}
BENCHMARK(BM_dunlin_read_first_rows)->Unit(benchmark::kMillisecond);

// What selecting the table in the tree does: definition, table object, grid, combos, summary.
void BM_dunlin_show_table(benchmark::State& state) {
  platform::set_program_dir(work_dir);
  setenv("XDG_DATA_HOME", (work_dir + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (work_dir + "/config").c_str(), 1);
  dunlin::init_manager_globals();
  dunlin::load_manager_window({});
  dunlin::open_database_file(db_path, false);
  for (auto _ : state) {
    dunlin::show_table_or_view("t", dunlin::kTableItem);
    state.counters["grid_rows"] = dunlin::manager_window().高级表格1.row_count();
  }
  state.counters["max_rss_mb"] = max_rss_mb();
  dunlin::unload_manager_window();
  dunlin::release_globals();
}
BENCHMARK(BM_dunlin_show_table)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  make_database();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(work_dir);
  return 0;
}
