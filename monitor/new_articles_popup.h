// The new-articles popup: a small window above the taskbar in the bottom-right corner that
// shows news.html, the page of links to the articles of the last alert. Made once, then only
// shown and hidden; each show counts 20 seconds down in its caption and then hides it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <functional>
#include <string>

#include "platform/ui/html_viewer.h"
#include "platform/ui/window.h"

struct NewArticlesPopup {
  NewArticlesPopup();

  platform::ui::Window window;
  platform::ui::HtmlViewer& 超文本浏览框1;
  QTimer countdown;  // one tick a second while the window counts down
  int seconds_left = 0;
};

// The popup while it is loaded.
extern NewArticlesPopup* new_articles_popup;

// Loads the popup, hidden, when popup alerts are on and it is not loaded yet.
void preload_popup_window();
// Ends the popup (program exit).
void unload_popup_window();
// Loads the popup if needed, points its view at the page and shows it; a popup already shown
// starts its countdown again. User-interface thread.
void show_new_articles_popup(const std::string& page_address);

// Distance from the top of a taskbar along the bottom of the screen to the bottom edge; the
// screen's height when the desktop's panels take room elsewhere only; 0 without any.
int taskbar_distance(const QRect& screen, const QRect& available);
// The popup's top-left corner for a window of that (framed) size.
QPoint popup_position(const QRect& screen, const QRect& available, const QSize& window);

// What closing the popup means to the program (the alert acknowledged), while the main window
// exists; set when the main window is wired.
void set_popup_closed_handler(std::function<void()> handler);

// Window events.
void on_popup_shown();
bool on_popup_close_query();
void on_popup_hidden();
// A link of the page was clicked: opened in the browser when it is an http or https address.
void on_popup_link_open();

// One second of the countdown. The countdown ticks by itself unless tests drive it.
void popup_countdown_tick();
void set_popup_countdown_manual(bool manual);
