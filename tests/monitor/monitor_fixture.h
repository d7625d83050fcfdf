// A monitor started as the program starts it, in a temporary program directory with its own
// vorlan.ini and (optionally) vorlan.sdb, the prompts answered by a script.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "monitor/main_window.h"
#include "platform/prompt.h"
#include "tests/support/temp_dir.h"

class MonitorTest : public testing::Test {
 protected:
  ~MonitorTest() override;

  // Writes section 配置 of vorlan.ini from "key=value" lines given in UTF-8.
  void write_settings(const std::string& utf8_lines);
  // Creates vorlan.sdb beside the program and runs SQL on it.
  void make_database(const std::string& sql = {});
  // Builds the main window and runs the start-up sequence.
  void start();

  test_support::TempDir dir_;
  platform::ScriptedPrompts prompts_;
  std::unique_ptr<MainWindow> window_;
};
