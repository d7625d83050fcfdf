/*
 * The options window's design table, which create_options_window builds each window from.
 */
#pragma once

#include "platform/ui/design.h"

extern const platform::ui::WindowDesign options_window_design;
