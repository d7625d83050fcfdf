#include "dbmanager/manager_layout.h"

#include <QGroupBox>
#include <algorithm>
#include <vector>

#include "dbmanager/manager.h"
#include "platform/ui/splitter_bar.h"

namespace dunlin {
namespace {

// The narrowest the tree, the filter combo and the grid may become: still usable.
constexpr int kMinTreeWidth = 80;
constexpr int kMinComboWidth = 40;
constexpr int kMinGridWidth = 120;

}  // namespace

void bind_splitter_bar(ManagerWindow& w) {
  auto& bar = w.window.unit<platform::ui::SplitterBar>("分隔条1");
  QWidget& definition_group = w.window.unit<QGroupBox>("分组框1");
  QWidget& definition = w.编辑框_表或视图定义;
  // The gaps around the bar and the right edges of the record column stay as designed.
  const int left_gap = bar.x() - (w.树型框1.x() + w.树型框1.width());
  const int right_gap = definition_group.x() - (bar.x() + bar.width());
  const int definition_margin = definition_group.width() - definition.width();
  // The summary line shares its row with the log's buttons under the tree: it follows the
  // bar to the right but never reaches further left than designed.
  struct RightUnit {
    QWidget* unit;
    int right;
    int leftmost;
  };
  auto right_unit = [](QWidget& unit, int leftmost) {
    return RightUnit{&unit, unit.x() + unit.width(), leftmost};
  };
  const std::vector<RightUnit> units = {
      right_unit(definition_group, 0),
      right_unit(w.高级表格1, 0),
      right_unit(w.编辑框_表基本信息, w.编辑框_表基本信息.x()),
  };
  const int grid_right = w.高级表格1.x() + w.高级表格1.width();
  bar.set_range(
      std::max(w.树型框1.x() + kMinTreeWidth, w.组合框_显示内容.x() + kMinComboWidth) + left_gap,
      grid_right - kMinGridWidth - right_gap - bar.width());

  QObject::connect(
      &bar, &platform::ui::SplitterBar::moved, &w.window,
      [=, &w, &bar, &definition_group, &definition](int place) {
        const int left_column_right = place - left_gap;
        for (QWidget* unit :
             {static_cast<QWidget*>(&w.组合框_显示内容), static_cast<QWidget*>(&w.树型框1)})
          unit->resize(left_column_right - unit->x(), unit->height());
        const int right_column_left = place + bar.width() + right_gap;
        for (const RightUnit& u : units) {
          const int left = std::max(right_column_left, u.leftmost);
          u.unit->setGeometry(left, u.unit->y(), u.right - left, u.unit->height());
        }
        definition.resize(definition_group.width() - definition_margin, definition.height());
      });
}

}  // namespace dunlin
