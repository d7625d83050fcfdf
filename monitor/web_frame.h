// The web frame 网页框 over the article list, and the note 编辑框1 kept in the settings file.
#pragma once

#include <string>

// The news page of the program's web server (or of its in-process stand-in).
std::string news_page_address();

// Shows an address in the web frame, or hides the frame when the address is empty. The flag
// has no effect.
void show_web_frame(const std::string& address, int flag);

// true: loads the note from the settings file into 编辑框1; false: saves it there.
void note_load_save(bool load);
void on_note_changed();

// Connects the events of the web frame and the note; called once when the window is built.
void bind_web_frame();
