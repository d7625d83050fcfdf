#include "platform/prompt.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>
#include <mutex>

#include "platform/text.h"
#include "platform/threads.h"

namespace platform {
namespace {

std::mutex responder_mutex;
PromptResponder responder;

std::optional<PromptReply> scripted(const Prompt& prompt) {
  PromptResponder r;
  {
    std::lock_guard lock(responder_mutex);
    r = responder;
  }
  if (!r) return std::nullopt;
  return r(prompt);
}

QPointer<QWidget> prompt_owner;  // used on the user-interface thread only

QWidget* owner_or(QWidget* parent) {
  if (parent || !prompt_owner) return parent;
  QWidget* modal = QApplication::activeModalWidget();
  return modal ? modal : prompt_owner.data();
}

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

}  // namespace

void set_prompt_owner(QWidget* owner) {
  prompt_owner = owner;
}

void set_prompt_responder(PromptResponder r) {
  std::lock_guard lock(responder_mutex);
  responder = std::move(r);
}

int message_box(const std::string& text, const std::string& title, int flags, QWidget* parent) {
  Prompt prompt{PromptKind::Message, text, title, flags, {}};
  if (auto reply = scripted(prompt)) return reply->button;
  int answer = kAnswerOk;
  ui_call([&] {
    QMessageBox box(icon_of(flags), to_qstring(title.empty() ? "信息："_gbk : title),
                    to_qstring(crlf_to_lf(text)), QMessageBox::NoButton, owner_or(parent));
    switch (flags & 0x7) {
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

std::optional<std::string> input_box(const std::string& text, const std::string& title,
                                     const std::string& initial, QWidget* parent) {
  Prompt prompt{PromptKind::Input, text.empty() ? "请输入："_gbk : text, title, 0, initial};
  if (auto reply = scripted(prompt)) return reply->text;
  std::optional<std::string> result;
  ui_call([&] {
    bool ok = false;
    QString value = QInputDialog::getText(owner_or(parent), to_qstring(prompt.title),
                                          to_qstring(crlf_to_lf(prompt.text)), QLineEdit::Normal,
                                          to_qstring(initial), &ok);
    if (ok) result = from_qstring(value);
  });
  return result;
}

namespace {
std::optional<std::string> file_dialog(PromptKind kind, const std::string& title,
                                       const std::string& filter, QWidget* parent) {
  Prompt prompt{kind, {}, title, 0, filter};
  if (auto reply = scripted(prompt)) return reply->text;
  std::optional<std::string> result;
  ui_call([&] {
    QString path = kind == PromptKind::OpenFile
                       ? QFileDialog::getOpenFileName(owner_or(parent), to_qstring(title), {},
                                                      to_qstring(filter))
                       : QFileDialog::getSaveFileName(owner_or(parent), to_qstring(title), {},
                                                      to_qstring(filter));
    if (!path.isEmpty()) result = path.toStdString();
  });
  return result;
}
}  // namespace

std::optional<std::string> open_file_dialog(const std::string& title, const std::string& filter,
                                            QWidget* parent) {
  return file_dialog(PromptKind::OpenFile, title, filter, parent);
}

std::optional<std::string> save_file_dialog(const std::string& title, const std::string& filter,
                                            QWidget* parent) {
  return file_dialog(PromptKind::SaveFile, title, filter, parent);
}

namespace {
QUrl browser_target(const std::string& url) {
  return QUrl(QString::fromStdString(gbk_to_utf8(url)), QUrl::StrictMode);
}
}  // namespace

bool is_browser_address(const std::string& url) {
  QUrl target = browser_target(url);
  QString scheme = target.scheme().toLower();
  return target.isValid() && (scheme == "http" || scheme == "https") && !target.host().isEmpty();
}

bool open_in_browser(const std::string& url) {
  if (!is_browser_address(url)) return false;
  QUrl target = browser_target(url);
  if (scripted(Prompt{PromptKind::Browser, url, {}, 0, {}})) return true;
  bool opened = false;
  ui_call([&] { opened = QDesktopServices::openUrl(target); });
  return opened;
}

ScriptedPrompts::ScriptedPrompts() {
  set_prompt_responder([this](const Prompt& prompt) {
    std::lock_guard lock(mutex_);
    seen_.push_back(prompt);
    if (replies_.empty()) return PromptReply{};
    PromptReply reply = replies_.front();
    replies_.erase(replies_.begin());
    return reply;
  });
}

ScriptedPrompts::~ScriptedPrompts() {
  set_prompt_responder({});
}

std::vector<Prompt> ScriptedPrompts::seen() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

void ScriptedPrompts::clear() {
  std::lock_guard lock(mutex_);
  seen_.clear();
}

}  // namespace platform
