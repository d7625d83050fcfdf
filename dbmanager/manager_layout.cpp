#include "dbmanager/manager_layout.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <algorithm>
#include <memory>
#include <vector>

#include "dbmanager/manager.h"
#include "platform/ui/elided_line.h"
#include "platform/ui/splitter_bar.h"

namespace dunlin {
namespace {

// The narrowest the tree, the filter combo, the grid and the summary line may become: still
// usable.
constexpr int kMinTreeWidth = 80;
constexpr int kMinComboWidth = 40;
constexpr int kMinGridWidth = 120;
constexpr int kMinSummaryWidth = 120;

// How a unit follows the room the window has beyond its design.
enum Follows : int {
  kStays = 0,
  kWidens = 1 << 0,   // its right edge moves with the window's
  kDeepens = 1 << 1,  // its bottom edge moves with the window's
  kMovesRight = 1 << 2,
  kMovesDown = 1 << 3,
  kStructureColumn = 1 << 4,  // its right edge follows the splitter bar
  kRecordColumn = 1 << 5,     // its left edge follows the splitter bar
  kNeverLeftOfDesign = 1 << 6,
};

struct Unit {
  QWidget* widget;
  int follows;
  QRect design;
};

class ManagerLayout {
 public:
  explicit ManagerLayout(ManagerWindow& w)
      : window_(w.window),
        bar_(w.window.unit<platform::ui::SplitterBar>("分隔条1")),
        tree_(w.树型框1),
        combo_(w.组合框_显示内容),
        grid_(w.高级表格1),
        summary_(w.编辑框_表基本信息),
        tool_bar_(w.工具条1),
        definition_group_(w.window.unit<QGroupBox>("分组框1")),
        definition_(w.编辑框_表或视图定义),
        design_size_(w.window.size()) {
    auto add = [this](QWidget& widget, int follows) {
      units_.push_back({&widget, follows, widget.geometry()});
    };
    add(w.工具条1, kWidens);
    add(w.window.unit<QLabel>("标签6"), kWidens);
    add(w.组合框_显示内容, kStructureColumn);
    add(w.树型框1, kDeepens | kStructureColumn);
    add(bar_, kDeepens);
    add(definition_group_, kWidens | kRecordColumn);
    add(w.高级表格1, kWidens | kDeepens | kRecordColumn);
    // The summary line shares its row with the log's buttons under the tree: it follows the
    // bar to the right but never reaches further left than designed.
    add(w.编辑框_表基本信息, kWidens | kMovesDown | kRecordColumn | kNeverLeftOfDesign);
    add(w.window.unit<QLabel>("标签2"), kMovesDown);
    add(w.超级按钮_写日志到文件, kMovesDown);
    add(w.超级按钮_清除日志, kMovesDown);
    add(w.编辑框_操作日志, kWidens | kMovesDown);
    add(w.分组框_字段读写, kMovesRight);
    add(w.标签7, kMovesRight | kMovesDown);
    add(w.标签8, kMovesRight | kMovesDown);
    // The gaps around the bar and the definition box's margin in its group stay as designed.
    left_gap_ = bar_.x() - (w.树型框1.x() + w.树型框1.width());
    right_gap_ = definition_group_.x() - (bar_.x() + bar_.width());
    definition_margin_ = definition_group_.width() - w.编辑框_表或视图定义.width();
    place_ = bar_.x();
    w.window.setMinimumWidth(least_width());
  }

  void bar_moved(int place) {
    place_ = place;
    apply();
  }

  // Every unit from its design, the room the window has beyond the design (less room in width
  // down to least_width) and the bar's place. A window lower than its design keeps the design's
  // heights.
  void apply() {
    const int dx = window_.width() - design_size_.width();
    const int dy = std::max(0, window_.height() - design_size_.height());
    const int first = first_bar_place();
    const int last = design_of(grid_).right() + 1 + dx - kMinGridWidth - right_gap_ - bar_.width();
    bar_.set_range(first, last);
    place_ = std::clamp(place_, first, std::max(first, last));
    for (const Unit& u : units_) {
      QRect r = u.design;
      if (u.follows & kWidens) r.setWidth(r.width() + dx);
      if (u.follows & kDeepens) r.setHeight(r.height() + dy);
      if (u.follows & kMovesRight) r.translate(dx, 0);
      if (u.follows & kMovesDown) r.translate(0, dy);
      if (u.follows & kStructureColumn) r.setRight(place_ - left_gap_ - 1);
      if (u.follows & kRecordColumn) r.setLeft(place_ + bar_.width() + right_gap_);
      if (u.follows & kNeverLeftOfDesign) r.setLeft(std::max(r.left(), u.design.left()));
      if (u.widget == &bar_) r.moveLeft(place_);
      u.widget->setGeometry(r);
    }
    definition_.resize(definition_group_.width() - definition_margin_, definition_.height());
  }

 private:
  // The bar's place with the structure column at its narrowest.
  int first_bar_place() const {
    return std::max(tree_.x() + kMinTreeWidth, combo_.x() + kMinComboWidth) + left_gap_;
  }

  // The narrowest window whose layout stays whole: the record column at its narrowest with the
  // bar at its first place, the summary line still usable, every tool-bar button in view.
  int least_width() const {
    const int grid_right = design_of(grid_).right() + 1;
    const int record_column = first_bar_place() + bar_.width() + right_gap_ + kMinGridWidth;
    const int summary = design_of(summary_).left() + kMinSummaryWidth;
    const int tool_bar = design_of(tool_bar_).left() + tool_bar_.sizeHint().width();
    const int right_edges = std::max({record_column - grid_right, summary - grid_right,
                                      tool_bar - (design_of(tool_bar_).right() + 1)});
    return design_size_.width() + right_edges;
  }

  QRect design_of(const QWidget& widget) const {
    for (const Unit& u : units_)
      if (u.widget == &widget) return u.design;
    return widget.geometry();
  }

  QWidget& window_;
  platform::ui::SplitterBar& bar_;
  QWidget& tree_;
  QWidget& combo_;
  QWidget& grid_;
  QWidget& summary_;
  QWidget& tool_bar_;
  QWidget& definition_group_;
  QWidget& definition_;
  const QSize design_size_;
  std::vector<Unit> units_;
  int left_gap_ = 0;
  int right_gap_ = 0;
  int definition_margin_ = 0;
  int place_ = 0;
};

}  // namespace

void bind_manager_layout(ManagerWindow& w) {
  // A big table's summary is wider than the line at the design's size: its end matters too.
  platform::ui::show_start_and_end(w.编辑框_表基本信息);
  auto layout = std::make_shared<ManagerLayout>(w);
  layout->apply();
  QObject::connect(&w.window.unit<platform::ui::SplitterBar>("分隔条1"),
                   &platform::ui::SplitterBar::moved, &w.window,
                   [layout](int place) { layout->bar_moved(place); });
  w.window.on_resized = [layout] { layout->apply(); };
}

}  // namespace dunlin
