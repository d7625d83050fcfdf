// The operation log, the database error box, the about box and the link labels.
#pragma once

#include <functional>
#include <string>

namespace dunlin {

// Appends "\r\n" + line to the log and scrolls to it.
void append_log_line(const std::string& line);
void save_log_to_file();
void clear_log();

// An error box: the message, "错误信息如下：", an empty line and the engine's last error.
void show_db_error(const std::string& message);

void show_about();
void on_site_link_clicked();
void on_forum_link_clicked();

// How a saved text file is opened for editing; tests put in their own (empty: the desktop's).
void set_text_file_opener(std::function<void(const std::string& path)> opener);

}  // namespace dunlin
