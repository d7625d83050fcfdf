// A system-wide hot key. Under X11 the key is grabbed on the root window; elsewhere (no X
// server, offscreen) registration fails quietly and returns false.
#pragma once

#include <functional>

namespace platform::ui {

enum HotKeyModifiers : int { kModAlt = 1, kModControl = 2, kModShift = 4 };

// key: an ASCII letter or digit (for example 'Q'). The handler runs on the user-interface
// thread. Registering again replaces the handler of the same key.
bool register_hot_key(int modifiers, int key, std::function<void()> handler);
void unregister_hot_keys();

}  // namespace platform::ui
