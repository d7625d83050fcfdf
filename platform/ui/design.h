// Window designs as data: a window's units (kind, name, parent, geometry, caption, flags) and
// its pop-up menus. Texts here are the UTF-8 literals of the source; they reach the widgets
// as they are. Each window keeps its design in a file of its own.
#pragma once

#include <span>
#include <string_view>

namespace platform::ui {

enum class UnitKind {
  EditBox,     // QLineEdit, or QPlainTextEdit with kMultiLine
  PicBox,      // QLabel holding a picture
  ShapeBox,    // QFrame
  GroupBox,    // QGroupBox
  Label,       // QLabel
  TransLabel,  // QLabel without a background
  Button,      // QPushButton
  SuperBtn,    // QPushButton
  PicBtn,      // flat QPushButton
  CheckBox,    // QCheckBox
  RadioBox,    // QRadioButton
  ComboBox,    // QComboBox
  TreeBox,     // QTreeWidget
  ListView,    // QTreeWidget in report mode
  Tab,         // QTabWidget; captions "a|b|c" name its pages
  HtmlViewer,  // HtmlViewer (a QTextBrowser adapter)
  DataGrid,    // DataGrid (data_grid.h)
  ToolBar,     // QToolBar; captions "a|b|-|c" name its buttons ("-": a separator), each
               // action's data is its index
  SplitterBar, // SplitterBar (splitter_bar.h), dragged by the mouse
};

enum UnitFlags : int {
  kHidden = 1 << 0,
  kDisabled = 1 << 1,
  kMultiLine = 1 << 2,    // EditBox: several lines
  kCheckBoxes = 1 << 3,   // TreeBox: a check box per item
  kReadOnly = 1 << 4,     // EditBox
  kPassword = 1 << 5,     // EditBox: characters hidden
  kScrollBars = 1 << 6,   // EditBox: vertical scroll bar
  kChecked = 1 << 7,      // CheckBox, RadioBox
  kEditable = 1 << 8,     // ComboBox: free text
  kToggle = 1 << 9,       // buttons: stays pressed until clicked again
};

struct UnitDesign {
  std::string_view name;
  UnitKind kind;
  std::string_view parent;  // empty: the window; "tab#n": page n (0-based) of a Tab unit
  int left, top, width, height;
  std::string_view caption = {};  // caption, content or the combo's items separated by "|"
  int flags = 0;
  std::string_view tip = {};
};

// One item of a pop-up menu; the caption "-" is a separator.
struct MenuItemDesign {
  std::string_view menu;
  std::string_view name;
  std::string_view caption;
  std::string_view shortcut = {};
};

// A column of a report list (ListView).
enum class Align { Left, Centre, Right };

struct ColumnDesign {
  std::string_view unit;
  std::string_view heading;
  int width;
  Align align = Align::Left;
};

enum WindowFlags : int {
  kFrameless = 1 << 0,  // the window draws its own title bar
  kFixedSize = 1 << 1,
  kMenuBar = 1 << 2,  // the menus form a menu bar above the units, in their design order
};

struct WindowDesign {
  std::string_view name;
  std::string_view caption;
  int width, height;
  int flags;
  std::span<const UnitDesign> units;
  std::span<const MenuItemDesign> menu_items = {};
  std::span<const ColumnDesign> columns = {};
};

}  // namespace platform::ui
