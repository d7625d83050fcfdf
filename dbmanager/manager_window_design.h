// The design of dunlin's main window.
#pragma once

#include "platform/ui/design.h"

namespace dunlin {

extern const platform::ui::WindowDesign manager_window_design;

// Tool-bar button indexes (separators count).
enum ToolButton : int {
  kToolNewDatabase = 0,
  kToolOpenDatabase = 1,
  kToolCloseDatabase = 2,
  kToolNewTable = 4,
  kToolModifyTable = 5,
  kToolDropTable = 6,
  kToolNewView = 8,
  kToolModifyView = 9,
  kToolDropView = 10,
  kToolRunSql = 12,
};

// File-dialog filters of the window (GBK at run time).
std::string database_file_filter();
std::string text_file_filter();
// The byte-set dialog of the value panel.
std::string any_file_filter();

}  // namespace dunlin
