// The prompt service: every modal question or message of the programs goes through here, so
// tests can answer them with a scripted responder instead of blocking on a dialog. The window
// layer shows them as dialogs once the program has installed its display (platform/ui); with
// neither, a prompt gets the default reply and nothing is opened.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Message box flags as the windows give them: an icon plus a button set.
enum PromptFlags : int {
  kButtonsOk = 0,
  kButtonsOkCancel = 1,
  kButtonsYesNoCancel = 3,
  kButtonsYesNo = 4,
  kIconError = 16,
  kIconQuestion = 32,
  kIconWarning = 48,
  kIconInformation = 64,
};

// Answers of a message box.
enum PromptAnswer : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

enum class PromptKind { Message, Input, OpenFile, SaveFile, Browser, Choice };

// One prompt as shown to the user. Texts are GBK.
struct Prompt {
  PromptKind kind = PromptKind::Message;
  std::string text;
  std::string title;
  int flags = 0;
  // input: the initial text; file dialogs: the filter; choice: the caption Enter chooses (none:
  // the first)
  std::string initial;
  // A choice box's buttons by their captions, in order; the last one cancels.
  std::vector<std::string> buttons = {};
};

// What a responder answers: the button for a message box, the text for an input box or a file
// dialog, the caption of the button chosen in a choice box (nullopt: cancelled).
struct PromptReply {
  int button = kAnswerOk;
  std::optional<std::string> text;
};

using PromptResponder = std::function<PromptReply(const Prompt&)>;

// Installs a responder (tests); an empty one restores the display.
void set_prompt_responder(PromptResponder responder);

// Installs what shows prompts to the user (the window layer, at start-up); an empty one removes
// it. For a browser prompt it answers kAnswerOk when the address was opened. It is called on
// the thread that prompts.
void set_prompt_display(PromptResponder display);

// A message box; a box without a title shows the default title "信息：". Returns the answer.
int message_box(const std::string& text, const std::string& title = {}, int flags = 0);
// An input box; nullopt when cancelled. Without a title it is captioned "请输入：".
std::optional<std::string> input_box(const std::string& text, const std::string& title = {},
                                     const std::string& initial = {});
// A question whose buttons say what each answer is (`buttons`, by their captions; the last one
// cancels, as Esc and the window's close do), with the icon of message_box's flags. Its texts
// are GB18030, GBK's superset, whatever the program's text (platform/text.h), so that it can
// show the user texts of any script to choose between. Gives the index of the button chosen;
// nullopt when cancelled.
std::optional<size_t> choice_box(const std::string& text, const std::string& title, int flags,
                                 const std::vector<std::string>& buttons,
                                 const std::string& preferred = {});
// File dialogs; paths are file-system paths, nullopt when cancelled.
std::optional<std::string> open_file_dialog(const std::string& title, const std::string& filter);
std::optional<std::string> save_file_dialog(const std::string& title, const std::string& filter);
// Opens an http or https address in the default browser; anything else does nothing.
bool open_in_browser(const std::string& url);
// True for the addresses open_in_browser opens: http or https with a host.
bool is_browser_address(const std::string& url);

// A responder for tests: records every prompt and answers from a queue (then with defaults).
class ScriptedPrompts {
 public:
  ScriptedPrompts();
  ~ScriptedPrompts();
  ScriptedPrompts(const ScriptedPrompts&) = delete;
  ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

  void answer(PromptReply reply) {
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(reply));
  }
  // Every prompt shown so far, in order.
  std::vector<Prompt> seen() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Prompt> seen_;
  std::vector<PromptReply> replies_;
};

}  // namespace platform
