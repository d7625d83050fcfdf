// The life cycle of vorlan: entry, shared objects, the start-up sequence run by the main
// window's created event and the exit clean-up.
#pragma once

// The process entry; returns the exit code.
int program_entry(int argc, char** argv);
// The program with an application object already made: builds the main window, runs the
// start-up sequence and the message loop, then cleans up. Returns 0.
int run_monitor();

void init_globals();
void on_main_created();
// True once the start-up sequence has asked for the main window to close (no database), or the
// program was ended from outside.
bool main_close_requested();
void exit_cleanup();
// Ended from outside (a stop signal): the program ends as 退出 ends it, and when start-up has
// not reached the message loop yet, the loop is never entered.
void end_from_outside();
