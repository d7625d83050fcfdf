/*
 * Holds the main window's design as constant data: one entry per unit with its name, kind,
 * containing unit, position, size, item or caption text and style flags; one entry per menu item;
 * and the window's caption, size and menu bar. Units whose third text names a group box carry
 * small coordinates that place them inside that box. The filter functions give the file dialogs
 * their type lists.
 */
#include "dbmanager/manager_window_design.h"

#include <string>

#include "platform/text.h"

namespace dunlin {
namespace {

using platform::ui::UnitKind;
using namespace platform::ui;

// The tool bar's items are split at '|', and each '-' is a separator that still takes an index,
// which is why ToolButton skips 3, 7 and 11. The value panel 分组框_字段读写 starts hidden; the record
// grid shows it only when the shown rows are editable.
const UnitDesign units[] = {
    {"工具条1", UnitKind::ToolBar, "", 0, 0, 793, 38,
     "新建数据库|打开数据库|关闭数据库|-|新建表|修改表|删除表|-|新建视图|修改视图|删除视图|-|"
     "执行SQL语句"},
    {"标签6", UnitKind::Label, "", 8, 40, 776, 2},
    {"标签1", UnitKind::Label, "", 9, 60, 76, 12, "数据库结构："},
    {"组合框_显示内容", UnitKind::ComboBox, "", 80, 56, 136, 20,
     "显示所有表和视图|显示表|显示视图|显示临时表|显示临时视图"},
    {"树型框1", UnitKind::TreeBox, "", 8, 80, 208, 368},
    {"分隔条1", UnitKind::SplitterBar, "", 221, 56, 4, 412},
    {"分组框1", UnitKind::GroupBox, "", 232, 56, 384, 56, "表或视图定义"},
    {"编辑框_表或视图定义", UnitKind::EditBox, "分组框1", 8, 16, 368, 32, "",
     kMultiLine | kScrollBars | kReadOnly},
    {"高级表格1", UnitKind::DataGrid, "", 232, 120, 384, 328},
    {"编辑框_表基本信息", UnitKind::EditBox, "", 232, 451, 384, 16, "", kReadOnly},
    {"标签2", UnitKind::Label, "", 8, 452, 64, 16, "操作日志："},
    {"超级按钮_写日志到文件", UnitKind::SuperBtn, "", 88, 448, 72, 24, "存到文件..."},
    {"超级按钮_清除日志", UnitKind::SuperBtn, "", 160, 448, 56, 24, "全部清除"},
    {"编辑框_操作日志", UnitKind::EditBox, "", 8, 472, 608, 64, "",
     kMultiLine | kScrollBars | kReadOnly},
    {"分组框_字段读写", UnitKind::GroupBox, "", 624, 56, 160, 392, "字段读写", kHidden},
    {"标签_记录序号", UnitKind::Label, "分组框_字段读写", 8, 20, 144, 16, "记录序号："},
    {"组合框_记录序号", UnitKind::ComboBox, "分组框_字段读写", 8, 36, 144, 20},
    {"标签_字段名称", UnitKind::Label, "分组框_字段读写", 8, 62, 144, 16, "字段名称："},
    {"组合框_字段名称", UnitKind::ComboBox, "分组框_字段读写", 8, 78, 144, 20},
    {"标签7", UnitKind::Label, "", 624, 472, 158, 32, "沃兰博客：让您也能在网上捞金"},
    {"标签8", UnitKind::Label, "", 624, 504, 166, 30, "沃兰论坛：免费分享收费资源"},
};

// Items with the same first text form one menu, in this order; an empty name with '-' is a
// separator. The names are what bind_menu_item looks up, and the menu '表' also pops up on a right
// click in the record grid.
const MenuItemDesign menu_items[] = {
    {"数据库", "菜单_新建数据库", "新建数据库..."},
    {"数据库", "菜单_打开数据库", "打开数据库..."},
    {"数据库", "菜单_关闭数据库", "关闭数据库"},
    {"数据库", "", "-"},
    {"数据库", "菜单_备份数据库", "备份数据库"},
    {"数据库", "", "-"},
    {"数据库", "菜单_退出", "退出"},
    {"表", "菜单_新建表", "新建表..."},
    {"表", "菜单_修改表", "修改表..."},
    {"表", "菜单_修改表名称", "修改表名称"},
    {"表", "菜单_删除表", "删除表"},
    {"表", "", "-"},
    {"表", "菜单_插入空记录", "插入空记录"},
    {"表", "菜单_插入记录", "插入记录..."},
    {"表", "菜单_删除当前记录", "删除当前记录"},
    {"视图", "菜单_新建视图", "新建视图"},
    {"视图", "菜单_修改视图", "修改视图"},
    {"视图", "菜单_修改视图名称", "修改视图名称"},
    {"视图", "菜单_删除视图", "删除视图"},
    {"其它操作", "菜单_执行SQL语句", "执行SQL语句"},
    {"其它操作", "", "-"},
    {"其它操作", "菜单_开始事务", "开始事务"},
    {"其它操作", "菜单_提交事务", "提交事务"},
    {"其它操作", "菜单_回滚事务", "回滚事务"},
    {"其它操作", "", "-"},
    {"其它操作", "菜单_取错误文本", "取错误文本"},
    {"其它操作", "菜单_取错误码", "取错误码"},
    {"其它操作", "菜单_取最新插入ID", "取最新插入ID"},
    {"帮助", "菜单_关于", "关于"},
};

}  // namespace

// The 799 by 589 size is the design the layout rules start from: a larger window gives the extra
// room to units, a lower one keeps this size.
const WindowDesign manager_window_design{
    "manager_window", "dunlin（sdb文件编辑器） v1.0", 799, 589, kMenuBar, units, menu_items};

// Qt's filter form: entries split by ';;', each a description followed by its patterns in
// parentheses; _gbk turns the literal into GBK at run time.
std::string database_file_filter() {
  return "Sqlite数据库文件 (*.sdb);;所有文件 (*)"_gbk;
}
std::string text_file_filter() {
  return "文本文件 (*.txt);;所有文件 (*)"_gbk;
}

}  // namespace dunlin
