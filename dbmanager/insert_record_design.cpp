/*
 * Describes the insert-record window as a table of units, each with a name, kind, parent,
 * position, size, caption and flags. A unit whose parent is "高级选择夹1#n" belongs on page n of the
 * tab control, whose captions are separated by '|'. The code reads the value's kind from the tab's
 * page index, so the page order here matters.
 */
#include "dbmanager/insert_record_design.h"

namespace dunlin {
namespace {

using namespace platform::ui;

// InsertRecordWindow finds its units by these names, so a renamed unit here must be renamed in its
// constructor too.
const UnitDesign units[] = {
    {"标签1", UnitKind::Label, "", 8, 8, 383, 32,
     "请在左侧的字段列表中选择一个字段，然后通过右侧面板对该字段赋值。"},
    {"标签3", UnitKind::Label, "", 8, 44, 150, 16, "字段列表："},
    {"高级表格1", UnitKind::DataGrid, "", 8, 62, 150, 262},
    {"高级选择夹1", UnitKind::Tab, "", 166, 44, 225, 280, "文本型|整数型|小数型|字节集型"},
    {"标签_文本长度", UnitKind::Label, "高级选择夹1#0", 4, 4, 210, 16, "文本长度(字符数)：0"},
    {"编辑框_文本字段值", UnitKind::EditBox, "高级选择夹1#0", 4, 22, 210, 190, "",
     kMultiLine | kScrollBars},
    {"按钮_写文本字段值", UnitKind::Button, "高级选择夹1#0", 140, 218, 74, 24, "写入"},
    {"编辑框_整数字段值", UnitKind::EditBox, "高级选择夹1#1", 4, 8, 210, 22},
    {"按钮_写整数字段值", UnitKind::Button, "高级选择夹1#1", 140, 36, 74, 24, "写入"},
    {"编辑框_小数字段值", UnitKind::EditBox, "高级选择夹1#2", 4, 8, 210, 22},
    {"按钮_写小数字段值", UnitKind::Button, "高级选择夹1#2", 140, 36, 74, 24, "写入"},
    {"标签_字节集长度", UnitKind::Label, "高级选择夹1#3", 4, 4, 210, 16, "字节集长度(字节)：0"},
    {"按钮_清除字节集字段", UnitKind::Button, "高级选择夹1#3", 4, 24, 100, 24, "清除"},
    {"按钮_从文件写到字节集字段", UnitKind::Button, "高级选择夹1#3", 110, 24, 104, 24,
     "从文件写入..."},
    {"标签_图片预览", UnitKind::Label, "高级选择夹1#3", 4, 54, 210, 16, "图片预览："},
    {"图片框_字节集预览", UnitKind::PicBox, "高级选择夹1#3", 4, 72, 210, 170},
    {"按钮_确定", UnitKind::Button, "", 210, 334, 86, 28, "确定"},
    {"按钮_取消", UnitKind::Button, "", 304, 334, 86, 28, "取消"},
};

}  // namespace

// At 399 by 374 the buttons at y 334 and 28 high end at 362, inside the fixed height.
const WindowDesign insert_record_design{
    "insert_record_window", "插入记录", 399, 374, kFixedSize, units};

}  // namespace dunlin
