// GBK texts in and out of widgets, with the behaviour the windows rely on: an edit box's
// content uses "\r\n" line breaks and writing it raises its content-changed signal once;
// writing a combo box's text raises nothing and chooses the matching item, or none.
#pragma once

#include <string>
#include <string_view>

class QWidget;
class QPlainTextEdit;

namespace platform::ui {

// Content, caption or current text of a unit.
std::string text_of(const QWidget& unit);
void set_text(QWidget& unit, std::string_view gbk);

// Appends to a multi-line edit box; the view follows the end.
void append_text(QPlainTextEdit& box, std::string_view gbk);

}  // namespace platform::ui
