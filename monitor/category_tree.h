// The category tree 栏目框: categories from the settings, each with its rules from table
// `rule`. A category node's item data is -10 - i (i its 1-based position), a rule node's the
// rule id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QTreeWidgetItem;

// The categories of the last tree rebuild, in order.
extern std::vector<std::string> class_names;

// Rebuilds the tree, then fills the rule table.
void load_rules();
void fill_column_tree();
// 刷新方案列表: refused while continuous monitoring runs.
void menu_refresh_rules();
// Ticks or unticks an item and all its children.
void on_tree_check_changed(QTreeWidgetItem* item, int state);

// The item data of a tree item (0 for none).
std::int64_t tree_item_data(const QTreeWidgetItem* item);
// Connects the tree's events; called once when the main window is built.
void bind_category_tree();
