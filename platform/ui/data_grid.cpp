/*
 * Shows a table of byte strings in a QTableView, through a model that holds every cell in grid
 * coordinates, fixed cells included. The view's indices are the grid's shifted by the fixed row
 * and column (each 0 or 1); the fixed row's cells become the horizontal header's texts, the fixed
 * column's the vertical's, and cell (0, 0) is painted on the corner button. Every change of the
 * grid's shape goes through a reset of the model. The delegate picks each column's editor by its
 * kind. The view's edit hooks turn Qt's editing steps into signals in grid coordinates: an edit
 * begins, is refused, or finishes after its editor has closed.
 */
#include "platform/ui/data_grid.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <algorithm>

#include "platform/text.h"

namespace platform::ui {

// Holds every cell of the grid, fixed ones included; the view sees the normal cells and the
// fixed row and column as its headers.
class GridModel : public QAbstractTableModel {
 public:
  // A column's editor kind, and the items of its drop-down list; indexed by grid column.
  struct Column {
    ColumnKind kind = ColumnKind::Text;
    std::vector<std::string> items;
  };

  // Starts as one empty cell. Every row holds cols() cells, and the grid keeps at least one row
  // and one column (set_row_count, set_column_count and delete_row all hold to that).
  std::vector<std::vector<std::string>> cells{{std::string()}};
  std::vector<Column> columns{Column{}};
  // Each is 0 or 1 after every reshape.
  int fixed_rows = 0;
  int fixed_columns = 0;
  bool editable = true;
  // Cells that refuse editing, kept whatever the fixed counts; flags() looks them up.
  std::map<std::pair<int, int>, int> kept;  // grid coordinates, with the caller's reason
  // Set by every setData call, even when the text is unchanged.
  QString edited;                           // the last text an editor handed over

  int rows() const { return static_cast<int>(cells.size()); }
  int cols() const { return static_cast<int>(columns.size()); }

  // The fixed row is no view row: 5 grid rows with a fixed row give 4.
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : rows() - fixed_rows;
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : cols() - fixed_columns;
  }

  const std::string& at(int row, int column) const {
    return cells[static_cast<size_t>(row)][static_cast<size_t>(column)];
  }

  // View indices are shifted back to grid coordinates before the cell is read.
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return to_qstring(at(index.row() + fixed_rows, index.column() + fixed_columns));
  }

  // A fixed row names the columns by its cells; without it, sections are numbered from 1, though
  // show_headers then hides that header.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
      return fixed_rows ? to_qstring(at(0, section + fixed_columns)) : QVariant(section + 1);
    return fixed_columns ? to_qstring(at(section + fixed_rows, 0)) : QVariant(section + 1);
  }

  // Editable only while the whole grid is, and the cell is not kept.
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const std::pair<int, int> cell{index.row() + fixed_rows, index.column() + fixed_columns};
    return editable && !kept.contains(cell) ? f | Qt::ItemIsEditable : f;
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::EditRole) return false;
    std::string& cell = cells[static_cast<size_t>(index.row() + fixed_rows)]
                             [static_cast<size_t>(index.column() + fixed_columns)];
    // An editor left unchanged hands back the text it was given, which for bytes that are
    // not GBK is not the cell's own: the cell keeps its bytes.
    const QString text = value.toString();
    edited = text;
    // Returns without writing, so the cell's own bytes survive a round trip.
    if (text == to_qstring(cell)) return true;
    cell = from_qstring(text);
    emit dataChanged(index, index);
    return true;
  }

  // Structural changes reset the model: they are rare and the view stays simple.
  template <class F>
  void reshape(F change) {
    // The reset brackets the change, so the view never reads a half-changed grid. Clamping then
    // bounds the fixed counts: set_fixed_rows(3) gives 1, and -1 gives 0.
    beginResetModel();
    change();
    fixed_rows = std::clamp(fixed_rows, 0, std::min(1, rows()));
    fixed_columns = std::clamp(fixed_columns, 0, std::min(1, cols()));
    endResetModel();
  }

  // A fixed cell is header text, so the whole header is announced as changed; cell (0, 0) with
  // both fixed announces both headers.
  void changed(int row, int column) {
    if (row < fixed_rows || column < fixed_columns) {
      if (row < fixed_rows) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
      if (column < fixed_columns) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
      return;
    }
    QModelIndex i = index(row - fixed_rows, column - fixed_columns);
    emit dataChanged(i, i);
  }
};

namespace {

// Editors by column kind: free text, a number, or one item of a drop-down list.
class GridDelegate : public QStyledItemDelegate {
 public:
  explicit GridDelegate(GridModel* model, QObject* parent)
      : QStyledItemDelegate(parent), model_(model) {}

  // The column is looked up by grid column, since the index is in view columns.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    const GridModel::Column& column =
        model_->columns[static_cast<size_t>(index.column() + model_->fixed_columns)];
    if (column.kind == ColumnKind::DropDown) {
      auto* combo = new QComboBox(parent);
      for (const std::string& item : column.items) combo->addItem(to_qstring(item));
      return combo;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && column.kind == ColumnKind::Number) {
      // An optional sign, digits and at most one point; partial entries such as "-" or "." match
      // too.
      static const QRegularExpression number(R"([-+]?[0-9]*\.?[0-9]*)");
      line->setValidator(new QRegularExpressionValidator(number, line));
    }
    return editor;
  }

  // A drop-down editor is at least as wide as its longest item, which its arrow would otherwise
  // cut in a column that shows the item whole.
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override {
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    if (auto* combo = qobject_cast<QComboBox*>(editor))
      combo->resize(std::max(combo->width(), combo->sizeHint().width()), combo->height());
  }

  // A text that is none of the items gives index -1, and the list shows no choice.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      model->setData(index, combo->currentText(), Qt::EditRole);
      return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
  }

 private:
  GridModel* model_;
};

// The corner of a grid with a fixed row and column is cell (0, 0): it shows that cell's text
// in place of the view's blank corner button.
class CornerText : public QObject {
 public:
  // Parented to the corner button, so it goes with it. It repaints on header changes and resets,
  // because a change of cell (0, 0) is announced as a header change.
  CornerText(QWidget* corner, const GridModel* model) : QObject(corner), model_(model) {
    corner->installEventFilter(this);
    auto repaint = [corner] { corner->update(); };
    connect(model, &QAbstractItemModel::headerDataChanged, corner, repaint);
    connect(model, &QAbstractItemModel::modelReset, corner, repaint);
  }

 protected:
  // Draws only when both a fixed row and a fixed column exist; otherwise the button paints itself.
  // Returning true stops the button's own painting.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || !model_->fixed_rows || !model_->fixed_columns)
      return QObject::eventFilter(watched, event);
    auto* corner = static_cast<QWidget*>(watched);
    QStyleOptionHeader option;
    option.initFrom(corner);
    option.rect = corner->rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.text = to_qstring(model_->at(0, 0));
    option.textAlignment = Qt::AlignCenter;
    QPainter painter(corner);
    corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
    return true;
  }

 private:
  const GridModel* model_;
};

}  // namespace

// The model is created without a parent and then given the view as its parent, so the view deletes
// it. Typing any key starts an edit, as do a double click and the edit key.
DataGrid::DataGrid(QWidget* parent) : QTableView(parent), model_(new GridModel) {
  model_->setParent(this);
  setModel(model_);
  setItemDelegate(new GridDelegate(model_, this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  // A row is one line high: a wrapped text would show its first words only, or "…" alone.
  setWordWrap(false);
  // Any QAbstractButton child of the view is taken to be its corner button.
  if (auto* corner = findChild<QAbstractButton*>()) new CornerText(corner, model_);
  connect(model_, &QAbstractItemModel::headerDataChanged, this, &DataGrid::fit_corner);
  connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::fit_corner);
  show_headers();
}

// Width 0 when there is no corner text. The early return spares a relayout when nothing changed.
void DataGrid::fit_corner() {
  // The corner is as wide as the row numbers below it: it is kept wide enough for its text.
  int width = 0;
  if (model_->fixed_rows && model_->fixed_columns) {
    QStyleOptionHeader option;
    option.initFrom(verticalHeader());
    option.text = to_qstring(model_->at(0, 0));
    width = style()
                ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), verticalHeader())
                .width();
  }
  if (verticalHeader()->minimumWidth() == width) return;
  verticalHeader()->setMinimumWidth(width);
  updateGeometries();
}

// A header shows only while a fixed row or column gives it text.
void DataGrid::show_headers() {
  horizontalHeader()->setVisible(model_->fixed_rows > 0);
  verticalHeader()->setVisible(model_->fixed_columns > 0);
}

// Back to one empty cell of kind Text, with no fixed cells and no kept cells.
void DataGrid::reset_grid() {
  model_->reshape([&] {
    model_->cells.assign(1, std::vector<std::string>(1));
    model_->columns.assign(1, GridModel::Column{});
    model_->fixed_rows = 0;
    model_->fixed_columns = 0;
    model_->kept.clear();
  });
  // The width an earlier content fitted would cut the empty grid's text.
  horizontalHeader()->resizeSection(0, horizontalHeader()->defaultSectionSize());
  show_headers();
}

int DataGrid::row_count() const {
  return model_->rows();
}
int DataGrid::column_count() const {
  return model_->cols();
}
int DataGrid::fixed_rows() const {
  return model_->fixed_rows;
}
int DataGrid::fixed_columns() const {
  return model_->fixed_columns;
}

// At least one row; new rows get cols() empty cells, and shrinking drops rows from the end.
void DataGrid::set_row_count(int rows) {
  model_->reshape([&] {
    model_->cells.resize(static_cast<size_t>(std::max(rows, 1)),
                         std::vector<std::string>(static_cast<size_t>(model_->cols())));
  });
  show_headers();
}

// Every row is resized, so rows stay as long as the column list; new columns are of kind Text.
void DataGrid::set_column_count(int columns) {
  const size_t n = static_cast<size_t>(std::max(columns, 1));
  model_->reshape([&] {
    for (auto& row : model_->cells) row.resize(n);
    model_->columns.resize(n);
  });
  show_headers();
}

void DataGrid::set_fixed_rows(int rows) {
  model_->reshape([&] { model_->fixed_rows = rows; });
  show_headers();
}

void DataGrid::set_fixed_columns(int columns) {
  model_->reshape([&] { model_->fixed_columns = columns; });
  show_headers();
}

// Grid coordinates, fixed cells included; out of range gives an empty string.
std::string DataGrid::cell(int row, int column) const {
  if (row < 0 || row >= model_->rows() || column < 0 || column >= model_->cols()) return {};
  return model_->at(row, column);
}

// No reset: only the changed cell, or the header it lies in, is announced.
void DataGrid::set_cell(int row, int column, std::string_view gbk) {
  if (row < 0 || row >= model_->rows() || column < 0 || column >= model_->cols()) return;
  model_->cells[static_cast<size_t>(row)][static_cast<size_t>(column)] = gbk;
  model_->changed(row, column);
}

// The block is clipped to the grid, which never grows: a block of 3 rows at row 4 of a 5-row grid
// writes row 4 only. Negative corners write nothing.
void DataGrid::set_cells(const std::vector<std::vector<std::string>>& block, int row, int column) {
  if (row < 0 || column < 0) return;
  model_->reshape([&] {
    for (size_t r = 0; r < block.size() && row + r < model_->cells.size(); ++r) {
      auto& target = model_->cells[row + r];
      for (size_t c = 0; c < block[r].size() && column + c < target.size(); ++c)
        target[column + c] = block[r][c];
    }
  });
}

// A position inside the fixed row, negative or past the end appends: position 0 with a fixed row
// adds the row last, not above the header.
void DataGrid::insert_row(int position) {
  model_->reshape([&] {
    const auto empty = std::vector<std::string>(static_cast<size_t>(model_->cols()));
    if (position < model_->fixed_rows || position >= model_->rows())
      model_->cells.push_back(empty);
    else
      model_->cells.insert(model_->cells.begin() + position, empty);
  });
}

// Out-of-range positions append. The heading goes to row 0: the header text when a fixed row
// exists, else the first normal row's cell.
void DataGrid::insert_column(std::string_view heading, int position) {
  if (position < model_->fixed_columns || position >= model_->cols()) position = model_->cols();
  model_->reshape([&] {
    for (auto& row : model_->cells) row.insert(row.begin() + position, std::string());
    model_->cells[0][static_cast<size_t>(position)] = heading;
    model_->columns.insert(model_->columns.begin() + position, GridModel::Column{});
  });
  show_headers();
}

// Never removes the fixed row or the grid's only row.
void DataGrid::delete_row(int position) {
  if (position < model_->fixed_rows || position >= model_->rows() || model_->rows() <= 1) return;
  model_->reshape([&] { model_->cells.erase(model_->cells.begin() + position); });
  show_headers();
}

// No reset: the kind takes effect at the next editor the column opens.
void DataGrid::set_column_kind(int column, ColumnKind kind, std::vector<std::string> items) {
  if (column < 0 || column >= model_->cols()) return;
  model_->columns[static_cast<size_t>(column)] = {kind, std::move(items)};
}

ColumnKind DataGrid::column_kind(int column) const {
  if (column < 0 || column >= model_->cols()) return ColumnKind::Text;
  return model_->columns[static_cast<size_t>(column)].kind;
}

// -1 for an invalid index, which the signals pass on as no cell.
int DataGrid::grid_row(const QModelIndex& index) const {
  return index.isValid() ? index.row() + model_->fixed_rows : -1;
}

int DataGrid::grid_column(const QModelIndex& index) const {
  return index.isValid() ? index.column() + model_->fixed_columns : -1;
}

int DataGrid::cursor_row() const {
  return grid_row(currentIndex());
}
int DataGrid::cursor_column() const {
  return grid_column(currentIndex());
}

// A fixed cell maps to a negative view coordinate, for which the model gives an invalid index.
void DataGrid::set_cursor(int row, int column) {
  setCurrentIndex(model_->index(row - model_->fixed_rows, column - model_->fixed_columns));
}

// The reset makes the view read every cell's flags again.
void DataGrid::set_editable(bool editable) {
  model_->reshape([&] { model_->editable = editable; });
}

bool DataGrid::editable() const {
  return model_->editable;
}

// No reset: flags are read when an edit is tried. emplace keeps a cell's first reason.
void DataGrid::keep_cell(int row, int column, int why) {
  model_->kept.emplace(std::pair(row, column), why);
}

std::optional<int> DataGrid::why_kept(int row, int column) const {
  const auto at = model_->kept.find({row, column});
  if (at == model_->kept.end()) return std::nullopt;
  return at->second;
}

// The distinct reasons, in ascending order.
std::set<int> DataGrid::kept_reasons() const {
  std::set<int> reasons;
  for (const auto& cell : model_->kept) reasons.insert(cell.second);
  return reasons;
}

// The rule of flags(), in grid coordinates, which also answer for fixed cells that have no view
// item.
bool DataGrid::cell_editable(int row, int column) const {
  return model_->editable && !model_->kept.contains({row, column});
}

const QString& DataGrid::edited_text() const {
  return model_->edited;
}

void DataGrid::fit_columns(int max_width) {
  resizeColumnsToContents();
  for (int c = 0; c < model_->columnCount(); ++c)
    if (columnWidth(c) > max_width) setColumnWidth(c, max_width);
}

// The width a view item needs for this text in the grid's style.
int DataGrid::fitting_width(std::string_view gbk) const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.features |= QStyleOptionViewItem::HasDisplay;
  option.text = to_qstring(gbk);
  const int cell =
      style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width();
  // The grid line takes a pixel of the column.
  return showGrid() ? cell + 1 : cell;
}

// The state is read before the base call, which changes it: edit_begins marks only the step into
// editing, and editing_ keeps the cell for commitData.
bool DataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const bool was_editing = state() == EditingState;
  const bool started = QTableView::edit(index, trigger, event);
  if (started && !was_editing && state() == EditingState) {
    editing_ = index;
    emit edit_begins(grid_row(index), grid_column(index));
  }
  // The view asks here at every click and key as well; only what would have begun an edit
  // counts as an attempt.
  const auto* key = trigger == AnyKeyPressed ? static_cast<const QKeyEvent*>(event) : nullptr;
  // Only a trigger the grid enables counts, and a key only when it types a printable character: an
  // arrow key has empty text and is no attempt.
  const bool attempt = (editTriggers() & trigger) &&
                       (trigger != AnyKeyPressed ||
                        (key && !key->text().isEmpty() && key->text().front().isPrint()));
  // edit_refused is raised only for cells the grid or a kept entry forbids, not for every edit
  // that fails to start.
  if (!started && !was_editing && attempt && index.isValid() &&
      !cell_editable(grid_row(index), grid_column(index)))
    emit edit_refused(grid_row(index), grid_column(index));
  return started;
}

// The base call has already written the data. The cell is remembered so that closeEditor can
// report it after the editor is gone.
void DataGrid::commitData(QWidget* editor) {
  QTableView::commitData(editor);
  committed_row_ = grid_row(editing_);
  committed_column_ = grid_column(editing_);
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  QTableView::closeEditor(editor, hint);
  // Raised once the editor is gone, so a handler may show a message box safely.
  if (committed_row_ < 0) return;
  const int row = committed_row_, column = committed_column_;
  // Cleared before the signal, so each commit gives exactly one edit_finished.
  committed_row_ = committed_column_ = -1;
  emit edit_finished(row, column);
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // Grid coordinates, -1 when no cell is current.
  emit cursor_moved(grid_row(current), grid_column(current));
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
  // Raised before the view handles the key, so a handler runs before the cursor moves or an edit
  // starts.
  emit key_down(event->key(), static_cast<int>(event->modifiers()));
  QTableView::keyPressEvent(event);
}

void DataGrid::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  // Raised after the view has handled the release, for the right button only.
  if (event->button() == Qt::RightButton)
    emit right_button_up(event->position().toPoint().x(), event->position().toPoint().y());
}

}  // namespace platform::ui
