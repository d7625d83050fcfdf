// The design of dunlin's table designer.
#pragma once

#include "platform/ui/design.h"

namespace dunlin {

extern const platform::ui::WindowDesign table_designer_design;

}  // namespace dunlin
