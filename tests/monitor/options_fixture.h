// The options window opened over a started monitor, with helpers to pick rows and read the
// database the window writes.
#pragma once

#include <QTreeWidget>
#include <string>
#include <vector>

#include "monitor/options_window.h"
#include "monitor/options_window_events.h"
#include "platform/sqlite.h"
#include "platform/text.h"
#include "tests/monitor/monitor_fixture.h"

class OptionsTest : public MonitorTest {
 protected:
  ~OptionsTest() override { unload_options_window(); }

  // Starts the monitor on a database holding the rules of `sql` and opens the window.
  void open(const std::string& sql = {}, const std::string& settings = "类别=<新闻><论坛>\r\n",
            int start_tab = 0) {
    write_settings(settings);
    make_database(sql);
    start();
    options_start_tab = start_tab;
    load_options_window();
  }
  OptionsWindow& w() { return options_window(); }

  // Makes row i of the rule list the current one.
  void pick_row(int i) {
    QTreeWidget& list = w().项目列表框;
    list.setCurrentItem(list.topLevelItem(i));
  }

  // One column of every rule row, in id order, read through a connection of the test's own.
  std::vector<std::string> column(const std::string& name) {
    platform::SqliteDB db;
    db.open(dir_.file("vorlan.sdb"));
    platform::SqliteDataset rows(db);
    rows.open("select " + name + " from rule order by id");
    std::vector<std::string> out;
    for (const auto& row : rows.rows()) out.push_back(row[0]);
    return out;
  }

  // The last prompt's text and title, as UTF-8.
  std::string last_text() { return platform::gbk_to_utf8(prompts_.seen().back().text); }
  std::string last_title() { return platform::gbk_to_utf8(prompts_.seen().back().title); }
};

inline std::string g(const std::string& utf8) {
  return platform::utf8_to_gbk(utf8);
}
