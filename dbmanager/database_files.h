// Opening, creating, backing up and closing the database file, and the two window states.
#pragma once

#include <ctime>
#include <functional>
#include <initializer_list>
#include <string>

namespace dunlin {

// The local date and time of backups; tests put in a fixed clock (empty: the real one).
void set_clock(std::function<std::tm()> clock);

// "2017年9月18日10时5分3秒" with the trailing zero parts left off (UTF-8, for a file name).
std::string backup_time_text(const std::tm& time);
// The backup copy's file name: the database's file name, "__", then backup_time_text.
std::string backup_file_name(const std::string& path, const std::tm& time);

// The new/open dialog, then open_database_file.
void open_database_dialog(bool create);
// Backs the file up, opens (or creates) it and puts the window in the database state.
bool open_database_file(const std::string& path, bool create);
// Copies an existing file into the backup folder beside the program.
void backup_database_file(const std::string& path);
// Closes the file and puts the window in the no-database state. An open transaction is
// committed or rolled back first, as the user answers; false when the user chose to stay.
bool close_database();
void on_close_database_menu();

void set_toolbar_buttons_state(bool disable, std::initializer_list<int> indexes);
void set_db_menus_disabled(bool disabled);

void on_new_database_menu();
void on_open_database_menu();
void on_backup_menu();

}  // namespace dunlin
