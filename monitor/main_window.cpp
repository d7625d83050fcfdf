/*
 * Builds the main window from main_window_design and binds each named unit to a typed reference.
 * It also switches whether the window stays above all others.
 */
#include "monitor/main_window.h"

#include <QWindow>

#include "monitor/main_window_design.h"

using platform::ui::HtmlViewer;

// Null whenever no main window exists, so handlers that run during waits check it before use.
MainWindow* main_window = nullptr;

// window is declared first, so it is built before the lookups that follow. Each name must be a
// unit of main_window_design whose kind fits the requested type.
MainWindow::MainWindow()
    : window(main_window_design),
      软件框(window.unit<QFrame>("软件框")),
      标题栏(window.unit<QLabel>("标题栏")),
      标题栏_图标(window.unit<QLabel>("标题栏_图标")),
      软件名标签(window.unit<QLabel>("软件名标签")),
      图片框1(window.unit<QLabel>("图片框1")),
      搜索框(window.unit<QLineEdit>("搜索框")),
      设置(window.unit<QPushButton>("设置")),
      最小化(window.unit<QPushButton>("最小化")),
      关闭按钮(window.unit<QPushButton>("关闭按钮")),
      收藏按钮(window.unit<QPushButton>("收藏按钮")),
      便签(window.unit<QPushButton>("便签")),
      全部文章按钮(window.unit<QPushButton>("全部文章按钮")),
      迷你首页(window.unit<QPushButton>("迷你首页")),
      栏目框(window.unit<QTreeWidget>("栏目框")),
      右一框(window.unit<QFrame>("右一框")),
      文章列表框(window.unit<QTreeWidget>("文章列表框")),
      网页框(window.unit<HtmlViewer>("网页框")),
      编辑框1(window.unit<QPlainTextEdit>("编辑框1")),
      左一框(window.unit<QFrame>("左一框")),
      标签13(window.unit<QLabel>("标签13")),
      频率框(window.unit<QLineEdit>("频率框")),
      运行(window.unit<QPushButton>("运行")),
      一键提取(window.unit<QPushButton>("一键提取")),
      状态框(window.unit<QPlainTextEdit>("状态框")),
      拖动图(window.unit<QLabel>("拖动图")) {}

// Needs main_window to be set.
void set_main_topmost(bool on) {
  QWidget& window = main_window->window;
  // The native window takes the flag as it is, without being made anew.
  if (QWindow* handle = window.windowHandle()) {
    handle->setFlag(Qt::WindowStaysOnTopHint, on);
  } else {
    window.setWindowFlag(Qt::WindowStaysOnTopHint, on);
  }
  // Raising and activating happen only when turning the flag on for a visible window.
  if (on && window.isVisible()) {
    window.raise();
    window.activateWindow();
  }
}
