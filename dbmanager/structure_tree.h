// The structure tree: tables, views, temporary tables and temporary views of the open file,
// filtered by the display combo, and its context menus.
#pragma once

#include <string>

class QTreeWidgetItem;

namespace dunlin {

struct ManagerWindow;

// Item data of the tree's items: roots are below kTableItem.
constexpr int kTableItem = 100;
constexpr int kViewItem = 200;

void load_object_name_lists();
// Rebuilds the tree from the lists by the current filter; the item at the index that was
// current before becomes current again and is shown.
void rebuild_structure_tree();
void reload_structure();
void show_selected_object();
void refresh_current_object();

bool is_table_selected();
bool is_view_selected();
// The name of the selected table or view (its own bytes); empty for a root or no selection.
std::string selected_object_name();

// An item's data (kTableItem, kViewItem, or below for a root) and the name it stands for.
int item_data(const QTreeWidgetItem& item);
std::string item_name(const QTreeWidgetItem& item);

// Binds the tree's and the filter's events.
void bind_structure_tree(ManagerWindow& w);

}  // namespace dunlin
