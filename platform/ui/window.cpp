#include "platform/ui/window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <optional>
#include <string>

#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/html_viewer.h"
#include "platform/ui/splitter_bar.h"
#include "platform/ui/widgets.h"

namespace platform::ui {
namespace {

QString q(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A multi-line edit box shows whole lines only, centred in its height: a box sized for one
// line never shows part of the next one above or below it. It takes in no character it would
// show as a line break and hand on as another (widgets.h, first_line_break_lookalike).
class LinesBox : public QPlainTextEdit {
 public:
  LinesBox(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent) {
    document()->setDocumentMargin(0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // lines wrap at the box's width
  }

 protected:
  // Shift+Enter, or a key that types such a character, gives the line break Enter gives.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::InsertLineSeparator) ||
        (event->text().size() == 1 && first_line_break_lookalike(event->text()))) {
      QKeyEvent enter(event->type(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      QPlainTextEdit::keyPressEvent(&enter);
      event->setAccepted(enter.isAccepted());
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }

  // A pasted or dropped text holding one is refused whole.
  void insertFromMimeData(const QMimeData* source) override {
    const std::optional<char32_t> c = first_line_break_lookalike(source->text());
    if (!c) return QPlainTextEdit::insertFromMimeData(source);
    refuse(*c, "粘贴"_gbk);
  }
  void dropEvent(QDropEvent* event) override {
    const std::optional<char32_t> c = first_line_break_lookalike(event->mimeData()->text());
    if (!c) return QPlainTextEdit::dropEvent(event);
    event->ignore();  // so the drag's source keeps a text it would move
    QDragLeaveEvent leave;
    QPlainTextEdit::dragLeaveEvent(&leave);  // takes the drop caret away
    // Said once the drag is over: its source waits for the answer to the drop.
    QTimer::singleShot(0, this, [this, c] { refuse(*c, "拖入"_gbk); });
  }
  void resizeEvent(QResizeEvent* event) override {
    const int line = fontMetrics().lineSpacing();
    const int room = contentsRect().height();
    const int spare = room >= line ? room % line : 0;
    setViewportMargins(kTextIndent, spare / 2, 0, spare - spare / 2);
    QPlainTextEdit::resizeEvent(event);
  }

 private:
  static constexpr int kTextIndent = 2;

  // `how` is what the user did: "粘贴" or "拖入".
  void refuse(char32_t c, const std::string& how) {
    // Named, not shown: the box shows a line separator as a line break.
    platform::message_box(how + "的文本中的字符 "_gbk + platform::character_name(c) +
                              " 会被编辑框当作换行，无法原样保留，未"_gbk + how + "。"_gbk,
                          {}, platform::kIconWarning);
  }
};

// The smallest font a page control's captions shrink to.
constexpr int kSmallestTabFontPixels = 9;

// Page captions too wide to sit side by side in the unit get a smaller font, so that every
// page stays in view without scroll arrows.
void fit_tabs(QTabBar& bar, int width) {
  QFont font = bar.font();
  for (int pixels = font.pixelSize();
       bar.sizeHint().width() > width && pixels > kSmallestTabFontPixels;) {
    font.setPixelSize(--pixels);
    bar.setFont(font);
  }
}

}  // namespace

Window::Window(const WindowDesign& design, QWidget* parent) : QWidget(parent), name_(design.name) {
  setObjectName(q(design.name));
  setWindowTitle(q(design.caption));
  if (design.flags & kFrameless) setWindowFlag(Qt::FramelessWindowHint);
  resize(design.width, design.height);
  if (design.flags & kFixedSize) setFixedSize(design.width, design.height);
  if (design.flags & kMenuBar) {
    menu_bar_ = new QMenuBar(this);
    client_ = new QWidget(this);
    place_client();
  }
  for (const UnitDesign& unit : design.units) {
    QWidget* widget = make_unit(unit, parent_of(unit));
    widget->setObjectName(q(unit.name));
    widget->setGeometry(unit.left, unit.top, unit.width, unit.height);
    if (!unit.tip.empty()) widget->setToolTip(q(unit.tip));
    if (unit.flags & kHidden) widget->hide();
    if (unit.flags & kDisabled) widget->setEnabled(false);
    units_.emplace(std::string(unit.name), widget);
  }
  add_columns(design.columns);
  for (const MenuItemDesign& item : design.menu_items) {
    auto [it, added] = menus_.try_emplace(std::string(item.menu), nullptr);
    if (added) {
      it->second = new QMenu(q(item.menu), this);
      it->second->setObjectName(q(item.menu));
      if (menu_bar_) menu_bar_->addMenu(it->second);
    }
    if (item.caption == "-") {
      it->second->addSeparator();
      continue;
    }
    QAction* action = it->second->addAction(q(item.caption));
    action->setObjectName(q(item.name));
    if (!item.shortcut.empty()) {
      action->setShortcut(QKeySequence(q(item.shortcut)));
      action->setShortcutContext(Qt::WindowShortcut);
      addAction(action);  // the shortcut works while the menu is closed
    }
    menu_items_.emplace(std::string(item.name), action);
  }
}

void Window::add_columns(std::span<const ColumnDesign> columns) {
  std::map<QTreeWidget*, int> counts;
  for (const ColumnDesign& column : columns) {
    auto& list = unit<QTreeWidget>(column.unit);
    int index = counts[&list]++;
    QTreeWidgetItem* header = list.headerItem();
    list.setColumnCount(index + 1);
    header->setText(index, q(column.heading));
    Qt::Alignment align = column.align == Align::Centre  ? Qt::AlignHCenter
                          : column.align == Align::Right ? Qt::AlignRight
                                                         : Qt::AlignLeft;
    header->setTextAlignment(index, align | Qt::AlignVCenter);
    list.header()->setMinimumSectionSize(0);
    list.setColumnWidth(index, column.width);
  }
}

void Window::place_client() {
  const int bar = menu_bar_->sizeHint().height();
  menu_bar_->setGeometry(0, 0, width(), bar);
  client_->setGeometry(0, bar, width(), std::max(0, height() - bar));
}

QWidget* Window::parent_of(const UnitDesign& unit) {
  if (unit.parent.empty()) return client_ ? client_ : this;
  std::string_view parent = unit.parent;
  size_t hash = parent.find('#');
  if (hash != std::string_view::npos) {
    auto& tabs = this->unit<QTabWidget>(parent.substr(0, hash));
    int page = std::atoi(std::string(parent.substr(hash + 1)).c_str());
    if (page < 0 || page >= tabs.count()) fail("no such page", unit.parent);
    return tabs.widget(page);
  }
  QWidget* widget = find_unit(parent);
  if (!widget) fail("parent unit missing", parent);
  return widget;
}

QWidget* Window::make_unit(const UnitDesign& unit, QWidget* parent) {
  const QString caption = q(unit.caption);
  switch (unit.kind) {
    case UnitKind::EditBox: {
      if (unit.flags & kMultiLine) {
        auto* edit = new LinesBox(caption, parent);
        edit->setReadOnly(unit.flags & kReadOnly);
        edit->setVerticalScrollBarPolicy((unit.flags & kScrollBars) ? Qt::ScrollBarAsNeeded
                                                                    : Qt::ScrollBarAlwaysOff);
        return edit;
      }
      auto* edit = new QLineEdit(caption, parent);
      edit->setCursorPosition(0);  // a field opens showing its start
      edit->setReadOnly(unit.flags & kReadOnly);
      if (unit.flags & kPassword) edit->setEchoMode(QLineEdit::Password);
      return edit;
    }
    case UnitKind::PicBox:
      return new QLabel(caption, parent);
    case UnitKind::Label:
    case UnitKind::TransLabel: {
      // A static text longer than its box wraps onto the next line, as the designs expect.
      auto* label = new QLabel(caption, parent);
      label->setWordWrap(true);
      if (unit.kind == UnitKind::TransLabel) label->setAttribute(Qt::WA_TranslucentBackground);
      return label;
    }
    case UnitKind::ShapeBox: {
      auto* frame = new QFrame(parent);
      frame->setFrameShape(QFrame::NoFrame);
      return frame;
    }
    case UnitKind::GroupBox:
      return new QGroupBox(caption, parent);
    case UnitKind::Button:
    case UnitKind::SuperBtn:
    case UnitKind::PicBtn: {
      auto* button = new QPushButton(caption, parent);
      button->setFlat(unit.kind == UnitKind::PicBtn);
      button->setCheckable(unit.flags & kToggle);
      return button;
    }
    case UnitKind::CheckBox: {
      auto* box = new QCheckBox(caption, parent);
      box->setChecked(unit.flags & kChecked);
      return box;
    }
    case UnitKind::RadioBox: {
      auto* box = new QRadioButton(caption, parent);
      box->setChecked(unit.flags & kChecked);
      return box;
    }
    case UnitKind::ComboBox: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(unit.flags & kEditable);
      if (!caption.isEmpty()) combo->addItems(caption.split('|'));
      if (combo->lineEdit()) combo->lineEdit()->setCursorPosition(0);
      return combo;
    }
    case UnitKind::TreeBox: {
      auto* tree = new QTreeWidget(parent);
      tree->setHeaderHidden(true);
      return tree;
    }
    case UnitKind::ListView: {
      auto* list = new QTreeWidget(parent);
      list->setColumnCount(0);  // no header until the design or the program adds columns
      list->setRootIsDecorated(false);
      list->setUniformRowHeights(true);
      list->setSelectionBehavior(QAbstractItemView::SelectRows);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      return list;
    }
    case UnitKind::Tab: {
      auto* tabs = new QTabWidget(parent);
      for (const QString& page : caption.split('|', Qt::SkipEmptyParts))
        tabs->addTab(new QWidget(tabs), page);
      fit_tabs(*tabs->tabBar(), unit.width);
      return tabs;
    }
    case UnitKind::HtmlViewer:
      return new HtmlViewer(parent);
    case UnitKind::DataGrid:
      return new DataGrid(parent);
    case UnitKind::ToolBar: {
      auto* bar = new QToolBar(parent);
      bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
      int index = 0;
      for (const QString& button : caption.split('|')) {
        QAction* action = button == "-" ? bar->addSeparator() : bar->addAction(button);
        action->setData(index++);
      }
      return bar;
    }
    case UnitKind::SplitterBar:
      return new SplitterBar(unit.width < unit.height, parent);
  }
  fail("unknown kind", unit.name);
}

QWidget* Window::find_unit(std::string_view name) const {
  auto it = units_.find(name);
  return it == units_.end() ? nullptr : it->second;
}

void Window::fail(const char* what, std::string_view name) const {
  std::fprintf(stderr, "window %s: %s: %.*s\n", name_.c_str(), what, static_cast<int>(name.size()),
               name.data());
  std::abort();
}

QMenu& Window::menu(std::string_view name) const {
  auto it = menus_.find(name);
  if (it == menus_.end()) fail("menu missing", name);
  return *it->second;
}

QAction& Window::menu_item(std::string_view name) const {
  auto it = menu_items_.find(name);
  if (it == menu_items_.end()) fail("menu item missing", name);
  return *it->second;
}

QRect available_area(const QWidget& window) {
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

void place_over(QWidget& window, const QWidget& owner) {
  const QRect area = available_area(owner);
  if (area.isEmpty()) return;
  // The frame's margins are known once the desktop has framed the window; until then the
  // owner's, framed by the same desktop, stand for them.
  QSize margins = window.frameGeometry().size() - window.size();
  if (margins.isNull() && !(window.windowFlags() & Qt::FramelessWindowHint))
    margins = owner.window()->frameGeometry().size() - owner.window()->size();
  const QRect frame(window.pos(), window.size() + margins);
  const QSize fitted = frame.size().boundedTo(area.size());
  if (fitted != frame.size()) window.resize(fitted - margins);
  QRect target(QPoint(), window.size() + margins);
  target.moveCenter(owner.frameGeometry().center());
  // A window that cannot shrink enough keeps its top-left corner, with the title bar, inside.
  target.moveLeft(
      std::max(area.left(), std::min(target.left(), area.right() + 1 - target.width())));
  target.moveTop(std::max(area.top(), std::min(target.top(), area.bottom() + 1 - target.height())));
  window.move(target.topLeft());
}

void make_modal_over(QWidget& window, QWidget& owner) {
  window.setParent(&owner, window.windowFlags() | Qt::Dialog);
  window.setWindowModality(Qt::ApplicationModal);
}

void show_over(QWidget& window, const QWidget& owner) {
  place_over(window, owner);
  window.show();
  place_over(window, owner);
}

void hide_windows(const QWidget* kept) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != kept && top->isWindow() && top->isVisible()) top->hide();
}

void end_all_event_loops() {
  hide_windows();
  QApplication::exit(0);
}

void Window::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (menu_bar_) place_client();
  if (on_resized) on_resized();
}

void Window::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && on_activated) on_activated();
  // Minimising changes no size, but the layout rules look at the state too.
  if (event->type() == QEvent::WindowStateChange && on_resized) on_resized();
}

void Window::closeEvent(QCloseEvent* event) {
  if (on_close_query && !on_close_query()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
  if (on_closed) on_closed();
}

void Window::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (on_shown) on_shown();
}

void Window::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (on_hidden) on_hidden();
}

}  // namespace platform::ui
