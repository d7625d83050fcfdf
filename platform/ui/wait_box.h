// A long wait of the user-interface thread that the user sees and can end. The work calls
// keep_going() often. Once the wait has lasted a moment, a small modal box over the parent shows
// the text and a "停止" button (Esc, or closing the box, does the same), and from then on
// keep_going() lets the program process its events every few milliseconds, so its windows
// repaint and the box answers. The box being modal, nothing else can start meanwhile. After a
// stop keep_going() gives false until the wait ends.
#pragma once

#include <QElapsedTimer>
#include <memory>
#include <string>

class QDialog;
class QLabel;
class QWidget;

namespace platform::ui {

class WaitBox {
 public:
  WaitBox();
  ~WaitBox();
  WaitBox(const WaitBox&) = delete;
  WaitBox& operator=(const WaitBox&) = delete;

  // Starts a wait with this text (GBK), or gives the running one this text.
  void begin(QWidget* parent, const std::string& text);
  // Ends the wait and closes the box.
  void end();
  // Ends the wait once the program is back in its event loop: for a wait that begins deep
  // inside work that cannot end it itself.
  void end_when_idle();

  bool keep_going();
  // Takes back a stop that the work did not carry out: the wait goes on with the box shown.
  void resume();
  bool running() const { return running_; }
  // Counts the waits begun: tells one wait from the next.
  int wait_number() const { return wait_number_; }
  bool stopped() const { return stopped_; }
  // The box while it is shown, else nullptr.
  QDialog* box() const { return box_.get(); }

 private:
  void show_box();
  void end_if_idle();

  // Lets a posted end_if_idle() see whether the box still exists.
  std::shared_ptr<WaitBox*> self_ = std::make_shared<WaitBox*>(this);
  QWidget* parent_ = nullptr;
  std::string text_;
  std::unique_ptr<QDialog> box_;
  QLabel* label_ = nullptr;
  QElapsedTimer clock_;
  qint64 last_events_ = 0;
  int wait_number_ = 0;
  bool running_ = false;
  bool stopped_ = false;
  bool in_events_ = false;
};

}  // namespace platform::ui
