/*
 * Runs the monitor's start-up against a temporary directory. write_settings and make_database put
 * vorlan.ini and vorlan.sdb there, start() points the program there and builds and binds the main
 * window, and the destructor tears this down window-first.
 */
#include "tests/monitor/monitor_fixture.h"

#include "monitor/main_window_events.h"
#include "monitor/startup.h"
#include "platform/paths.h"
#include "platform/sqlite.h"
#include "platform/text.h"
#include "tests/support/vorlan_db.h"

MonitorTest::~MonitorTest() {
  exit_cleanup();
  // The global pointer is cleared before the window is destroyed, so nothing reaches a freed
  // window through it.
  main_window = nullptr;
  window_.reset();
  platform::set_program_dir({});
}

void MonitorTest::write_settings(const std::string& utf8_lines) {
  test_support::write_file(dir_.file("vorlan.ini"),
                           platform::utf8_to_gbk("[配置]\r\n" + utf8_lines));
}

void MonitorTest::make_database(const std::string& sql) {
  std::string path = test_support::make_vorlan_db(dir_);
  // With no SQL the database keeps only what make_vorlan_db created.
  if (sql.empty()) return;
  platform::SqliteDB db;
  ASSERT_TRUE(db.open(path));
  ASSERT_TRUE(db.execute(platform::utf8_to_gbk(sql))) << db.error_text();
}

void MonitorTest::start() {
  platform::set_program_dir(dir_.path());
  init_globals();
  window_ = std::make_unique<MainWindow>();
  main_window = window_.get();
  bind_main_window();
  on_main_created();
}
