// The main window: its units by name, its tray icon and the handlers that belong to the window
// itself. The features it shows (category tree, article list, web frame, note, monitoring)
// live in files of their own.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/ui/html_viewer.h"
#include "platform/ui/tray.h"
#include "platform/ui/window.h"

struct MainWindow {
  MainWindow();

  platform::ui::Window window;
  QFrame& 软件框;
  QLabel& 标题栏;
  QLabel& 标题栏_图标;
  QLabel& 软件名标签;
  QLabel& 图片框1;
  QLineEdit& 搜索框;
  QPushButton& 设置;
  QPushButton& 最小化;
  QPushButton& 关闭按钮;
  QPushButton& 收藏按钮;
  QPushButton& 便签;
  QPushButton& 全部文章按钮;
  QPushButton& 迷你首页;
  QTreeWidget& 栏目框;
  QFrame& 右一框;
  QTreeWidget& 文章列表框;
  platform::ui::HtmlViewer& 网页框;
  QPlainTextEdit& 编辑框1;
  QFrame& 左一框;
  QLabel& 标签13;
  QLineEdit& 频率框;
  QPushButton& 运行;
  QPushButton& 一键提取;
  QPlainTextEdit& 状态框;
  QLabel& 拖动图;
  platform::ui::TrayIcon tray;
};

// The one main window, while it exists.
extern MainWindow* main_window;

// Keeps the main window above all others (true) or not (false).
void set_main_topmost(bool on);
