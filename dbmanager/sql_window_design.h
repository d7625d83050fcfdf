// The design of dunlin's SQL window.
#pragma once

#include <string>

#include "platform/ui/design.h"

namespace dunlin {

extern const platform::ui::WindowDesign sql_window_design;

// The filter of the SQL file dialog (GBK at run time).
std::string sql_file_filter();

}  // namespace dunlin
