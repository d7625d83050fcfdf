// The engine under test: a fresh vorlan.sdb as main_db, an empty rule table, keyword settings
// and alert batch, a fixed clock, the progress texts collected, and a loopback site whose list
// page the test sets with serve().
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/alert_batch.h"
#include "engine/database.h"
#include "engine/keyword_filter.h"
#include "engine/rule_table.h"
#include "platform/clock.h"
#include "platform/status_sink.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vorlan_db.h"

namespace test_support {

class EngineTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(main_db.open(make_vorlan_db(dir_)));
    clear_rule_table();
    set_keyword_settings({});
    take_alert_batch();
    platform::set_clock([] { return platform::LocalTime{2017, 11, 30, 9, 5, 7}; });
    platform::set_status_sink([this](const std::string& text) {
      std::lock_guard lock(mutex_);
      status_ += text;
    });
  }
  void TearDown() override {
    platform::set_status_sink({});
    platform::set_clock({});
    set_keyword_settings({});
    take_alert_batch();
    clear_rule_table();
    main_db.close();
  }

  // The list page the site answers with (page_headers_ go with it).
  void serve(const std::string& page) {
    std::lock_guard lock(mutex_);
    page_ = page;
  }
  std::string status() {
    std::lock_guard lock(mutex_);
    return status_;
  }
  void clear_status() {
    std::lock_guard lock(mutex_);
    status_.clear();
  }
  // Titles in table `info`, in the order stored.
  std::vector<std::string> stored_titles() {
    std::vector<std::string> titles;
    DbBusyLock lock(10);
    main_recordset.open("select title from info order by id");
    for (const auto& row : main_recordset.rows()) titles.push_back(row[0]);
    main_recordset.close();
    return titles;
  }

  TempDir dir_;
  std::mutex mutex_;
  std::string page_;
  std::vector<std::string> page_headers_{"Content-Type: text/html; charset=utf-8"};
  std::string status_;
  HttpServer server_{[this](const ReceivedRequest&) {
    std::lock_guard lock(mutex_);
    return Reply{200, page_headers_, page_};
  }};
};

}  // namespace test_support
