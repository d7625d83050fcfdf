// The notification-area icon of a window: its icon and tip, and its clicks as the kinds the
// windows expect (1 left click, 2 double-click, 3 right click).
#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <functional>
#include <optional>
#include <string>

namespace platform::ui {

class TrayIcon : public QObject {
  Q_OBJECT

 public:
  explicit TrayIcon(QObject* parent = nullptr);

  // Shows the icon with a GBK tip (where the desktop has a notification area).
  void set(const QIcon& icon, const std::string& tip);
  const std::string& tip() const { return tip_; }
  QIcon icon() const { return tray_.icon(); }
  void show_message(const std::string& title, const std::string& text);

  // Whether the desktop has a notification area to show the icon in; tests may pretend either
  // way (nullopt: ask the desktop again).
  static bool available();
  static void pretend_available(std::optional<bool> available);

  std::function<void(int kind)> on_event;
  // Raises an event as the desktop would (tests, and the activation signal below).
  void raise(int kind);

 private:
  QSystemTrayIcon tray_;
  std::string tip_;
};

}  // namespace platform::ui
