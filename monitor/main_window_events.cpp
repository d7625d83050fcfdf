/*
 * Handles the main window's own events. These cover laying out its units on resize, moving and
 * resizing the frameless window, the title bar buttons, tray clicks and the show/hide hotkey. They
 * also cover 栏目菜单 and the menus that open the options window, the browser or the about box. A
 * WindowMouse filter on the bare units drives the moves and resizes. It shares drag_anywhere_on
 * with the title bar and grip handlers, and it reads system_loop_, which on_grip_mouse_down
 * writes. bind_main_window connects all of this, then calls the bind functions of the other
 * features, once.
 */
#include "monitor/main_window_events.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>

#include "engine/rule_table.h"
#include "monitor/article_list.h"
#include "monitor/category_tree.h"
#include "monitor/fetch_now.h"
#include "monitor/icons.h"
#include "monitor/main_window.h"
#include "monitor/monitoring_buttons.h"
#include "monitor/new_article_alert.h"
#include "monitor/new_articles_popup.h"
#include "monitor/options_window_events.h"
#include "monitor/program_exit.h"
#include "monitor/qr_code.h"
#include "monitor/settings.h"
#include "monitor/web_frame.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/ui/prompt_windows.h"

namespace {

// While false, a press on a bare unit does not start a move. Hovering over the grip clears it and
// hovering over the title bar sets it again.
bool drag_anywhere_on = true;

void set_left(QWidget& unit, int left) {
  unit.move(left, unit.y());
}
void set_top(QWidget& unit, int top) {
  unit.move(unit.x(), top);
}
// Sizes are held at 0 or more, so a small window never gives a unit a negative size.
void set_width(QWidget& unit, int width) {
  unit.resize(std::max(0, width), unit.height());
}
void set_height(QWidget& unit, int height) {
  unit.resize(unit.width(), std::max(0, height));
}
void set_size(QWidget& unit, int width, int height) {
  unit.resize(std::max(0, width), std::max(0, height));
}

// Moving the window from its bare areas and resizing it from the grip. The desktop's own move
// and resize loops are used where the window manager offers them; elsewhere the window follows
// the pointer.
class WindowMouse : public QObject {
 public:
  // Parented to the window, so Qt deletes it with the window.
  explicit WindowMouse(MainWindow& w) : QObject(&w.window), w_(w) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool grip = watched == &w_.拖动图;
    switch (event->type()) {
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only hovering with no drag under way counts.
        if (grip && mode_ == Mode::kNone) on_grip_mouse_move();
        if (watched == &w_.标题栏) on_title_bar_mouse();
        // follow returns true only when it moves or resizes, which keeps the event from the unit.
        return follow(mouse);
      }
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        // A grip press first asks the desktop to resize. When the desktop declines, the filter
        // follows the pointer itself. The flag is cleared for the next press, and the press is
        // consumed.
        if (grip) {
          on_grip_mouse_down();
          if (!system_loop_) start(Mode::kResize, mouse);
          system_loop_ = false;
          return true;
        }
        if (!drag_anywhere_on) return false;
        // The press is passed on, so the unit still sees it and double-clicks on the title bar
        // keep working.
        start(Mode::kPressed, mouse);
        return false;
      }
      case QEvent::MouseButtonRelease:
        // A release ends any move or resize.
        mode_ = Mode::kNone;
        return false;
      case QEvent::MouseButtonDblClick:
        if (watched == &w_.标题栏) on_title_bar_double_click();
        return false;
      default:
        return false;
    }
  }

 public:
  // Set by on_grip_mouse_down when the desktop runs the resize loop itself.
  bool system_loop_ = false;

 private:
  // kPressed: pressed but not yet moved far enough. kMoving: moving the window by hand. kResize:
  // resizing it by hand.
  enum class Mode { kNone, kPressed, kMoving, kResize };

  // Position and size are taken at the press, so follow measures every step from the press, not
  // from the last event.
  void start(Mode mode, QMouseEvent* mouse) {
    QWidget& window = w_.window;
    mode_ = mode;
    press_ = mouse->globalPosition().toPoint();
    origin_ = window.pos();
    size_ = window.size();
  }

  // Example: a resize from 1000 by 720 with the pointer moved by (+30, -20) gives 1030 by 700,
  // held to the minimum size.
  bool follow(QMouseEvent* mouse) {
    // Without the left button held, for instance after a missed release, nothing is followed.
    if (mode_ == Mode::kNone || !(mouse->buttons() & Qt::LeftButton)) return false;
    QWidget& window = w_.window;
    QPoint delta = mouse->globalPosition().toPoint() - press_;
    if (mode_ == Mode::kPressed) {
      // A press becomes a move only after the pointer travels, so double-clicks still arrive.
      if (delta.manhattanLength() < QApplication::startDragDistance()) return false;
      QWindow* handle = window.windowHandle();
      // Once the desktop runs the move, mode_ is cleared so later events are not followed as well.
      if (handle && handle->startSystemMove()) {
        mode_ = Mode::kNone;
        return true;
      }
      mode_ = Mode::kMoving;
    }
    if (mode_ == Mode::kMoving)
      window.move(origin_ + delta);
    else
      window.resize(size_.width() + delta.x(), size_.height() + delta.y());
    return true;
  }

  MainWindow& w_;
  Mode mode_ = Mode::kNone;
  QPoint press_;
  QPoint origin_;
  QSize size_;
};

// Created in bind_main_window; on_grip_mouse_down writes its system_loop_.
WindowMouse* window_mouse = nullptr;

}  // namespace

bool drag_anywhere() {
  return drag_anywhere_on;
}

// Example at 1000 by 720: the close button sits at 960, the minimise button at 924 and the
// settings button at 888. The tree is 600 high, the article list is 778 by 645, and the title
// column is 485 wide.
void on_main_resized() {
  if (!main_window) return;  // the window is being taken down
  MainWindow& w = *main_window;
  const int width = w.window.width();
  const int height = w.window.height();
  set_size(w.软件框, width, height);
  set_width(w.标题栏, width);
  set_left(w.关闭按钮, width - 40);
  set_left(w.最小化, width - 76);
  set_left(w.设置, width - 112);
  w.拖动图.move(width - 8, height - 8);
  set_height(w.栏目框, height - 120);
  set_top(w.左一框, height - 43);
  set_size(w.右一框, width - 222, height - 75);
  set_size(w.网页框, width - 226, height - 80);
  set_size(w.文章列表框, width - 222, height - 75);
  // Sized from the article list, so the list must be resized first.
  set_size(w.编辑框1, w.文章列表框.width() - 5, w.文章列表框.height() - 6);
  set_width(w.状态框, width - 230);
  set_top(w.状态框, height - 30);
  w.文章列表框.setColumnWidth(2, std::max(0, width - 515));
  // Minimising sends the monitor to the tray; without one it stays on the taskbar, where the
  // user can find it again.
  if ((w.window.windowState() & Qt::WindowMinimized) && platform::ui::TrayIcon::available())
    w.window.hide();
}

void on_title_bar_mouse() {
  drag_anywhere_on = true;
}

void on_grip_mouse_move() {
  drag_anywhere_on = false;
}

// Sets system_loop_ when the desktop runs the resize, so the press handler does not also run its
// own.
void on_grip_mouse_down() {
  QWindow* handle = main_window->window.windowHandle();
  window_mouse->system_loop_ = handle && handle->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
}

// Maximising also clears the minimised state, so a minimised window comes back maximised.
void on_title_bar_double_click() {
  QWidget& window = main_window->window;
  if (window.windowState() & Qt::WindowMaximized)
    window.setWindowState(window.windowState() & ~Qt::WindowMaximized);
  else
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void on_minimize_button() {
  QWidget& window = main_window->window;
  window.setWindowState(window.windowState() | Qt::WindowMinimized);
}

// Activating the window acknowledges a pending new-article alert.
void on_main_activated() {
  if (main_window && alert_pending > 0) acknowledge_new_article_alert();
}

namespace {
// Shows the window in normal state, briefly above all others. False when the window went away
// while the wait let other events run.
bool show_on_top_for(int ms) {
  // delay_with_events lets other events run, and main_window may be cleared during them; it is
  // checked before the flag is turned off.
  QWidget& window = main_window->window;
  window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  window.show();
  set_main_topmost(true);
  platform::delay_with_events(ms);
  if (!main_window) return false;
  set_main_topmost(false);
  return true;
}
}  // namespace

// Kind 3 opens the tray menu. Any other kind brings the window up on top for 800 ms, then
// acknowledges any pending alert.
void on_tray_event(int kind) {
  if (kind == 3) {
    show_tray_menu();
    return;
  }
  if (!show_on_top_for(800)) return;
  if (alert_pending > 0) acknowledge_new_article_alert();
}

void show_tray_menu() {
  main_window->window.menu("托盘菜单").popup(QCursor::pos());
}

// With alert_popup_on at 1, the new-articles popup is hidden first. The window is then hidden when
// visible, otherwise shown on top for 80 ms.
void on_hotkey_toggle() {
  if (alert_popup_on == 1 && new_articles_popup) new_articles_popup->window.hide();
  QWidget& window = main_window->window;
  if (window.isVisible()) {
    window.hide();
    return;
  }
  show_on_top_for(80);
}

// With no current item, 在浏览器中打开 is disabled and the two rule items are hidden. With a current
// item, both are shown, and opening is enabled only for a rule.
void on_tree_right_click() {
  MainWindow& w = *main_window;
  QTreeWidgetItem* item = w.栏目框.currentItem();
  QAction& open = w.window.menu_item("在浏览器中打开");
  QAction& manage = w.window.menu_item("管理方案");
  QAction& view = w.window.menu_item("查看入库文章");
  if (!item) {
    open.setEnabled(false);
    manage.setVisible(false);
    view.setVisible(false);
  } else {
    w.栏目框.setFocus();
    view.setVisible(true);
    manage.setVisible(true);
    // Only a rule (an item below a category) has a site.
    open.setEnabled(item->parent() != nullptr);
  }
  w.window.menu("栏目菜单").popup(QCursor::pos());
}

void menu_open_rule_site() {
  std::int64_t id = tree_item_data(main_window->栏目框.currentItem());
  // An id below 1 means no item (0) or a category (-11 or less).
  if (id < 1) return;
  std::optional<RuleRow> rule = rule_row(id);
  if (!rule) return;
  platform::open_in_browser((*rule)[kRuleUrl]);
}

// Expands only the top-level category nodes.
void menu_expand_tree() {
  QTreeWidget& tree = main_window->栏目框;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) tree.topLevelItem(i)->setExpanded(true);
}

namespace {
// The tab is set before loading, so the options window opens on it: 1 for a new rule, 0 to manage
// rules, 3 for the options.
void open_options(int tab) {
  options_start_tab = tab;
  load_options_window();
}
}  // namespace

void menu_new_rule_open_options() {
  open_options(1);
}
void menu_manage_rules() {
  open_options(0);
}
void menu_options() {
  open_options(3);
}

void menu_about() {
  platform::ui::message_box(
      "沃兰新文章监控提醒：替你盯住网站的新文章。使用说明与更新请见作者的沃兰博客。"_gbk,
      "关于 沃兰网站更新监控工具"_gbk, platform::kIconInformation, &main_window->window);
}

// Needs main_window to be set and runs once, because each call adds another set of connections.
void bind_main_window() {
  MainWindow& w = *main_window;
  w.window.setMinimumSize(kMainMinWidth, kMainMinHeight);
  w.window.on_resized = on_main_resized;
  w.window.on_activated = on_main_activated;
  // Closing is never refused here.
  w.window.on_close_query = [] { return true; };
  w.window.on_closed = on_main_closed;
  // Boxes of the program open over its window, not wherever the desktop puts a new window.
  platform::ui::set_prompt_owner(&w.window);
  w.tray.on_event = on_tray_event;
  set_popup_closed_handler([] { raise_new_article_alert(0); });

  // The title bar: the program icon on a light band that sets the bar apart from the window.
  w.window.setWindowIcon(normal_icon());
  w.标题栏_图标.setPixmap(normal_icon().pixmap(32, 32));
  w.标题栏.setAutoFillBackground(true);
  QPalette bar = w.标题栏.palette();
  bar.setColor(QPalette::Window, QColor(222, 234, 247));
  w.标题栏.setPalette(bar);
  // The toggle reaches a little into the web frame's area; it stays whole above it.
  w.迷你首页.raise();

  // One filter object serves all bare units.
  window_mouse = new WindowMouse(w);
  // Mouse tracking delivers moves without a button held, so hovering reaches on_title_bar_mouse
  // and on_grip_mouse_move.
  w.标题栏.setMouseTracking(true);
  w.拖动图.setMouseTracking(true);
  w.拖动图.setCursor(Qt::SizeFDiagCursor);
  // Only these units move the window. Buttons, trees and edit boxes are left out, so their own
  // clicks are unaffected.
  for (QWidget* bare : {static_cast<QWidget*>(&w.window), static_cast<QWidget*>(&w.软件框),
                        static_cast<QWidget*>(&w.标题栏), static_cast<QWidget*>(&w.标题栏_图标),
                        static_cast<QWidget*>(&w.软件名标签), static_cast<QWidget*>(&w.图片框1),
                        static_cast<QWidget*>(&w.右一框), static_cast<QWidget*>(&w.左一框),
                        static_cast<QWidget*>(&w.拖动图)})
    bare->installEventFilter(window_mouse);

  QObject::connect(&w.关闭按钮, &QPushButton::clicked, on_close_button);
  QObject::connect(&w.最小化, &QPushButton::clicked, on_minimize_button);
  QObject::connect(&w.设置, &QPushButton::clicked, show_tray_menu);
  // The tree starts with the focus: the search box keeps its hint until the user clicks it.
  w.栏目框.setFocus();
  w.栏目框.setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(&w.栏目框, &QTreeWidget::customContextMenuRequested,
                   [] { on_tree_right_click(); });

  // item is a menu item id from the design; an id missing from it cannot be connected.
  auto on = [&w](std::string_view item, void (*handler)()) {
    QObject::connect(&w.window.menu_item(item), &QAction::triggered, handler);
  };
  on("在浏览器中打开", menu_open_rule_site);
  on("新建一个监控方案", menu_new_rule_open_options);
  on("管理方案", menu_manage_rules);
  on("展开列表", menu_expand_tree);
  on("刷新方案列表", menu_refresh_rules);
  on("选项设置", menu_options);
  on("记住当前界面大小频率", menu_remember_size_and_frequency);
  on("关于", menu_about);
  on("退出", menu_exit);
  on("生成二维码", menu_qr_code);
  // The feature files connect their own units' events.
  bind_category_tree();
  bind_article_list();
  bind_web_frame();
  bind_monitoring_buttons();
  bind_fetch_now();
}
