// The new-article alert's state shared with the main window: whether an alert waits for the
// user, and its acknowledgement when the user comes back.
#pragma once

#include <atomic>

// 1 from an alert until the user comes back (window activated, tray clicked, popup closed).
extern std::atomic<int> alert_pending;

// The user came back: the pending alert is cleared, the tray shows the normal icon with the tip
// "沃兰监控" and the list shows page 1 of all stored articles. User-interface thread.
void acknowledge_new_article_alert();
