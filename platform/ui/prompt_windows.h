// The prompts shown as dialogs: message and input boxes, file dialogs and the browser. A
// program installs them at start-up; the calls taking a parent open their dialog over that
// window and still go through the prompt service, so tests' scripted responders see them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QString;
class QWidget;

namespace platform::ui {

// Makes the dialogs the display of the prompt service.
void install_prompt_windows();

// The window that prompts given no parent belong to, so that they open over it (or over a
// modal window open above it) and not somewhere of their own; none when null.
void set_prompt_owner(QWidget* owner);

// The prompt service's calls (platform/prompt.h), their dialog opening over parent.
int message_box(const std::string& text, const std::string& title, int flags, QWidget* parent);
// With a check, the box puts what is typed to it, whole, when the user confirms: its false
// (having said why) keeps the box open. A scripted responder's answer is taken as it stands.
std::optional<std::string> input_box(const std::string& text, const std::string& title,
                                     const std::string& initial, QWidget* parent,
                                     const std::function<bool(const QString&)>& check = {});
// A line of a choice box's text longer than two lines of the box (a long text it shows) is cut
// to two, or to one where the box would otherwise take more than 60% of the screen's height,
// ending in "…".
std::optional<size_t> choice_box(const std::string& text, const std::string& title, int flags,
                                 const std::vector<std::string>& buttons, QWidget* parent,
                                 const std::string& preferred = {});
std::optional<std::string> open_file_dialog(const std::string& title, const std::string& filter,
                                            QWidget* parent);
std::optional<std::string> save_file_dialog(const std::string& title, const std::string& filter,
                                            QWidget* parent);

}  // namespace platform::ui
