// The options window's units and its life: built anew from its design at every opening, modal
// over the main window. Its pages (rule list, rule editor, rule test, advanced settings) are
// wired when it opens (options_window_events).
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <string>

#include "platform/ui/window.h"

// The editing hint written into the pattern box when the window opens; a pattern equal to it
// has not been written yet.
extern std::string pattern_hint_text;

struct OptionsWindow {
  explicit OptionsWindow(platform::ui::Window& w);

  platform::ui::Window& window;
  QTabWidget& 选择夹;
  // 方案列表
  QTreeWidget& 项目列表框;
  // 方案操作
  QLineEdit& 编辑框_站名;
  QCheckBox& gbk;
  QLineEdit& ua框;
  QLineEdit& 编辑框_网址;
  QPlainTextEdit& cookie框;
  QCheckBox& 区域开关;
  QLineEdit& 采集前;
  QLineEdit& 采集后;
  QComboBox& 正则框;
  QComboBox& 组合框1;
  QGroupBox& 分组框1;
  QRadioButton& 单选框1;
  QRadioButton& 单选框2;
  QRadioButton& 单选框3;
  QRadioButton& 单选框4;
  QLineEdit& tindex框;
  QLineEdit& oindex框;
  QLineEdit& uindex框;
  QLineEdit& 补全框;
  QLineEdit& 项目编号框;
  QPushButton& 按钮_保存配置;
  QPushButton& 按钮_测试配置;
  QLabel& 测试提示;
  QCheckBox& 调试框源码;
  QTreeWidget& 测试列表框;
  QPlainTextEdit& 测试编辑框;
  // 高级设置
  QLineEdit& 编辑框1;
  QLineEdit& 编辑框2;
  QComboBox& 组合框2;
  QComboBox& 组合框3;
  QCheckBox& 选择框1;
  QCheckBox& 选择框2;
  QCheckBox& 选择框3;
  QCheckBox& 选择框4;
  QCheckBox& 选择框5;
  QPushButton& 按钮1;
  QLineEdit& 收件人框;
  QLineEdit& 发件标题框;
  QLineEdit& 发件账号框;
  QComboBox& 发件服务器框;
  QLineEdit& 发件密码框;
  QPushButton& 测试并保存;
  QPlainTextEdit& 分类编辑框;
  QPushButton& 保存栏目;
  QPlainTextEdit& sql框;
  QPushButton& 按钮_执行SQL;
};

// Builds the options window anew from its design, modal over the main window, not shown yet.
// A window of an earlier opening is destroyed first; the last one lives until the exit
// clean-up.
OptionsWindow& create_options_window();
// Shows the window built, placed over the main window.
void show_options_window();
void unload_options_window();
// The open window's units; only while it exists.
OptionsWindow& options_window();
bool options_window_exists();
