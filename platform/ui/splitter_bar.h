// The SplitterBar unit: a bar that the left mouse button drags across its length (a bar taller
// than wide moves left and right, a wider one up and down). It moves itself within the range
// the window allows and announces each new place; the window moves its units around it.
#pragma once

#include <QFrame>

namespace platform::ui {

class SplitterBar : public QFrame {
  Q_OBJECT

 public:
  explicit SplitterBar(bool moves_sideways, QWidget* parent = nullptr);

  // The places of its left (or top) edge that a drag may reach.
  void set_range(int first, int last);
  bool moves_sideways() const { return sideways_; }

 signals:
  // Its left (or top) edge after a drag moved it.
  void moved(int place);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int place() const;

  bool sideways_;
  int first_ = 0;
  int last_ = 0;
  bool dragging_ = false;
  int press_global_ = 0;  // the pointer's place when the drag began
  int press_place_ = 0;   // the bar's place then
};

}  // namespace platform::ui
