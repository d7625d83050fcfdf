// The main window's design: its units, the columns of the article list and its pop-up menus.
#include "monitor/main_window_design.h"

using namespace platform::ui;

namespace {

// Each unit: name, kind, parent unit ("" is the window itself), left, top, width, height, then
// text, flags and, for buttons, a second text. These are starting places only: on_main_resized
// moves and resizes most units with the window. The names must match those that MainWindow looks
// up.
const UnitDesign units[] = {
    {"软件框", UnitKind::ShapeBox, "", 0, 0, 24, 632},
    {"标题栏", UnitKind::PicBox, "", 0, 0, 720, 50},
    {"标题栏_图标", UnitKind::PicBox, "标题栏", 8, 9, 32, 32},
    {"软件名标签", UnitKind::TransLabel, "标题栏", 46, 14, 136, 24, "沃兰网站新文章提醒工具"},
    {"图片框1", UnitKind::PicBox, "标题栏", 320, 13, 212, 26},
    {"搜索框", UnitKind::EditBox, "标题栏", 332, 13, 189, 26, "输入关键词，回车搜索"},
    {"设置", UnitKind::PicBtn, "", 680, 8, 36, 36, "☰", 0, "设置"},
    {"最小化", UnitKind::PicBtn, "", 608, 8, 36, 36, "—", 0, "最小化"},
    {"关闭按钮", UnitKind::PicBtn, "标题栏", 640, 8, 36, 36, "✕", 0, "关闭"},
    {"收藏按钮", UnitKind::SuperBtn, "", 5, 50, 51, 24, "收藏", 0, "我收藏的文章"},
    {"便签", UnitKind::SuperBtn, "", 60, 50, 51, 24, "便签", 0, "打开/关闭 便签"},
    {"全部文章按钮", UnitKind::SuperBtn, "", 116, 50, 74, 24, "重载文章", 0, "重载所有的文章列表"},
    {"迷你首页", UnitKind::SuperBtn, "", 189, 50, 39, 24, "首屏", kToggle, "首屏 开关"},
    {"栏目框", UnitKind::TreeBox, "", 4, 73, 220, 379, {}, kCheckBoxes},
    {"右一框", UnitKind::ShapeBox, "", 220, 50, 646, 397},
    {"文章列表框", UnitKind::ListView, "右一框", 0, 0, 364, 388},
    {"网页框", UnitKind::HtmlViewer, "", 225, 50, 20, 460},
    {"编辑框1", UnitKind::EditBox, "", 226, 50, 30, 54, {}, kHidden | kMultiLine | kScrollBars},
    {"左一框", UnitKind::ShapeBox, "", 3, 460, 220, 40},
    {"标签13", UnitKind::Label, "左一框", 5, 8, 30, 28, "频率"},
    {"频率框", UnitKind::EditBox, "左一框", 33, 11, 40, 22, "600"},
    {"运行", UnitKind::SuperBtn, "左一框", 76, 8, 67, 26, "监控勾选"},
    {"一键提取", UnitKind::SuperBtn, "左一框", 147, 8, 67, 26, "一键提取"},
    {"状态框", UnitKind::EditBox, "", 226, 427, 714, 24, "欢迎使用沃兰新文章监控提醒！",
     kMultiLine | kReadOnly | kScrollBars},
    {"拖动图", UnitKind::PicBox, "", 48, 512, 7, 7},
};

const ColumnDesign columns[] = {
    {"文章列表框", "ID", 2},
    {"文章列表框", "站点", 100, Align::Centre},
    {"文章列表框", "帖子标题", 250},
    {"文章列表框", "链接", 0},
    {"文章列表框", "入库时间", 80, Align::Centre},
    {"文章列表框", "状态", 0},
    {"文章列表框", "备用", 94},
};

// Entries: menu name, item id, shown text and an optional shortcut. An empty id with text "-" is a
// separator. menu_item looks items up by id, so bind_main_window and on_tree_right_click depend on
// these ids.
const MenuItemDesign menu_items[] = {
    {"栏目菜单", "查看入库文章", "查看入库文章"},
    {"栏目菜单", "在浏览器中打开", "在浏览器中打开"},
    {"栏目菜单", "", "-"},
    {"栏目菜单", "新建一个监控方案", "新建一个监控方案"},
    {"栏目菜单", "管理方案", "管理方案"},
    {"栏目菜单", "", "-"},
    {"栏目菜单", "展开列表", "展开列表"},
    {"栏目菜单", "刷新方案列表", "刷新方案列表"},
    {"托盘菜单", "选项设置", "选项设置"},
    {"托盘菜单", "", "-"},
    {"托盘菜单", "记住当前界面大小频率", "记住当前 界面大小、频率"},
    {"托盘菜单", "关于", "关于..."},
    {"托盘菜单", "退出", "退出"},
    {"文章菜单", "收藏文章", "收藏文章", "Ctrl+D"},
    {"文章菜单", "生成二维码", "生成二维码"},
    {"文章菜单", "", "-"},
    {"文章菜单", "上一页", "上一页"},
    {"文章菜单", "下一页", "下一页"},
};

}  // namespace

// A frameless 1000 by 720 window named 主窗口, built from the three tables above.
const WindowDesign main_window_design{
    "主窗口", "沃兰新文章监控提醒", 1000, 720, kFrameless, units, menu_items, columns,
};
