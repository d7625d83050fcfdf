// The options window as the main window opens it: built, its pages wired, filled and shown.
#pragma once

// The page the options window opens on: 0 rule management, 1 new rule, 3 options (past the
// last page: the last page).
extern int options_start_tab;

// Builds the options window anew, runs its creation sequence and shows it modal over the main
// window, on page options_start_tab; returns at once.
void load_options_window();

// The creation sequence: start page, options_db opened without creating, the rule list, the
// controls filled.
void on_options_created();
