#include "dbmanager/tree_selection.h"

#include <QTreeWidgetItem>

#include "dbmanager/manager.h"

namespace dunlin {
namespace {

constexpr int kDataRole = Qt::UserRole;
// The name's own bytes: a name that is not valid GBK survives no round trip through a QString.
constexpr int kNameRole = Qt::UserRole + 1;
// The name as the file stores it, which SQL names the object by.
constexpr int kStoredNameRole = Qt::UserRole + 2;

QByteArray bytes_of(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

int current_item_data() {
  QTreeWidgetItem* item = manager_window().树型框1.currentItem();
  return item ? item_data(*item) : 0;
}

}  // namespace

void set_item_object(QTreeWidgetItem& item, int data, const std::string& name,
                     const std::string& stored_name) {
  item.setData(0, kDataRole, data);
  if (name.empty()) return;
  item.setData(0, kNameRole, bytes_of(name));
  item.setData(0, kStoredNameRole, bytes_of(stored_name));
}

int item_data(const QTreeWidgetItem& item) {
  return item.data(0, kDataRole).toInt();
}

std::string item_name(const QTreeWidgetItem& item) {
  return item.data(0, kNameRole).toByteArray().toStdString();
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
