#include "monitor/row_style.h"

#include <QStyledItemDelegate>
#include <QTreeWidget>

int row_colour_a = -1;
int row_colour_b = -1;

namespace {

class RowStyleDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  int height = 0;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (height > 0) size.setHeight(height);
    return size;
  }
};

RowStyleDelegate& delegate_of(QTreeWidget& list) {
  auto* delegate = dynamic_cast<RowStyleDelegate*>(list.itemDelegate());
  if (!delegate) {
    delegate = new RowStyleDelegate(&list);
    list.setItemDelegate(delegate);
  }
  return *delegate;
}

}  // namespace

void set_list_row_height(QTreeWidget& list, int height) {
  delegate_of(list).height = height;
  list.setUniformRowHeights(true);
  list.doItemsLayout();
}
