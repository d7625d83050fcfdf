/*
 * Fills and drives the main window's structure tree. load_object_name_lists reads the four name
 * lists into the shared globals. rebuild_structure_tree turns them into root items by the display
 * filter; each child shows the name in the program's text and keeps the stored name for later SQL.
 * reload_structure runs the two in that order, so the tree never shows stale lists.
 * bind_structure_tree wires the filter combo, the selection change and the right-click menus to
 * these functions and to show_selected_object.
 */
#include "dbmanager/structure_tree.h"

#include <QMenu>
#include <QSignalBlocker>
#include <functional>

#include "dbmanager/manager.h"
#include "dbmanager/record_grid.h"
#include "dbmanager/tree_selection.h"
#include "platform/text.h"

namespace dunlin {
namespace {

// Values compared with the display combo's current index in rebuild_structure_tree.
enum Filter { kAll = 0, kTables = 1, kViews = 2, kTempTables = 3, kTempViews = 4 };

void add_root(QTreeWidget& tree, const std::string& caption, int data,
              const std::vector<std::string>& names, int child_data) {
  auto* root = new QTreeWidgetItem(&tree);
  // The caption carries the count: three names under the caption for tables give that caption
  // followed by " (3)".
  root->setText(0, platform::to_qstring(caption + " (" + std::to_string(names.size()) + ")"));
  set_item_object(*root, data);
  for (const std::string& stored : names) {
    auto* child = new QTreeWidgetItem(root);
    const std::string name = globals().manager_db.program_text(stored);
    child->setText(0, platform::to_qstring(name));
    // The stored bytes go with the item, so a name the program's text cannot carry back still
    // reaches the right object.
    set_item_object(*child, child_data, stored);
  }
  root->setExpanded(true);
}

// Items in tree order, the index the tree's current item is counted by.
std::vector<QTreeWidgetItem*> items_in_order(QTreeWidget& tree) {
  std::vector<QTreeWidgetItem*> items;
  // A std::function lets the lambda call itself; a root is listed before its children, depth
  // first.
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    items.push_back(item);
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < tree.topLevelItemCount(); ++i) walk(tree.topLevelItem(i));
  return items;
}

void popup(const char* menu) {
  manager_window().window.menu(menu).popup(QCursor::pos());
}

}  // namespace

void load_object_name_lists() {
  ManagerGlobals& g = globals();
  g.table_list = g.manager_db.stored_table_names(true, false);
  g.view_list = g.manager_db.stored_table_names(false, true);
  g.temp_table_list = g.manager_db.stored_table_names(true, false, true);
  g.temp_view_list = g.manager_db.stored_table_names(false, true, true);
}

void rebuild_structure_tree() {
  ManagerGlobals& g = globals();
  QTreeWidget& tree = manager_window().树型框1;
  {
    // One showing at the end, not one per change on the way.
    QSignalBlocker quiet(&tree);
    std::vector<QTreeWidgetItem*> before = items_in_order(tree);
    // The position is kept, not the pointer, because clear() deletes every item. If the fourth
    // item was current and the filter changes, the new fourth item becomes current; past the new
    // end nothing is current.
    int remembered = -1;
    for (size_t i = 0; i < before.size(); ++i)
      if (before[i] == tree.currentItem()) remembered = static_cast<int>(i);
    tree.clear();
    const int filter = manager_window().组合框_显示内容.currentIndex();
    if (filter == kAll || filter == kTables) add_root(tree, "表"_gbk, 1, g.table_list, kTableItem);
    if (filter == kAll || filter == kViews) add_root(tree, "视图"_gbk, 2, g.view_list, kViewItem);
    // Temporary roots appear only when their list has names; the table and view roots appear under
    // their filters even when empty.
    if ((filter == kAll || filter == kTempTables) && !g.temp_table_list.empty())
      add_root(tree, "临时表"_gbk, 2, g.temp_table_list, kTableItem);
    if ((filter == kAll || filter == kTempViews) && !g.temp_view_list.empty())
      add_root(tree, "临时视图"_gbk, 2, g.temp_view_list, kViewItem);
    std::vector<QTreeWidgetItem*> after = items_in_order(tree);
    tree.setCurrentItem(remembered >= 0 && remembered < static_cast<int>(after.size())
                            ? after[static_cast<size_t>(remembered)]
                            : nullptr);
  }
  // The blocker has ended, so the selection is shown once here, since the blocked
  // currentItemChanged never fired.
  show_selected_object();
}

void reload_structure() {
  load_object_name_lists();
  rebuild_structure_tree();
}

void bind_structure_tree(ManagerWindow& w) {
  QObject::connect(&w.组合框_显示内容, &QComboBox::currentIndexChanged, &w.window,
                   [] { rebuild_structure_tree(); });
  QObject::connect(&w.树型框1, &QTreeWidget::currentItemChanged, &w.window,
                   [] { show_selected_object(); });
  w.树型框1.setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(&w.树型框1, &QTreeWidget::customContextMenuRequested, &w.window,
                   [&tree = w.树型框1](const QPoint& at) {
                     QTreeWidgetItem* item = tree.itemAt(at);
                     if (!item) return;
                     // Making the clicked item current first lets is_table_selected and
                     // is_view_selected judge that item; a click on empty space opens no menu.
                     tree.setCurrentItem(item);
                     if (is_table_selected())
                       popup("表");
                     else if (is_view_selected())
                       popup("视图");
                   });
}

}  // namespace dunlin
