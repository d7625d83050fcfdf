/*
 * Declares the main window's design, defined in main_window_design.cpp.
 */
#pragma once

#include "platform/ui/design.h"

extern const platform::ui::WindowDesign main_window_design;
