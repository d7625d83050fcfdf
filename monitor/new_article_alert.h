// The new-article alert: sound, tray icon and tip, mail and the popup page after a monitoring
// cycle stored new articles; whether an alert waits for the user, and its acknowledgement
// when the user comes back.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

// 1 from an alert until the user comes back (window activated, tray clicked, popup closed).
extern std::atomic<int> alert_pending;

// The user came back: the pending alert is cleared, the tray shows the normal icon with the tip
// "沃兰监控" and the list shows page 1 of all stored articles. User-interface thread.
void acknowledge_new_article_alert();

// flag 1: takes the alert batch and raises the alert by every channel switched on (monitoring
// thread; the windows are reached through the user-interface thread). flag 0: acknowledges it
// (user-interface thread).
void raise_new_article_alert(int flag);

// The alert sound beside the program; written from the program's own chime when missing.
std::string alert_sound_path();
void ensure_alert_sound_file();

// The popup page beside the program, and its GBK text around the list items.
std::string news_page_path();
std::string news_page(std::string_view popup_items);
