/*
 * Provides system-wide hot keys under X11. register_hot_key turns the modifier flags and key into
 * an X mask and keycode, grabs that key on the root window once per lock-key combination, and
 * records it in `grabs`. A native event filter, installed on the first registration that finds a
 * display, matches each key press against `grabs`, runs the handler and swallows the event.
 * unregister_hot_keys releases every grab and empties the list.
 */
#include "platform/ui/hotkey.h"

// Qt first: the X11 headers define macros (Bool, Status) that clash with Qt's names.
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <vector>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace platform::ui {
namespace {

struct Grab {
  unsigned keycode;
  unsigned modifiers;
  std::function<void()> handler;
};

std::vector<Grab> grabs;

// Lock keys must not stop the hot key: the grab is repeated with each combination of them.
constexpr unsigned kLockMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
// Only these bits of a press's state are compared, so Caps Lock or Num Lock being on does not stop
// a match.
constexpr unsigned kRelevant = ShiftMask | ControlMask | Mod1Mask;

class Filter : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; masking it lets those match too.
    if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
    auto* key = static_cast<xcb_key_press_event_t*>(message);
    for (const Grab& g : grabs) {
      if (g.keycode == key->detail && (key->state & kRelevant) == g.modifiers) {
        g.handler();
        return true;
      }
    }
    return false;
  }
};

Display* x_display() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

}  // namespace

bool register_hot_key(int modifiers, int key, std::function<void()> handler) {
  Display* display = x_display();
  if (!display) return false;
  static Filter filter;
  static bool installed = false;
  if (!installed) {
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    installed = true;
  }
  unsigned mods = ((modifiers & kModAlt) ? Mod1Mask : 0) |
                  ((modifiers & kModControl) ? ControlMask : 0) |
                  ((modifiers & kModShift) ? ShiftMask : 0);
  // Letters map to their lower-case keysym ('Q' becomes XK_q); digits pass through, since '0' to
  // '9' equal XK_0 to XK_9.
  KeySym sym = (key >= 'A' && key <= 'Z') ? XK_a + (key - 'A') : static_cast<KeySym>(key);
  unsigned keycode = XKeysymToKeycode(display, sym);
  // Keycode 0 means no key on this keyboard produces the symbol.
  if (keycode == 0) return false;
  ::Window root = DefaultRootWindow(display);
  for (unsigned lock : kLockMasks)
    XGrabKey(display, static_cast<int>(keycode), mods | lock, root, True, GrabModeAsync,
             GrabModeAsync);
  XSync(display, False);
  // Dropping the earlier entry for the same key and modifiers makes the new handler replace it,
  // since the filter runs only the first match.
  std::erase_if(grabs, [&](const Grab& g) { return g.keycode == keycode && g.modifiers == mods; });
  grabs.push_back({keycode, mods, std::move(handler)});
  return true;
}

void unregister_hot_keys() {
  Display* display = x_display();
  if (display) {
    ::Window root = DefaultRootWindow(display);
    for (const Grab& g : grabs)
      for (unsigned lock : kLockMasks)
        XUngrabKey(display, static_cast<int>(g.keycode), g.modifiers | lock, root);
    XSync(display, False);
  }
  // The list is emptied even when no display is found.
  grabs.clear();
}

}  // namespace platform::ui
