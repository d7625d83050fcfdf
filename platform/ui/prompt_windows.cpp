#include "platform/ui/prompt_windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextLayout>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

// Room a window frame takes beside its title for its own buttons.
constexpr int kTitleBarButtons = 120;
// Characters an input box shows at once: a statement of a line fits whole.
constexpr int kInputBoxChars = 64;
// What an input box and its frame take beside its text field.
constexpr int kInputBoxMargins = 60;

QPointer<QWidget> prompt_owner;  // used on the user-interface thread only

// The parent given to a call of this file, for the prompt that call is making on this thread.
thread_local QWidget* given_parent = nullptr;

class GivenParent {
 public:
  explicit GivenParent(QWidget* parent) : saved_(given_parent) { given_parent = parent; }
  ~GivenParent() { given_parent = saved_; }
  GivenParent(const GivenParent&) = delete;
  GivenParent& operator=(const GivenParent&) = delete;

 private:
  QWidget* saved_;
};

// The check an input box of this thread's call puts its answer to (input_box), or none.
thread_local const std::function<bool(const QString&)>* given_check = nullptr;

QWidget* owner_or(QWidget* parent) {
  if (parent || !prompt_owner) return parent;
  QWidget* modal = QApplication::activeModalWidget();
  return modal ? modal : prompt_owner.data();
}

// Places a box over its owner as it is about to appear, once the box's own show handling has
// settled its size (a message box fits itself to its text there) and before the desktop shows
// it anywhere. Runs `then` after that, for a box's own last touches.
class PlaceWhenShown : public QObject {
 public:
  PlaceWhenShown(QWidget& box, QWidget* owner, std::function<void()> then = {})
      : QObject(&box), owner_(owner), then_(std::move(then)) {
    box.installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    watched->event(event);
    if (owner_) place_over(*static_cast<QWidget*>(watched), *owner_);
    if (then_) then_();
    return true;
  }

 private:
  QPointer<QWidget> owner_;
  std::function<void()> then_;
};

QMessageBox::Icon icon_of(int flags) {
  switch (flags & 0x70) {
    case kIconError:
      return QMessageBox::Critical;
    case kIconQuestion:
      return QMessageBox::Question;
    case kIconWarning:
      return QMessageBox::Warning;
    case kIconInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// A short message makes a narrow box whose frame would cut its title: the box is made at least
// wide enough for the title beside the frame's buttons.
void fit_title(QMessageBox& box) {
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleBarButtons;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
}

// A box of the prompt's icon, title and text, placed over its owner once shown (then `then`
// runs); `shown` turns the prompt's texts into what the box shows.
void set_up_box(QMessageBox& box, const Prompt& prompt, QWidget* owner,
                QString (*shown)(std::string_view), std::function<void()> then = {}) {
  box.setIcon(icon_of(prompt.flags));
  box.setWindowTitle(shown(prompt.title.empty() ? "信息："_gbk : prompt.title));
  box.setText(shown(crlf_to_lf(prompt.text)));
  new PlaceWhenShown(box, owner, std::move(then));
}

// Each line of `text` that takes more than two lines of `width` in `font` (a long text, not a
// sentence of the question), cut to `lines` lines with "…" at the end.
QString cut_lines(const QString& text, const QFont& font, int width, int lines) {
  const QFontMetrics metrics(font);
  QStringList cut;
  for (const QString& line : text.split('\n')) {
    QTextLayout layout(line, font);
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrapping);
    layout.beginLayout();
    std::vector<int> starts;
    for (QTextLine laid = layout.createLine(); laid.isValid(); laid = layout.createLine()) {
      laid.setLineWidth(width);
      starts.push_back(laid.textStart());
    }
    layout.endLayout();
    if (starts.size() <= 2) {
      cut.push_back(line);
      continue;
    }
    // The lines before the last as laid out, each ended by a break of its own so that the box
    // lays them out the same.
    QString kept;
    for (int i = 0; i + 1 < lines; ++i)
      kept += line.mid(starts[static_cast<size_t>(i)],
                       starts[static_cast<size_t>(i) + 1] - starts[static_cast<size_t>(i)])
                  .trimmed() +
              '\n';
    cut.push_back(kept + metrics.elidedText(line.mid(starts[static_cast<size_t>(lines) - 1]),
                                            Qt::ElideRight, width));
  }
  return cut.join('\n');
}

// A choice box's texts (the examples of the question it asks) may be long: each line of them
// takes two lines of the box at most, or one where the box would otherwise take more of the
// screen's height than this.
constexpr int kChoiceBoxScreenPercent = 60;

void fit_choice_box(QMessageBox& box, const QString& whole, QWidget* owner) {
  auto* label = box.findChild<QLabel*>("qt_msgbox_label");
  if (!label) return;
  const int room = available_area(owner ? *owner : box).height() * kChoiceBoxScreenPercent / 100;
  for (const int lines : {2, 1}) {
    // The box sizes itself to its text anew: cut again where that changed the label's width.
    for (int tries = 0, width = 0; tries < 3 && width != label->contentsRect().width(); ++tries) {
      width = label->contentsRect().width();
      box.setText(cut_lines(whole, label->font(), width, lines));
    }
    if (box.frameGeometry().height() <= room) break;
  }
  if (owner) place_over(box, *owner);
}

int show_message_box(const Prompt& prompt, QWidget* parent) {
  int answer = kAnswerOk;
  ui_call([&] {
    QWidget* owner = owner_or(parent);
    QMessageBox box(owner);
    set_up_box(box, prompt, owner, to_qstring);
    switch (prompt.flags & 0x7) {
      case kButtonsOkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
      case kButtonsYesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
      case kButtonsYesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
      default:
        box.setStandardButtons(QMessageBox::Ok);
    }
    // The buttons speak the programs' language whatever the desktop's.
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Ok, "确定"},
        {QMessageBox::Cancel, "取消"},
        {QMessageBox::Yes, "是"},
        {QMessageBox::No, "否"}};
    for (const auto& [which, caption] : captions)
      if (QAbstractButton* button = box.button(which)) button->setText(QString::fromUtf8(caption));
    fit_title(box);
    switch (box.exec()) {
      case QMessageBox::Cancel:
        answer = kAnswerCancel;
        break;
      case QMessageBox::Yes:
        answer = kAnswerYes;
        break;
      case QMessageBox::No:
        answer = kAnswerNo;
        break;
      default:
        answer = kAnswerOk;
    }
  });
  return answer;
}

// A choice box's texts are GB18030 whatever the program's text (platform::choice_box).
QString choice_text(std::string_view text) {
  return QString::fromStdString(gb18030_to_utf8(text));
}

std::optional<std::string> show_choice_box(const Prompt& prompt, QWidget* parent) {
  std::optional<std::string> chosen;
  ui_call([&] {
    QWidget* owner = owner_or(parent);
    QMessageBox box(owner);
    const QString whole = choice_text(crlf_to_lf(prompt.text));
    set_up_box(box, prompt, owner, choice_text,
               [&box, whole, owner] { fit_choice_box(box, whole, owner); });
    std::vector<QAbstractButton*> buttons;
    for (size_t i = 0; i < prompt.buttons.size(); ++i) {
      const bool last = i + 1 == prompt.buttons.size();
      QPushButton* button = box.addButton(choice_text(prompt.buttons[i]),
                                          last ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
      buttons.push_back(button);
      if (last) box.setEscapeButton(button);
      if (!prompt.initial.empty() && prompt.buttons[i] == prompt.initial)
        box.setDefaultButton(button);
    }
    fit_title(box);
    box.exec();
    const auto at = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    if (at != buttons.end() && at + 1 != buttons.end())
      chosen = prompt.buttons[static_cast<size_t>(at - buttons.begin())];
  });
  return chosen;
}

std::optional<std::string> show_input_box(const Prompt& prompt, QWidget* parent) {
  std::optional<std::string> result;
  ui_call([&] {
    QWidget* owner = owner_or(parent);
    QInputDialog box(owner);
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(to_qstring(prompt.title));
    box.setLabelText(to_qstring(crlf_to_lf(prompt.text)));
    box.setTextValue(to_qstring(prompt.initial));
    auto* line = box.findChild<QLineEdit*>();
    // Never wider than the screen leaves room for, with the box's margins and frame.
    const int room = available_area(owner ? *owner : box).width() - kInputBoxMargins;
    if (line)
      line->setMinimumWidth(
          std::min(line->fontMetrics().averageCharWidth() * kInputBoxChars, room));
    // The box selects its whole text as it opens, which leaves the cursor at the end and a long
    // text scrolled there; the selection stays, with the cursor at the start.
    new PlaceWhenShown(box, owner, [line] {
      if (line)
        line->setSelection(static_cast<int>(line->text().size()),
                           -static_cast<int>(line->text().size()));
    });
    const std::function<bool(const QString&)>* check = given_check;
    // An answer the check refuses opens the box again, with what was typed.
    while (box.exec() == QDialog::Accepted) {
      if (check && *check && !(*check)(box.textValue())) continue;
      result = from_qstring(box.textValue());
      break;
    }
  });
  return result;
}

// Sizes as Chinese users read them: 字节 below a kilobyte, then KB, MB, GB, TB of 1,024 each,
// where Qt writes KiB, MiB...
class ChineseSizes : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || index.column() != kSizeColumn || !files)
      return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    if (files->isDir(source)) return QIdentityProxyModel::data(index, role);  // shows none
    const qint64 bytes = files->size(source);
    if (bytes < 1024) return QLocale::system().formattedDataSize(bytes);
    static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = bytes / 1024.0;
    size_t unit = 0;
    for (; value >= 1024 && unit + 1 < std::size(kUnits); ++unit) value /= 1024;
    return QLocale::system().toString(value, 'f', 2) + ' ' + QLatin1String(kUnits[unit]);
  }

 private:
  static constexpr int kSizeColumn = 1;
};

// Qt sizes the detail view's columns for English texts ("mp3Folder", "10/29/81 02:02PM"), which
// cut Chinese types and dates: the size, type and date columns take what they show, the name's
// the rest, and the dialog is wide enough for a name beside them.
void fit_file_columns(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>("treeView");
  if (!view) return;
  QHeaderView* header = view->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int column = 1; column < header->count(); ++column)
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  const QFontMetrics metrics = view->fontMetrics();
  // A name, a size, a type and a date as wide as these, with the dialog's side bar.
  const int wanted = metrics.horizontalAdvance(QString(60, u'中'));
  dialog.resize(std::max(dialog.sizeHint().width(), wanted), dialog.sizeHint().height());
}

std::optional<std::string> show_file_dialog(const Prompt& prompt, QWidget* parent) {
  std::optional<std::string> result;
  ui_call([&] {
    QFileDialog dialog(owner_or(parent), to_qstring(prompt.title), {}, to_qstring(prompt.initial));
    if (prompt.kind == PromptKind::OpenFile) {
      dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
      dialog.setAcceptMode(QFileDialog::AcceptSave);
    }
    dialog.setProxyModel(new ChineseSizes(&dialog));
    fit_file_columns(dialog);
    if (dialog.exec() != QDialog::Accepted) return;
    const QString path = dialog.selectedFiles().value(0);
    if (!path.isEmpty()) result = path.toStdString();
  });
  return result;
}

bool show_in_browser(const Prompt& prompt) {
  QUrl target(QString::fromStdString(gbk_to_utf8(prompt.text)), QUrl::StrictMode);
  bool opened = false;
  ui_call([&] { opened = QDesktopServices::openUrl(target); });
  return opened;
}

PromptReply show(const Prompt& prompt) {
  QWidget* parent = given_parent;
  switch (prompt.kind) {
    case PromptKind::Message:
      return {show_message_box(prompt, parent), std::nullopt};
    case PromptKind::Input:
      return {kAnswerOk, show_input_box(prompt, parent)};
    case PromptKind::Choice:
      return {kAnswerOk, show_choice_box(prompt, parent)};
    case PromptKind::OpenFile:
    case PromptKind::SaveFile:
      return {kAnswerOk, show_file_dialog(prompt, parent)};
    case PromptKind::Browser:
      return {show_in_browser(prompt) ? kAnswerOk : kAnswerCancel, std::nullopt};
  }
  return {};
}

}  // namespace

void install_prompt_windows() {
  set_prompt_display(show);
}

void set_prompt_owner(QWidget* owner) {
  prompt_owner = owner;
}

int message_box(const std::string& text, const std::string& title, int flags, QWidget* parent) {
  GivenParent given(parent);
  return platform::message_box(text, title, flags);
}

std::optional<std::string> input_box(const std::string& text, const std::string& title,
                                     const std::string& initial, QWidget* parent,
                                     const std::function<bool(const QString&)>& check) {
  GivenParent given(parent);
  const auto* saved = std::exchange(given_check, &check);
  std::optional<std::string> answer = platform::input_box(text, title, initial);
  given_check = saved;
  return answer;
}

std::optional<size_t> choice_box(const std::string& text, const std::string& title, int flags,
                                 const std::vector<std::string>& buttons, QWidget* parent,
                                 const std::string& preferred) {
  GivenParent given(parent);
  return platform::choice_box(text, title, flags, buttons, preferred);
}

std::optional<std::string> open_file_dialog(const std::string& title, const std::string& filter,
                                            QWidget* parent) {
  GivenParent given(parent);
  return platform::open_file_dialog(title, filter);
}

std::optional<std::string> save_file_dialog(const std::string& title, const std::string& filter,
                                            QWidget* parent) {
  GivenParent given(parent);
  return platform::save_file_dialog(title, filter);
}

}  // namespace platform::ui
