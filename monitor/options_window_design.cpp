// The options window's design: three pages (rule list, rule editor, advanced settings) and the
// rule list's menu.
#include "monitor/options_window_design.h"

using namespace platform::ui;

namespace {

// Starting text of ua框. It is the same string as kRuleDefaultAgent, which load_rule_into_editor
// writes back for new and copied rules, so a fresh window and a reset editor show the same agent.
constexpr std::string_view kDefaultAgent =
    "Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/38.0.2125.122 Safari/537.36 SE 2.X MetaSr 1.0";

// Starting text of 测试编辑框, the source box of the test area: the steps for making a rule and what
// the list modes of the 数据项 group mean. Lines are split with \r\n, the same breaks on_save_rule
// writes into that box after a save.
constexpr std::string_view kUsageNote =
    "流程：\r\n“采集配置”→“规则测试”成功→完善“数据项”→点“新建规则”\r\n注释：\r\n"
    "时间倒序：列表页的文章排序是按时间倒序排列；即新文章显示在上面\r\n"
    "时间正序：新发的文章显示在老文章下面\r\n"
    "比较文章id：列表中的文章网址包含文章id，且新发的文章id比老文章id大。"
    "通常网站的id都是自加1。论坛推荐此模式";

// A sample statement placed in both SQL boxes: the hidden sql框1 of the alerts group and the
// visible sql框 of 数据库维护, which keeps it until the user writes over it.
constexpr std::string_view kSqlSample = "update info set issoucang=1 where id=671";

// Each entry gives name, kind, parent, x, y, width, height, then optional text and flags.
// Positions are relative to the parent, and a parent "选择夹#N" puts the unit on page N of the tab;
// text split by "|" lists a tab's pages or a combo box's items. The window is 517 high: the tab
// takes 0..495 and 状态条1 the last 22 pixels. On 方案操作 the left column spans x 4..366 and the test
// area 372..734. Units starting disabled, such as 按钮_保存配置 and uindex框, are enabled by the rule
// editor's code, and 正则框's text is replaced when the window opens.
const UnitDesign units[] = {
    {"选择夹", UnitKind::Tab, "", 0, 0, 745, 495, "方案列表|方案操作|高级设置"},
    {"状态条1", UnitKind::Label, "", 0, 495, 745, 22},

    // 方案列表
    {"项目列表框", UnitKind::ListView, "选择夹#0", 4, 4, 731, 458},

    // 方案操作: the collection settings
    {"分组框采集项", UnitKind::GroupBox, "选择夹#1", 4, 2, 362, 262, "采集配置"},
    {"标签_方案名称", UnitKind::Label, "分组框采集项", 8, 20, 60, 22, "方案名称"},
    {"编辑框_站名", UnitKind::EditBox, "分组框采集项", 70, 20, 196, 22},
    {"gbk", UnitKind::CheckBox, "分组框采集项", 274, 20, 82, 22, "gbk编码", kChecked},
    {"标签_模拟浏览", UnitKind::Label, "分组框采集项", 8, 46, 60, 22, "模拟浏览"},
    {"ua框", UnitKind::EditBox, "分组框采集项", 70, 46, 286, 22, kDefaultAgent},
    {"标签_监控网址", UnitKind::Label, "分组框采集项", 8, 72, 60, 22, "监控网址"},
    {"编辑框_网址", UnitKind::EditBox, "分组框采集项", 70, 72, 286, 22},
    {"标签_COOKIE", UnitKind::Label, "分组框采集项", 8, 98, 60, 22, "COOKIE"},
    {"cookie框", UnitKind::EditBox, "分组框采集项", 70, 98, 286, 44, {}, kMultiLine | kScrollBars},
    {"标签_列表区域", UnitKind::Label, "分组框采集项", 8, 148, 60, 22, "列表区域"},
    {"区域开关", UnitKind::CheckBox, "分组框采集项", 70, 148, 52, 22, "启用", kChecked},
    {"采集前", UnitKind::EditBox, "分组框采集项", 124, 148, 114, 22, "<html"},
    {"采集后", UnitKind::EditBox, "分组框采集项", 242, 148, 114, 22, "</html>"},
    {"标签_匹配规则", UnitKind::Label, "分组框采集项", 8, 176, 60, 22, "匹配规则"},
    {"正则框", UnitKind::ComboBox, "分组框采集项", 70, 176, 286, 24,
     "规则提示：文本、数值分别用 [var]、[int] 表示，[var0]、[int0]则表示隐藏匹配", kEditable},
    {"标签_分类", UnitKind::Label, "分组框采集项", 8, 206, 60, 22, "方案分类"},
    {"组合框1", UnitKind::ComboBox, "分组框采集项", 70, 206, 286, 24, {}, kEditable},

    // 方案操作: the data items
    {"分组框1", UnitKind::GroupBox, "选择夹#1", 4, 268, 362, 140, "数据项", kDisabled},
    {"标签_列表模式", UnitKind::Label, "分组框1", 8, 20, 60, 22, "列表模式"},
    {"单选框1", UnitKind::RadioBox, "分组框1", 70, 20, 70, 22, "时间倒序", kChecked},
    {"单选框2", UnitKind::RadioBox, "分组框1", 142, 20, 70, 22, "时间正序"},
    {"单选框3", UnitKind::RadioBox, "分组框1", 214, 20, 76, 22, "比较文章ID"},
    {"单选框4", UnitKind::RadioBox, "分组框1", 292, 20, 66, 22, "无序列表"},
    {"标签_标题索引", UnitKind::Label, "分组框1", 8, 48, 60, 22, "标题索引"},
    {"tindex框", UnitKind::EditBox, "分组框1", 70, 48, 50, 22},
    {"标签_备用索引", UnitKind::Label, "分组框1", 128, 48, 60, 22, "备用索引"},
    {"oindex框", UnitKind::EditBox, "分组框1", 188, 48, 50, 22},
    {"标签_文章id索引", UnitKind::Label, "分组框1", 246, 48, 66, 22, "文章id索引"},
    {"uindex框", UnitKind::EditBox, "分组框1", 312, 48, 44, 22, "1", kDisabled},
    {"标签_合成网址", UnitKind::Label, "分组框1", 8, 78, 60, 22, "合成网址"},
    {"补全框", UnitKind::EditBox, "分组框1", 70, 78, 286, 22, "[]"},

    // 方案操作: save and test
    {"外形框1", UnitKind::ShapeBox, "选择夹#1", 4, 412, 362, 50},
    {"标签_保存到", UnitKind::Label, "外形框1", 8, 14, 44, 22, "保存到"},
    {"项目编号框", UnitKind::EditBox, "外形框1", 54, 14, 60, 22, "0", kDisabled},
    {"按钮_保存配置", UnitKind::Button, "外形框1", 130, 10, 106, 30, "新建规则", kDisabled},
    {"按钮_测试配置", UnitKind::Button, "外形框1", 246, 10, 106, 30, "规则测试"},

    // 方案操作: the test area; the source box lies to the right of the result grid
    {"测试提示", UnitKind::Label, "选择夹#1", 372, 4, 362, 40},
    {"调试框源码", UnitKind::CheckBox, "选择夹#1", 372, 46, 120, 22, "调试此源码"},
    {"测试列表框", UnitKind::ListView, "选择夹#1", 372, 70, 178, 392},
    {"测试编辑框", UnitKind::EditBox, "选择夹#1", 554, 70, 180, 392, kUsageNote,
     kMultiLine | kScrollBars},

    // 高级设置: keywords, conditions and alert channels
    {"数据库框1", UnitKind::GroupBox, "选择夹#2", 4, 2, 466, 236, "标题有效性与提醒"},
    {"透明标签1", UnitKind::TransLabel, "数据库框1", 8, 18, 450, 22,
     "标题有效的条件：（多个关键词以 < > 隔开）"},
    {"标签14", UnitKind::Label, "数据库框1", 8, 44, 70, 22, "包含关键词"},
    {"编辑框1", UnitKind::EditBox, "数据库框1", 80, 44, 378, 22},
    {"标签16", UnitKind::Label, "数据库框1", 8, 70, 70, 22, "不含关键词"},
    {"编辑框2", UnitKind::EditBox, "数据库框1", 80, 70, 378, 22},
    {"透明标签_入库条件", UnitKind::TransLabel, "数据库框1", 8, 98, 70, 22, "入库条件"},
    {"组合框2", UnitKind::ComboBox, "数据库框1", 80, 98, 220, 24,
     "有新文章即入库|关键词条件均成立时才入库"},
    {"单选入库", UnitKind::RadioBox, "数据库框1", 310, 98, 60, 22, "入库"},
    {"透明标签_提醒条件", UnitKind::TransLabel, "数据库框1", 8, 126, 70, 22, "提醒条件"},
    {"组合框3", UnitKind::ComboBox, "数据库框1", 80, 126, 220, 24,
     "有新入库即提醒|包含关键词成立时才提醒|从不提醒"},
    {"单选提醒", UnitKind::RadioBox, "数据库框1", 310, 126, 60, 22, "提醒"},
    {"透明标签_提醒方式", UnitKind::TransLabel, "数据库框1", 8, 156, 70, 22, "提醒方式"},
    {"选择框2", UnitKind::CheckBox, "数据库框1", 80, 156, 84, 22, "切换图标", kChecked | kDisabled},
    {"选择框1", UnitKind::CheckBox, "数据库框1", 168, 156, 84, 22, "播放声音"},
    {"选择框3", UnitKind::CheckBox, "数据库框1", 256, 156, 84, 22, "邮件提醒"},
    {"选择框4", UnitKind::CheckBox, "数据库框1", 344, 156, 84, 22, "弹窗提醒"},
    {"选择框5", UnitKind::CheckBox, "数据库框1", 80, 182, 84, 22, "微信提醒", kDisabled},
    {"按钮1", UnitKind::Button, "数据库框1", 378, 198, 80, 30, "保存"},
    {"sql框1", UnitKind::EditBox, "数据库框1", 8, 206, 100, 22, kSqlSample, kHidden},
    {"遮挡层", UnitKind::Label, "选择夹#2", 470, 2, 0, 236},

    // 高级设置: the mail account
    {"分组框2", UnitKind::GroupBox, "选择夹#2", 474, 2, 262, 236, "邮件配置"},
    {"标签_收件人", UnitKind::Label, "分组框2", 8, 22, 60, 22, "收件人"},
    {"收件人框", UnitKind::EditBox, "分组框2", 70, 22, 182, 22},
    {"标签_邮件标题", UnitKind::Label, "分组框2", 8, 50, 60, 22, "邮件标题"},
    {"发件标题框", UnitKind::EditBox, "分组框2", 70, 50, 182, 22},
    {"标签_发件账号", UnitKind::Label, "分组框2", 8, 78, 60, 22, "发件账号"},
    {"发件账号框", UnitKind::EditBox, "分组框2", 70, 78, 96, 22},
    {"发件服务器框", UnitKind::ComboBox, "分组框2", 170, 78, 82, 24},
    {"标签_发件密码", UnitKind::Label, "分组框2", 8, 106, 60, 22, "发件密码"},
    {"发件密码框", UnitKind::EditBox, "分组框2", 70, 106, 182, 22, {}, kPassword},
    {"测试并保存", UnitKind::Button, "分组框2", 152, 198, 100, 30, "保存配置"},

    // 高级设置: categories and free SQL
    {"栏目分类组", UnitKind::GroupBox, "选择夹#2", 4, 242, 222, 222, "方案分类"},
    {"标签13", UnitKind::Label, "栏目分类组", 8, 18, 200, 22, "一行代表一个分类"},
    {"分类编辑框", UnitKind::EditBox, "栏目分类组", 8, 42, 206, 136, {}, kMultiLine | kScrollBars},
    {"保存栏目", UnitKind::Button, "栏目分类组", 134, 184, 80, 30, "保存栏目"},
    {"数据库框", UnitKind::GroupBox, "选择夹#2", 230, 242, 506, 222, "数据库维护"},
    {"sql框", UnitKind::EditBox, "数据库框", 8, 18, 490, 160, kSqlSample, kMultiLine | kScrollBars},
    {"按钮_执行SQL", UnitKind::Button, "数据库框", 378, 184, 120, 30, "执行SQL命令"},
};

// Entries of 方案菜单: menu, item name, caption. The names are what the rule list looks items up by,
// both to connect handlers and to enable or tick items before the menu pops up. The caption of
// 导出被选择的方案 notes that several rows may be selected. The two unnamed "-" entries get no handler.
const MenuItemDesign menu_items[] = {
    {"方案菜单", "新建监控方案", "新建监控方案"},
    {"方案菜单", "", "-"},
    {"方案菜单", "编辑", "编辑"},
    {"方案菜单", "复制", "复制"},
    {"方案菜单", "删除", "删除"},
    {"方案菜单", "导出被选择的方案", "导出被选择的方案（可选多行）"},
    {"方案菜单", "", "-"},
    {"方案菜单", "默认监控该方案", "默认监控该方案"},
    {"方案菜单", "禁用该方案", "禁用该方案"},
};

}  // namespace

// Window id, title, and a fixed size of 745 by 517 that holds the 495-pixel tab and the 22-pixel
// status line beneath it, then the units and menu entries above; create_options_window builds each
// opening from it.
const WindowDesign options_window_design = {
    "options_window", "选项", 745, 517, kFixedSize, units, menu_items,
};
