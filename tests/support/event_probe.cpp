/*
 * Filters the events of one type reaching a target and calls a callback for each, without
 * consuming any.
 */
#include "tests/support/event_probe.h"

namespace test_support {

EventProbe::EventProbe(QObject* target, QEvent::Type type, std::function<void()> seen)
    : type_(type), seen_(std::move(seen)) {
  target->installEventFilter(this);
}

bool EventProbe::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == type_) seen_();
  return QObject::eventFilter(watched, event);
}

}  // namespace test_support
