/*
 * Makes the bar follow a left-button drag. A press records the pointer's global coordinate along
 * the bar's axis and the bar's own place. Each move adds the pointer's travel to that place,
 * clamps it to the set range, moves the bar and emits moved. The release applies one last move and
 * ends the drag.
 */
#include "platform/ui/splitter_bar.h"

#include <QMouseEvent>
#include <algorithm>

namespace platform::ui {

SplitterBar::SplitterBar(bool moves_sideways, QWidget* parent)
    : QFrame(parent), sideways_(moves_sideways) {
  setFrameShape(sideways_ ? QFrame::VLine : QFrame::HLine);
  setFrameShadow(QFrame::Sunken);
  setCursor(sideways_ ? Qt::SplitHCursor : Qt::SplitVCursor);
  // Until the window sets a range the bar stays where it is.
  first_ = last_ = -1;
}

void SplitterBar::set_range(int first, int last) {
  first_ = first;
  // A reversed range collapses to its first place: set_range(100, 40) allows only 100.
  last_ = std::max(first, last);
}

int SplitterBar::place() const {
  return sideways_ ? x() : y();
}

void SplitterBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
  dragging_ = true;
  // Global places: the bar moves under the pointer while it is dragged.
  const QPoint global = event->globalPosition().toPoint();
  press_global_ = sideways_ ? global.x() : global.y();
  press_place_ = place();
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || first_ < 0) return QFrame::mouseMoveEvent(event);
  const QPoint global = event->globalPosition().toPoint();
  // For example, a press at global x 500 with the bar at 200, then a move to 530, gives 230 before
  // clamping.
  const int to = std::clamp(press_place_ + (sideways_ ? global.x() : global.y()) - press_global_,
                            first_, last_);
  // Once the clamp pins the bar at an end, further moves emit nothing.
  if (to == place()) return;
  move(sideways_ ? to : x(), sideways_ ? y() : to);
  emit moved(to);
}

void SplitterBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && dragging_) {
    // Lets the pointer's place at release count before the drag ends.
    mouseMoveEvent(event);
    dragging_ = false;
    return;
  }
  QFrame::mouseReleaseEvent(event);
}

}  // namespace platform::ui
