// dunlin's start-up and exit.
#pragma once

#include <string>
#include <vector>

namespace dunlin {

// The program: globals, main window, message loop, clean-up. Returns 0.
int program_start(int argc, char** argv);

// The main window's created event: the no-database state, the file association, the row
// limit, then the file named by the first argument.
void main_window_created(const std::vector<std::string>& args);

void on_toolbar_clicked(int index);
// Closes the database, then the window.
void on_exit_menu();

}  // namespace dunlin
