/*
 * Answers availability from a test's pretended value when one is set, else from Qt. Maps Qt's
 * activation reasons to kinds 1 to 3 and passes them through raise() to on_event, dropping other
 * reasons.
 */
#include "platform/ui/tray.h"

#include "platform/text.h"

namespace platform::ui {

namespace {
// Empty means there is no pretence.
std::optional<bool> pretended;
}  // namespace

bool TrayIcon::available() {
  return pretended ? *pretended : QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::pretend_available(std::optional<bool> available) {
  pretended = available;
}

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {
  connect(&tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    switch (r) {
      case QSystemTrayIcon::Trigger:
        raise(1);
        break;
      case QSystemTrayIcon::DoubleClick:
        raise(2);
        break;
      case QSystemTrayIcon::Context:
        raise(3);
        break;
      default:
        break;
    }
  });
}

void TrayIcon::set(const QIcon& icon, const std::string& tip) {
  tip_ = tip;
  tray_.setIcon(icon);
  tray_.setToolTip(to_qstring(tip));
  // Asks the desktop directly, not available(), so a pretended answer does not affect showing.
  if (QSystemTrayIcon::isSystemTrayAvailable()) tray_.show();
}

void TrayIcon::show_message(const std::string& title, const std::string& text) {
  tray_.showMessage(to_qstring(title), to_qstring(text));
}

void TrayIcon::raise(int kind) {
  // With no handler set, the event is dropped.
  if (on_event) on_event(kind);
}

}  // namespace platform::ui
