// The operation log, the database error box, the about box and the link labels.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace dunlin {

// Appends "\r\n" + line to the log and scrolls to it.
void append_log_line(const std::string& line);
void save_log_to_file();
// The save dialog for a text file, then a text as the open file holds it (SqliteDB::file_text)
// written to the chosen file, the outcome shown, and the file opened for editing.
void save_to_chosen_text_file(const std::string& file_text);
void clear_log();

// A message box with the default title over a window (the main window when none is given).
void show_message(const std::string& text, int flags = 0, QWidget* parent = nullptr);

// An error box: the message, "错误信息如下：", an empty line and the engine's last error.
void show_db_error(const std::string& message);
// The same box with an error text taken earlier (before a later statement replaced the
// engine's), over a window (the main window when none is given).
void show_db_error(const std::string& message, const std::string& engine_text,
                   QWidget* parent = nullptr);

void show_about();
void on_site_link_clicked();
void on_forum_link_clicked();

// How a saved text file is opened for editing; tests put in their own (empty: the desktop's).
void set_text_file_opener(std::function<void(const std::string& path)> opener);

}  // namespace dunlin
