// The signals that ask a program to end (SIGTERM from a logout or a service manager, SIGHUP
// when its terminal goes, SIGINT from Ctrl+C), turned into a call on the user-interface thread,
// so that the program ends through its own exit instead of dying where it stands.
#pragma once

#include <functional>

namespace platform {

// From now on each of these signals calls `handler` on the user-interface thread, once its
// event loop runs. Needs the application object; call once.
void on_stop_signals(std::function<void()> handler);

}  // namespace platform
