/*
 * Builds the category tree 栏目框 from the "类别" setting and table `rule`, and keeps ticks consistent
 * between a category and its rules. fill_column_tree clears the tree with its signals blocked. It
 * then adds one top-level node per category name, and under each category the rules whose class is
 * that category's 1-based position. Every node stores its id and its tick state as last seen. That
 * way the itemChanged handler from bind_category_tree can tell a real tick change from any other
 * item change. A real tick change is passed to on_tree_check_changed, which copies it to the
 * node's children.
 */
#include "monitor/category_tree.h"

#include <QIcon>
#include <QStyle>
#include <QTreeWidget>

#include "engine/database.h"
#include "engine/rule_table.h"
#include "monitor/main_window.h"
#include "monitor/settings.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"

using platform::to_int;
using platform::to_int64;

// Index i here is the category whose rules have class = i + 1.
std::vector<std::string> class_names;

namespace {
// Holds a category's negative number or a rule's id.
constexpr int kDataRole = Qt::UserRole;
// Holds the tick state last set in code, compared in the itemChanged handler to skip changes that
// are not ticks.
constexpr int kLastCheckRole = Qt::UserRole + 1;

// Exactly one of parent and tree is used: with a parent the node is a child, otherwise a top-level
// item of tree.
QTreeWidgetItem* add_node(QTreeWidgetItem* parent, QTreeWidget* tree, const std::string& text,
                          std::int64_t data, bool ticked) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
  item->setText(0, platform::to_qstring(text));
  item->setData(0, kDataRole, static_cast<qlonglong>(data));
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
  item->setData(0, kLastCheckRole, ticked);
  return item;
}
}  // namespace

// A null item gives 0, a category at most -11, and a rule its id, which is at least 1 because
// smaller ids are skipped when the tree is filled.
std::int64_t tree_item_data(const QTreeWidgetItem* item) {
  return item ? item->data(0, kDataRole).toLongLong() : 0;
}

void fill_column_tree() {
  QTreeWidget& tree = main_window->栏目框;
  QSignalBlocker quiet(&tree);
  tree.clear();
  // The order of these names fixes each category's class number.
  class_names = split_list_setting(config_read("类别"_gbk));
  std::vector<QTreeWidgetItem*> categories;
  // Example: names {A, B} give A the data -11 and B the data -12.
  for (size_t i = 0; i < class_names.size(); ++i)
    categories.push_back(add_node(nullptr, &tree, class_names[i], -10 - static_cast<int>(i) - 1,
                                  false));
  QIcon rule_icon = tree.style()->standardIcon(QStyle::SP_FileIcon);
  DbBusyLock lock(100);
  // When the lock does not hold, the tree keeps its category nodes without rules.
  if (!lock) return;
  for (size_t n = 1; n <= categories.size(); ++n) {
    // When the query fails, this category stays empty and the next one is tried.
    if (!main_recordset.open("select * from rule where isdo<3 and class=?",
                             {static_cast<std::int64_t>(n)}))
      continue;
    for (const auto& row : main_recordset.rows()) {
      // Rows too short to reach the isdo column, and ids below 1, are skipped.
      if (row.size() <= kRuleIsdo || to_int64(row[kRuleId]) < 1) continue;
      // Example label: "News [7]" for rule 7. Only isdo 1 is ticked; the query already left out
      // isdo 3 and above.
      QTreeWidgetItem* node =
          add_node(categories[n - 1], nullptr, row[kRuleName] + " [" + row[kRuleId] + "]",
                   to_int64(row[kRuleId]), to_int(row[kRuleIsdo]) == 1);
      node->setIcon(0, rule_icon);
    }
    // main_recordset is shared, so it is closed before the next category's query.
    main_recordset.close();
  }
}

// The tree is rebuilt first, then the rule table.
void load_rules() {
  fill_column_tree();
  load_rule_table();
}

void menu_refresh_rules() {
  // While monitoring runs, the button reads "停止监控"; rebuilding then is refused.
  if (platform::ui::text_of(main_window->运行) == "停止监控"_gbk) {
    platform::message_box("请先停止进行中的任务！"_gbk);
    return;
  }
  load_rules();
}

// Only direct children follow, which is enough for a category's rules. Signals stay blocked so
// these setCheckState calls do not re-enter the handler.
void on_tree_check_changed(QTreeWidgetItem* item, int state) {
  QTreeWidget* tree = item->treeWidget();
  QSignalBlocker quiet(tree);
  Qt::CheckState check = state ? Qt::Checked : Qt::Unchecked;
  item->setCheckState(0, check);
  item->setData(0, kLastCheckRole, state != 0);
  for (int i = 0; i < item->childCount(); ++i) {
    item->child(i)->setCheckState(0, check);
    item->child(i)->setData(0, kLastCheckRole, state != 0);
  }
}

void bind_category_tree() {
  QTreeWidget& tree = main_window->栏目框;
  // itemChanged fires for any data change, including the kLastCheckRole writes. A tick that
  // matches the last seen state is ignored.
  QObject::connect(&tree, &QTreeWidget::itemChanged, [](QTreeWidgetItem* item, int column) {
    bool ticked = item->checkState(0) == Qt::Checked;
    if (column != 0 || ticked == item->data(0, kLastCheckRole).toBool()) return;
    on_tree_check_changed(item, ticked ? 1 : 0);
  });
}
