#include "dbmanager/tree_selection.h"

#include <QTreeWidgetItem>

#include "dbmanager/manager.h"

namespace dunlin {
namespace {

constexpr int kDataRole = Qt::UserRole;
// The name's own bytes: a name that is not valid GBK survives no round trip through a QString.
constexpr int kNameRole = Qt::UserRole + 1;

int current_item_data() {
  QTreeWidgetItem* item = manager_window().树型框1.currentItem();
  return item ? item_data(*item) : 0;
}

}  // namespace

void set_item_object(QTreeWidgetItem& item, int data, const std::string& name) {
  item.setData(0, kDataRole, data);
  if (!name.empty())
    item.setData(0, kNameRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

int item_data(const QTreeWidgetItem& item) {
  return item.data(0, kDataRole).toInt();
}

std::string item_name(const QTreeWidgetItem& item) {
  return item.data(0, kNameRole).toByteArray().toStdString();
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

}  // namespace dunlin
