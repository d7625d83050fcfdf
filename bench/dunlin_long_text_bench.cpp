// Showing a table whose one row holds a text of 50 MB, against a table of one short row in
// the same run: the grid reads only the start of a long text, so both take a few tens of
// milliseconds at most and max_rss_mb stays within a few times the text. Then the cursor on
// the long text: the value panel keeps all of it and shows its start. Last, the cursor moving
// off a single line of 1 MB, the longest the text page edits, to a short cell and between two
// short cells: both take a few milliseconds.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTabWidget>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dbmanager/database_files.h"
#include "dbmanager/manager.h"
#include "dbmanager/record_grid.h"
#include "dbmanager/structure_tree.h"
#include "platform/paths.h"
#include "platform/sqlite.h"
#include "platform/ui/data_grid.h"

namespace {

constexpr int kTextBytes = 50 * 1024 * 1024;
constexpr int kLineBytes = 1024 * 1024;
std::string work_dir;
std::string db_path;

// Made by a child process, so that the engine's memory for writing the text does not count.
void make_database() {
  char pattern[] = "/tmp/dunlin-bench-XXXXXX";
  work_dir = mkdtemp(pattern);
  db_path = work_dir + "/long.sdb";
  if (pid_t child = fork(); child != 0) {
    waitpid(child, nullptr, 0);
    return;
  }
  platform::SqliteDB db;
  db.open(db_path, true);
  db.execute(
      "create table short(id integer primary key, title text, body text);"
      "insert into short values(1, 'short', 'a short body');"
      "create table notes(id integer primary key, title text, body text);"
      "insert into notes values(1, 'long', hex(zeroblob(" +
      std::to_string(kTextBytes / 2) + ")));");
  db.execute(
      "create table line(id integer primary key, body text);"
      "insert into line values(1, 'a'), (2, 'b'), (3, hex(zeroblob(" +
      std::to_string(kLineBytes / 2) + ")));");
  db.close();
  _exit(0);
}

double max_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// The manager on the file, with the table chosen in the tree as the user does.
void open_manager(const char* table) {
  platform::set_program_dir(work_dir);
  setenv("XDG_DATA_HOME", (work_dir + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (work_dir + "/config").c_str(), 1);
  dunlin::init_manager_globals();
  dunlin::load_manager_window({});
  dunlin::open_database_file(db_path, false);
  dunlin::ManagerWindow& w = dunlin::manager_window();
  w.window.show();
  QTreeWidgetItem& tables = *w.树型框1.topLevelItem(0);
  for (int i = 0; i < tables.childCount(); ++i)
    if (tables.child(i)->text(0) == table) w.树型框1.setCurrentItem(tables.child(i));
  QApplication::processEvents();
}

void close_manager() {
  dunlin::unload_manager_window();
  dunlin::release_globals();
}

// What selecting the table in the tree does, and the grid painted on screen.
void show_table(benchmark::State& state, const char* name) {
  open_manager(name);
  platform::ui::DataGrid& grid = dunlin::manager_window().高级表格1;
  for (auto _ : state) {
    dunlin::show_table_or_view(name, dunlin::kTableItem);
    grid.viewport()->repaint();
    QApplication::processEvents();
  }
  state.counters["text_mb"] = kTextBytes / 1048576.0;
  state.counters["max_rss_mb"] = max_rss_mb();
  close_manager();
}

void BM_dunlin_show_table_of_one_short_row(benchmark::State& state) {
  show_table(state, "short");
}
BENCHMARK(BM_dunlin_show_table_of_one_short_row)->Unit(benchmark::kMillisecond);

void BM_dunlin_show_table_with_a_50mb_text(benchmark::State& state) {
  show_table(state, "notes");
}
BENCHMARK(BM_dunlin_show_table_with_a_50mb_text)->Unit(benchmark::kMillisecond);

// The cursor put on the long text: the text page reads all of it.
void BM_dunlin_read_50mb_text_into_value_panel(benchmark::State& state) {
  open_manager("notes");
  dunlin::ManagerWindow& w = dunlin::manager_window();
  w.高级选择夹1.setCurrentIndex(0);
  for (auto _ : state) {
    w.高级表格1.set_cursor(1, 1);
    w.高级表格1.set_cursor(1, 3);
    QApplication::processEvents();
  }
  state.counters["max_rss_mb"] = max_rss_mb();
  close_manager();
}
BENCHMARK(BM_dunlin_read_50mb_text_into_value_panel)->Unit(benchmark::kMillisecond)->Iterations(3);

// The text page current, the cursor moves to row 1's short text from row `from`.
void move_to_a_short_cell(benchmark::State& state, int from) {
  open_manager("line");
  dunlin::ManagerWindow& w = dunlin::manager_window();
  w.高级选择夹1.setCurrentIndex(0);
  for (auto _ : state) {
    state.PauseTiming();
    w.高级表格1.set_cursor(from, 2);
    QApplication::processEvents();
    state.ResumeTiming();
    w.高级表格1.set_cursor(1, 2);
    QApplication::processEvents();
  }
  close_manager();
}

void BM_dunlin_move_between_short_cells(benchmark::State& state) {
  move_to_a_short_cell(state, 2);
}
BENCHMARK(BM_dunlin_move_between_short_cells)->Unit(benchmark::kMillisecond);

void BM_dunlin_move_off_a_1mb_line(benchmark::State& state) {
  move_to_a_short_cell(state, 3);
}
BENCHMARK(BM_dunlin_move_off_a_1mb_line)->Unit(benchmark::kMillisecond)->Iterations(5);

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
