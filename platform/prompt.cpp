/*
 * Every prompt goes through one routine that takes, under a mutex, the scripted responder if one
 * is installed, else the display, else gives the default reply. Each public box builds a Prompt of
 * its kind and reads back a button or a text. Opening a browser reads both hooks at once and
 * counts a scripted responder as having opened the address. ScriptedPrompts installs itself as the
 * responder while it lives, records each prompt and answers from a queue.
 */
#include "platform/prompt.h"

#include <QString>
#include <QUrl>
#include <mutex>

#include "platform/text.h"

namespace platform {
namespace {

std::mutex prompt_mutex;
PromptResponder responder;
PromptResponder display;

// A scripted responder answers first; else the display shows the prompt; else nobody is there
// to ask and the default reply stands.
PromptReply ask(const Prompt& prompt) {
  // The hook is copied under the lock and called after the lock is released: a responder that
  // installs or removes one itself would otherwise deadlock on the non-recursive mutex.
  PromptResponder r;
  {
    std::lock_guard lock(prompt_mutex);
    r = responder ? responder : display;
  }
  return r ? r(prompt) : PromptReply{};
}

}  // namespace

void set_prompt_responder(PromptResponder r) {
  std::lock_guard lock(prompt_mutex);
  responder = std::move(r);
}

void set_prompt_display(PromptResponder d) {
  std::lock_guard lock(prompt_mutex);
  display = std::move(d);
}

int message_box(const std::string& text, const std::string& title, int flags) {
  return ask(Prompt{PromptKind::Message, text, title, flags, {}}).button;
}

std::optional<std::string> input_box(const std::string& text, const std::string& title,
                                     const std::string& initial) {
  return ask(Prompt{PromptKind::Input, text, title.empty() ? "请输入："_gbk : title, 0, initial})
      .text;
}

std::optional<size_t> choice_box(const std::string& text, const std::string& title, int flags,
                                 const std::vector<std::string>& buttons,
                                 const std::string& preferred) {
  const std::optional<std::string> chosen =
      ask(Prompt{PromptKind::Choice, text, title, flags, preferred, buttons}).text;
  // The loop stops before the last button, so the cancelling caption, an unknown caption or
  // nullopt all give nullopt. With {"Save","Discard","Cancel"}, "Discard" gives 1 and "Cancel"
  // gives nullopt; for duplicate captions the first wins.
  for (size_t i = 0; chosen && i + 1 < buttons.size(); ++i)
    if (buttons[i] == *chosen) return i;
  return std::nullopt;
}

std::optional<std::string> open_file_dialog(const std::string& title, const std::string& filter) {
  return ask(Prompt{PromptKind::OpenFile, {}, title, 0, filter}).text;
}

std::optional<std::string> save_file_dialog(const std::string& title, const std::string& filter) {
  return ask(Prompt{PromptKind::SaveFile, {}, title, 0, filter}).text;
}

namespace {
QUrl browser_target(const std::string& url) {
  // GBK is turned into UTF-8 first; strict mode makes a malformed address invalid rather than
  // repaired.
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
  const Prompt prompt{PromptKind::Browser, url, {}, 0, {}};
  PromptResponder r, d;
  {
    std::lock_guard lock(prompt_mutex);
    r = responder;
    d = display;
  }
  // A scripted responder stands in for the browser: the address counts as opened.
  if (r) {
    r(prompt);
    return true;
  }
  // With neither hook installed the address counts as not opened.
  return d && d(prompt).button == kAnswerOk;
}

ScriptedPrompts::ScriptedPrompts() {
  set_prompt_responder([this](const Prompt& prompt) {
    std::lock_guard lock(mutex_);
    seen_.push_back(prompt);
    // An empty queue gives button kAnswerOk with no text, which an input box or file dialog reads
    // as cancelled.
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
