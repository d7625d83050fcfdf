// Where the monitoring engine's progress texts go: the application installs a sink that
// appends to its status box; without one the texts are dropped.
//
// A text is appended bare: one that begins with "\r\n" starts a new line, any other continues
// the current one. Texts come from worker threads; the sink is called on the thread that
// appends, one text at a time, and must hand the text to the user-interface thread without
// waiting for it (ui_post).
#pragma once

#include <functional>
#include <string>

namespace platform {

using StatusSink = std::function<void(const std::string& text)>;

// Installs the sink (an empty function removes it).
void set_status_sink(StatusSink sink);
void append_status(const std::string& text);

}  // namespace platform
