#include "monitor/main_window_events.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "monitor/category_tree.h"
#include "monitor/main_window.h"
#include "monitor/settings.h"
#include "monitor/startup.h"
#include "monitor/web_frame.h"
#include "platform/threads.h"

void on_hotkey_toggle() {
  QWidget& w = main_window->window;
  if (w.isVisible()) {
    w.hide();
    return;
  }
  w.show();
  w.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  w.show();
  platform::delay_with_events(80);
  w.setWindowFlag(Qt::WindowStaysOnTopHint, false);
  w.show();
}

void show_tray_menu() { main_window->window.menu("托盘菜单").popup(QCursor::pos()); }

void bind_main_window() {
  MainWindow& w = *main_window;
  auto on = [](QAction& action, void (*handler)()) {
    QObject::connect(&action, &QAction::triggered, handler);
  };
  QObject::connect(&w.关闭按钮, &QPushButton::clicked, on_close_button);
  QObject::connect(&w.设置, &QPushButton::clicked, show_tray_menu);
  w.window.on_close_query = [] { return true; };
  on(w.window.menu_item("退出"), menu_exit);
  on(w.window.menu_item("记住当前界面大小频率"), menu_remember_size_and_frequency);
  on(w.window.menu_item("刷新方案列表"), menu_refresh_rules);
  bind_category_tree();
  bind_web_frame();
}
