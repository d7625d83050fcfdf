// What the structure tree has selected: the kind and the name an item stands for, read by the
// features that act on the selected table or view.
#pragma once

#include <string>

class QTreeWidgetItem;

namespace dunlin {

// Item data of the tree's items: roots are below kTableItem.
constexpr int kTableItem = 100;
constexpr int kViewItem = 200;

// Marks an item as standing for a table or view (or, with an empty name, a root), named as the
// file stores the name.
void set_item_object(QTreeWidgetItem& item, int data, const std::string& stored_name = {});
// An item's data (kTableItem, kViewItem, or below for a root) and the name it stands for, in the
// program's text (read from the stored name as the file's encoding now reads it) and as the file
// stores it.
int item_data(const QTreeWidgetItem& item);
std::string item_name(const QTreeWidgetItem& item);
std::string item_stored_name(const QTreeWidgetItem& item);

bool is_table_selected();
bool is_view_selected();
// The name of the selected table or view (its own bytes); empty for a root or no selection.
std::string selected_object_name();
// The same name as the file stores it: SQL for the object names it so, since the program's text
// does not carry every name back to the file's bytes.
std::string selected_object_stored_name();

}  // namespace dunlin
