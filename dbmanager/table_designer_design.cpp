/*
 * Lays out the table designer as a fixed-size window holding the field grid and five captioned
 * buttons: insert before, insert after, delete field, confirm and cancel.
 */
#include "dbmanager/table_designer_design.h"

namespace dunlin {
namespace {

using namespace platform::ui;

// The unit names are the same as the members of TableDesignerWindow.
const UnitDesign units[] = {
    {"高级表格1", UnitKind::DataGrid, "", 8, 8, 380, 396},
    {"按钮_向前插入字段", UnitKind::Button, "", 396, 8, 98, 28, "向前插入字段"},
    {"按钮_向后插入字段", UnitKind::Button, "", 396, 42, 98, 28, "向后插入字段"},
    {"按钮_删除字段", UnitKind::Button, "", 396, 76, 98, 28, "删除字段"},
    {"按钮_确定", UnitKind::Button, "", 396, 340, 98, 28, "确定"},
    {"按钮_取消", UnitKind::Button, "", 396, 376, 98, 28, "取消"},
};

}  // namespace

const WindowDesign table_designer_design{
    "table_designer_window", "设计表", 502, 442, kFixedSize, units};

}  // namespace dunlin
