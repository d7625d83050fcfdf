// The design of the new-articles popup: one web view filling the window. The window's size is
// that of its client area; with the desktop's frame around it the window comes to about
// 280 x 300 pixels.
#include "monitor/new_articles_popup_design.h"

using namespace platform::ui;

namespace {

const UnitDesign units[] = {
    {"超文本浏览框1", UnitKind::HtmlViewer, "", 0, 0, 275, 272, "about:载入中.."},
};

}  // namespace

const WindowDesign new_articles_popup_design{
    "new_articles_popup", "新文章列表", 275, 272, kFixedSize, units,
};
