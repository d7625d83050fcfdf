// The options window (rule list, rule editor, alert options, advanced settings) as the main
// window opens it.
#pragma once

// The page the options window opens on: 0 rule management, 1 new rule, 3 options.
extern int options_start_tab;

// Loads the options window modally over the main window, on page options_start_tab.
void load_options_window();
