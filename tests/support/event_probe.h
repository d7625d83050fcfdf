// Watches the events a widget or other object receives, for tests and benchmarks that must see
// what happens inside a call that processes no events of its own (a paint, for one).
#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

namespace test_support {

// Calls `seen` each time `target` receives an event of that type, while the probe lives; the
// event goes on as usual.
class EventProbe : public QObject {
 public:
  EventProbe(QObject* target, QEvent::Type type, std::function<void()> seen);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QEvent::Type type_;
  std::function<void()> seen_;
};

}  // namespace test_support
