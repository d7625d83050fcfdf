// The web frame 网页框 over the article list, and the note 编辑框1 kept in the settings file.
#pragma once

#include <string>

// The news page of the program's web server (or of its in-process stand-in).
std::string news_page_address();

// Shows an address in the web frame, or hides the frame when the address is empty. The flag
// has no effect.
void show_web_frame(const std::string& address, int flag);

// 迷你首页 clicked: the news page while the toggle is pressed, else the frame hidden.
void on_mini_home_button();
// 便签 clicked: hides the note when it shows; otherwise releases 迷你首页, hides the frame and
// shows the note.
void on_note_button();
// A page has been shown in the frame: no scroll bars, no border.
void on_web_frame_loaded();
// Before the frame navigates (its address holds the target): a target carrying
// "vorlan_act=close&" hides the frame. The navigation always goes ahead.
void on_html_view_navigated();

// true: loads the note from the settings file into 编辑框1; false: saves it there.
void note_load_save(bool load);
void on_note_changed();

// Connects the events of the web frame, its toggle, the note and its button; called once when the
// window is built.
void bind_web_frame();
