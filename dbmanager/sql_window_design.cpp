/*
 * Describes the SQL window as data: its units with positions, sizes and captions, the template
 * list's right-click menu, and the window design joining them.
 */
#include "dbmanager/sql_window_design.h"

#include "platform/text.h"

namespace dunlin {
namespace {

using namespace platform::ui;

// The names here are the ones the SqlWindow constructor and load_sql_window look up, so renaming a
// unit means renaming it there too. The hidden grid spans x 0 to 452, where the buttons begin.
const UnitDesign units[] = {
    {"标签1", UnitKind::Label, "", 8, 8, 140, 16, "数据库中的表和视图："},
    {"树型框1", UnitKind::TreeBox, "", 8, 26, 140, 374},
    {"标签2", UnitKind::Label, "", 156, 8, 120, 16, "SQL语句："},
    {"编辑框_SQL语句", UnitKind::EditBox, "", 156, 26, 290, 250, "", kMultiLine | kScrollBars},
    {"分组框1", UnitKind::GroupBox, "", 156, 282, 290, 66, "SQL语句类型"},
    {"单选框_查询类SQL", UnitKind::RadioBox, "分组框1", 8, 18, 274, 20,
     "查询类SQL语句（如select等，返回记录集）", kChecked},
    {"单选框_执行类SQL", UnitKind::RadioBox, "分组框1", 8, 40, 274, 20,
     "执行类SQL（如update/delete/insert/create等）"},
    {"标签3", UnitKind::Label, "", 156, 354, 290, 46,
     "双击表或视图，可将其名称插入右侧编辑框中光标所在处。"},
    {"按钮_从文件导入", UnitKind::Button, "", 452, 26, 92, 26, "从文件导入..."},
    {"按钮_从模板导入", UnitKind::Button, "", 452, 58, 92, 26, "从模板导入..."},
    {"按钮_确定", UnitKind::Button, "", 452, 322, 92, 30, "确定"},
    {"按钮_关闭", UnitKind::Button, "", 452, 362, 92, 30, "关闭"},
    {"高级表格1", UnitKind::DataGrid, "", 0, 0, 452, 408, "", kHidden},
};

// bind in sql_window.cpp pops up this menu by its name and connects the two named items.
const MenuItemDesign menu_items[] = {
    {"SQL模板_右键菜单", "菜单_应用选中行", "应用选中行"},
    {"SQL模板_右键菜单", "", "-"},
    {"SQL模板_右键菜单", "菜单_关闭SQL模板", "关闭SQL模板"},
};

}  // namespace

// The fixed width of 551 leaves room for the buttons, which end at 452 + 92 = 544.
const WindowDesign sql_window_design{"sql_window", "执行SQL语句", 551,       408,
                                     kFixedSize,   units,         menu_items};

// In Qt's dialog filter syntax, ";;" separates the choices; the first one, *.sql, is the default.
std::string sql_file_filter() {
  return "SQL文件 (*.sql);;文本文件 (*.txt);;所有文件 (*)"_gbk;
}

}  // namespace dunlin
