/*
 * Gives a tree list a fixed row height and alternating row colours through a RowStyleDelegate
 * owned by the list; both setters create it on first use and reuse it afterwards. The delegate's
 * sizeHint overrides the height when one is set, and once colours are registered, initStyleOption
 * paints each row's background by row parity.
 */
#include "monitor/row_style.h"

#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <optional>

int row_colour_a = -1;
int row_colour_b = -1;

namespace {

// The cell background of the lists' design.
const QColor kDesignCellColour(251, 251, 251);

QColor from_colorref(int value) {
  if (value < 0) return kDesignCellColour;
  // A Windows colour value keeps red in the low byte: 0x00FF8040 gives red 0x40, green 0x80 and
  // blue 0xFF.
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

class RowStyleDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  int height = 0;
  struct Colours {
    QColor even, odd, text;
  };
  std::optional<Colours> colours;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (height > 0) size.setHeight(height);
    return size;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!colours) return;
    option->backgroundBrush = index.row() % 2 == 0 ? colours->even : colours->odd;
    option->palette.setColor(QPalette::Text, colours->text);
  }
};

RowStyleDelegate& delegate_of(QTreeWidget& list) {
  // A delegate set on the list by other code is replaced by a new RowStyleDelegate.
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

void register_row_colours(QTreeWidget& list, int colour_a, int colour_b) {
  delegate_of(list).colours = RowStyleDelegate::Colours{
      from_colorref(colour_a), from_colorref(colour_b), list.palette().color(QPalette::Text)};
  list.viewport()->update();
}
