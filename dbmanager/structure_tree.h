// The structure tree: tables, views, temporary tables and temporary views of the open file,
// filtered by the display combo, and its context menus.
#pragma once

#include "dbmanager/tree_selection.h"

namespace dunlin {

struct ManagerWindow;

void load_object_name_lists();
// Rebuilds the tree from the lists by the current filter; the item at the index that was
// current before becomes current again and is shown.
void rebuild_structure_tree();
void reload_structure();

// Binds the tree's and the filter's events.
void bind_structure_tree(ManagerWindow& w);

}  // namespace dunlin
