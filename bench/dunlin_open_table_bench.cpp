// dunlin on a table of a million and of ten million rows.
//
// start_to_rows_shown is the user's wait from starting dunlin with the file as its argument
// (the copy made at opening, the connection, the tree) through a click on the table to its
// first rows painted in the grid; click_to_rows_ms is the click's part of it. The rows are
// counted after they are on screen: click_to_count_ms runs from the click to the count on the
// summary line. The engine's own "select * from t limit 1000" on the same file is the floor,
// and max_rss_mb shows that the table is not read into memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "dbmanager/database_files.h"
#include "dbmanager/manager.h"
#include "dbmanager/record_grid.h"
#include "dbmanager/structure_tree.h"
#include "platform/paths.h"
#include "platform/sqlite.h"
#include "platform/sqlite_table.h"
#include "platform/text.h"
#include "tests/support/event_probe.h"

namespace {

std::string work_dir;

// The file of a table of that many rows, made on first use.
const std::string& database(std::int64_t rows) {
  static std::map<std::int64_t, std::string> paths;
  std::string& path = paths[rows];
  if (!path.empty()) return path;
  path = work_dir + "/rows" + std::to_string(rows) + ".sdb";
  platform::SqliteDB db;
  db.open(path, true);
  db.execute(
      "create table t(id integer primary key, name text, value real, note text);"
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
      std::to_string(rows) +
      ") insert into t select i, 'name ' || i, i * 0.5, hex(randomblob(16)) from n;");
  return path;
}

double max_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

double ms(qint64 nanoseconds) {
  return nanoseconds / 1e6;
}

void BM_sqlite_select_limit_1000(benchmark::State& state) {
  platform::SqliteDB db;
  db.open(database(state.range(0)));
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
BENCHMARK(BM_sqlite_select_limit_1000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The table object alone: open (columns, alias), the first 1000 rows and the row count.
void BM_dunlin_read_first_rows(benchmark::State& state) {
  platform::SqliteDB db;
  db.open(database(state.range(0)));
  for (auto _ : state) {
    platform::SqliteTable table;
    table.open(db, "t");
    auto rows = table.read_first_rows(1000);
    table.count_rows();
    state.counters["rows"] = rows ? static_cast<double>(rows->rows.size()) : 0;
  }
  state.counters["max_rss_mb"] = max_rss_mb();
}
BENCHMARK(BM_dunlin_read_first_rows)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The copy made at opening alone.
void BM_dunlin_backup_at_opening(benchmark::State& state) {
  const std::string& path = database(state.range(0));
  const std::string copy = work_dir + "/copy.sdb";
  for (auto _ : state) platform::SqliteDB::backup_file(path, copy);
  state.counters["file_mb"] = std::filesystem::file_size(path) / 1e6;
  std::filesystem::remove(copy);
}
BENCHMARK(BM_dunlin_backup_at_opening)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

void BM_dunlin_start_to_rows_shown(benchmark::State& state) {
  const std::string& path = database(state.range(0));
  platform::set_program_dir(work_dir);
  setenv("XDG_DATA_HOME", (work_dir + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (work_dir + "/config").c_str(), 1);
  // One backup name for every iteration: each copy replaces the last.
  dunlin::set_clock([] { return std::tm{}; });
  double start_to_rows = 0, click_to_rows = 0, click_to_count = 0, opened = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    dunlin::init_manager_globals();
    dunlin::load_manager_window({path});
    dunlin::ManagerWindow& w = dunlin::manager_window();
    // The user clicks on a window already on screen.
    w.window.show();
    QApplication::processEvents();
    const qint64 clicked = clock.nsecsElapsed();
    qint64 rows_painted = 0;
    platform::ui::DataGrid& grid = w.高级表格1;
    test_support::EventProbe probe(grid.viewport(), QEvent::Paint, [&] {
      if (!rows_painted && grid.row_count() > 1) rows_painted = clock.nsecsElapsed();
    });
    qint64 counted = 0;
    // The summary line reads "共" and the count once the count is done.
    QObject::connect(&w.编辑框_表基本信息, &QLineEdit::textChanged, &probe,
                     [&](const QString& text) {
                       if (text.startsWith(platform::to_qstring("共"_gbk)))
                         counted = clock.nsecsElapsed();
                     });
    dunlin::show_table_or_view("t", dunlin::kTableItem);
    opened += ms(clicked);
    start_to_rows += ms(rows_painted);
    click_to_rows += ms(rows_painted - clicked);
    click_to_count += ms(counted - clicked);
    state.counters["grid_rows"] = grid.row_count();
    dunlin::unload_manager_window();
    dunlin::release_globals();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["opened_ms"] = opened / n;
  state.counters["start_to_rows_ms"] = start_to_rows / n;
  state.counters["click_to_rows_ms"] = click_to_rows / n;
  state.counters["click_to_count_ms"] = click_to_count / n;
  state.counters["max_rss_mb"] = max_rss_mb();
  dunlin::set_clock({});
}
BENCHMARK(BM_dunlin_start_to_rows_shown)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  char pattern[] = "/tmp/dunlin-bench-XXXXXX";
  work_dir = mkdtemp(pattern);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(work_dir);
  return 0;
}
