#include "dbmanager/tree_selection.h"

#include <QTreeWidgetItem>

#include "dbmanager/manager.h"

namespace dunlin {
namespace {

constexpr int kDataRole = Qt::UserRole;
// The name as the file stores it, which SQL names the object by; its own bytes, since a name
// that is not valid text survives no round trip through a QString.
constexpr int kStoredNameRole = Qt::UserRole + 1;

int current_item_data() {
  QTreeWidgetItem* item = manager_window().树型框1.currentItem();
  return item ? item_data(*item) : 0;
}

}  // namespace

void set_item_object(QTreeWidgetItem& item, int data, const std::string& stored_name) {
  item.setData(0, kDataRole, data);
  if (!stored_name.empty())
    item.setData(0, kStoredNameRole,
                 QByteArray(stored_name.data(), static_cast<qsizetype>(stored_name.size())));
}

int item_data(const QTreeWidgetItem& item) {
  return item.data(0, kDataRole).toInt();
}

std::string item_name(const QTreeWidgetItem& item) {
  return globals().manager_db.program_text(item_stored_name(item));
}

std::string item_stored_name(const QTreeWidgetItem& item) {
  return item.data(0, kStoredNameRole).toByteArray().toStdString();
}

bool is_table_selected() {
  return current_item_data() == kTableItem;
}
bool is_view_selected() {
  return current_item_data() == kViewItem;
}

std::string selected_object_name() {
  QTreeWidgetItem* item = manager_window().树型框1.currentItem();
  return item ? item_name(*item) : std::string();
}

std::string selected_object_stored_name() {
  QTreeWidgetItem* item = manager_window().树型框1.currentItem();
  return item ? item_stored_name(*item) : std::string();
}

}  // namespace dunlin
