// The design of dunlin's insert-record window.
#pragma once

#include "platform/ui/design.h"

namespace dunlin {

extern const platform::ui::WindowDesign insert_record_design;

}  // namespace dunlin
