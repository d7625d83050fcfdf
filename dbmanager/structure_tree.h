// The structure tree: tables, views, temporary tables and temporary views of the open file,
// filtered by the display combo, and its context menus.
#pragma once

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

// Binds the tree's and the filter's events.
void bind_structure_tree(ManagerWindow& w);

}  // namespace dunlin
