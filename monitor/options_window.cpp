/*
 * Creates the options window as a modal window over the main window and binds each named unit of
 * its design to an OptionsWindow field. A QPointer holds the window and a unique_ptr holds the
 * units. When the window is destroyed, by unload_options_window or by the main window that owns
 * it, the destroyed signal resets the units and options_window_exists turns false.
 * create_options_window first unloads any earlier window, so at most one exists; options_window
 * and show_options_window need a create before them.
 */
#include "monitor/options_window.h"

#include <QPointer>
#include <memory>

#include "monitor/main_window.h"
#include "monitor/options_window_design.h"
#include "platform/ui/widgets.h"

using platform::ui::Window;

std::string pattern_hint_text;

namespace {

// A window of the main window's: the main window takes it down if it goes first.
QPointer<Window> the_window;
// Non-null exactly while the window lives; options_window dereferences it without a check.
std::unique_ptr<OptionsWindow> the_units;

}  // namespace

// Every field is a reference to the window's unit of the same name, so this object must not
// outlive the window.
OptionsWindow::OptionsWindow(Window& w)
    : window(w),
      选择夹(w.unit<QTabWidget>("选择夹")),
      项目列表框(w.unit<QTreeWidget>("项目列表框")),
      编辑框_站名(w.unit<QLineEdit>("编辑框_站名")),
      gbk(w.unit<QCheckBox>("gbk")),
      ua框(w.unit<QLineEdit>("ua框")),
      编辑框_网址(w.unit<QLineEdit>("编辑框_网址")),
      cookie框(w.unit<QPlainTextEdit>("cookie框")),
      区域开关(w.unit<QCheckBox>("区域开关")),
      采集前(w.unit<QLineEdit>("采集前")),
      采集后(w.unit<QLineEdit>("采集后")),
      正则框(w.unit<QComboBox>("正则框")),
      组合框1(w.unit<QComboBox>("组合框1")),
      分组框1(w.unit<QGroupBox>("分组框1")),
      单选框1(w.unit<QRadioButton>("单选框1")),
      单选框2(w.unit<QRadioButton>("单选框2")),
      单选框3(w.unit<QRadioButton>("单选框3")),
      单选框4(w.unit<QRadioButton>("单选框4")),
      tindex框(w.unit<QLineEdit>("tindex框")),
      oindex框(w.unit<QLineEdit>("oindex框")),
      uindex框(w.unit<QLineEdit>("uindex框")),
      补全框(w.unit<QLineEdit>("补全框")),
      项目编号框(w.unit<QLineEdit>("项目编号框")),
      按钮_保存配置(w.unit<QPushButton>("按钮_保存配置")),
      按钮_测试配置(w.unit<QPushButton>("按钮_测试配置")),
      测试提示(w.unit<QLabel>("测试提示")),
      调试框源码(w.unit<QCheckBox>("调试框源码")),
      测试列表框(w.unit<QTreeWidget>("测试列表框")),
      测试编辑框(w.unit<QPlainTextEdit>("测试编辑框")),
      编辑框1(w.unit<QLineEdit>("编辑框1")),
      编辑框2(w.unit<QLineEdit>("编辑框2")),
      组合框2(w.unit<QComboBox>("组合框2")),
      组合框3(w.unit<QComboBox>("组合框3")),
      选择框1(w.unit<QCheckBox>("选择框1")),
      选择框2(w.unit<QCheckBox>("选择框2")),
      选择框3(w.unit<QCheckBox>("选择框3")),
      选择框4(w.unit<QCheckBox>("选择框4")),
      选择框5(w.unit<QCheckBox>("选择框5")),
      按钮1(w.unit<QPushButton>("按钮1")),
      收件人框(w.unit<QLineEdit>("收件人框")),
      发件标题框(w.unit<QLineEdit>("发件标题框")),
      发件账号框(w.unit<QLineEdit>("发件账号框")),
      发件服务器框(w.unit<QComboBox>("发件服务器框")),
      发件密码框(w.unit<QLineEdit>("发件密码框")),
      测试并保存(w.unit<QPushButton>("测试并保存")),
      分类编辑框(w.unit<QPlainTextEdit>("分类编辑框")),
      保存栏目(w.unit<QPushButton>("保存栏目")),
      sql框(w.unit<QPlainTextEdit>("sql框")),
      按钮_执行SQL(w.unit<QPushButton>("按钮_执行SQL")) {}

OptionsWindow& create_options_window() {
  unload_options_window();
  // A window of its own that belongs to the main window: the desktop keeps it above that one
  // and with it; modality keeps the main window waiting.
  the_window = new Window(options_window_design);
  // While it is modal, the main window takes no input until the options window closes.
  platform::ui::make_modal_over(*the_window, main_window->window);
  // The units refer into the window, so they are dropped the moment it is destroyed, whoever
  // destroys it.
  QObject::connect(the_window, &QObject::destroyed, [] { the_units.reset(); });
  the_units = std::make_unique<OptionsWindow>(*the_window);
  return *the_units;
}

void show_options_window() {
  platform::ui::show_over(*the_window, main_window->window);
}

void unload_options_window() {
  // Units go before the window so no reference is left dangling; delete on a null pointer does
  // nothing, so this is fine with no window.
  the_units.reset();
  delete the_window.data();
}

OptionsWindow& options_window() {
  // Valid only after create_options_window and before the window is destroyed.
  return *the_units;
}

bool options_window_exists() {
  return the_units != nullptr;
}
