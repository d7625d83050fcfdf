// A window built from its design: units placed by absolute geometry and found by name, the
// design's pop-up menus, and the window events as std::function hooks.
#pragma once

#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <typeinfo>

#include "platform/ui/design.h"

class QAction;
class QMenu;
class QMenuBar;

namespace platform::ui {

class Window : public QWidget {
  Q_OBJECT

 public:
  explicit Window(const WindowDesign& design, QWidget* parent = nullptr);

  // The unit of that name; a missing unit or one of another kind ends the program with a
  // message, since that is a fault of the design.
  template <class T>
  T& unit(std::string_view name) const {
    T* widget = qobject_cast<T*>(find_unit(name));
    if (!widget) fail("unit of the wrong kind", name);
    return *widget;
  }
  QMenu& menu(std::string_view name) const;
  QAction& menu_item(std::string_view name) const;

  // Window events. close_query: false keeps the window open; closed: a close went ahead.
  std::function<void()> on_resized;
  std::function<void()> on_activated;
  std::function<bool()> on_close_query;
  std::function<void()> on_closed;
  std::function<void()> on_shown;
  std::function<void()> on_hidden;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QWidget* find_unit(std::string_view name) const;
  [[noreturn]] void fail(const char* what, std::string_view name) const;
  QWidget* make_unit(const UnitDesign& unit, QWidget* parent);
  QWidget* parent_of(const UnitDesign& unit);
  void place_client();
  void add_columns(std::span<const ColumnDesign> columns);

  std::string name_;
  std::map<std::string, QWidget*, std::less<>> units_;
  std::map<std::string, QMenu*, std::less<>> menus_;
  std::map<std::string, QAction*, std::less<>> menu_items_;
  // With kMenuBar: the bar, and the area below it that holds the units.
  QMenuBar* menu_bar_ = nullptr;
  QWidget* client_ = nullptr;
};

// The area of the screen a window is on that the desktop's panels leave free.
QRect available_area(const QWidget& window);

// Puts a window's centre on its owner's and then moves it, and shrinks it where it is larger,
// so that it lies wholly inside the available area of the owner's screen.
void place_over(QWidget& window, const QWidget& owner);

// Makes a top-level window a modal window of its owner's: the desktop keeps it above the owner
// and with it, the owner waits for it, and the owner takes it down if it goes first.
void make_modal_over(QWidget& window, QWidget& owner);
// Shows the window placed over its owner; placed again once shown, when its frame counts too.
void show_over(QWidget& window, const QWidget& owner);

// Hides every window on screen but `kept` (none when null): a popup or dialog left on screen
// would keep the message loop, and with it the process, alive.
void hide_windows(const QWidget* kept = nullptr);

// Ends the program from wherever it stands, also from inside a box, a modal window or a wait
// that lets events in: every window is hidden and every event loop ends, the nested ones
// first, so that the code after the message loop runs next. A box opened after this returns at
// once, without an answer.
void end_all_event_loops();

}  // namespace platform::ui
