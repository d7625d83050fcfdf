// GBK texts in and out of widgets, with the behaviour the windows rely on: an edit box's
// content uses "\r\n" line breaks (a stored text keeps its own, set_stored_text) and writing it
// raises its content-changed signal once; writing a combo box's text raises nothing and
// chooses the matching item, or none. A box hands on exactly what it shows: a no-break space
// stays one where the program's text holds it (else it goes as the space it looks like).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QPointer>
#include <QString>

class QWidget;
class QLabel;
class QPlainTextEdit;

namespace platform::ui {

// Content, caption or current text of a unit.
std::string text_of(const QWidget& unit);
void set_text(QWidget& unit, std::string_view gbk);

// The content of a multi-line edit box as it shows it, with "\n" for each line break: what
// the file's check of a typed text (first_unheld_character) looks at.
QString shown_text(const QPlainTextEdit& box);

// Writes a text read from a file into a multi-line edit box so that text_of gives back exactly
// its bytes: the box keeps the text's own line breaks, "\r\n" or "\n". False when it cannot:
// the text holds bytes that are no character, characters the box would take for line breaks of
// its own (a carriage return without its line feed, a line or paragraph separator), which show
// as U+FFFD, or line breaks of both kinds.
bool set_stored_text(QPlainTextEdit& box, std::string_view gbk);
// The same for a text read from a text file, with the file's own line breaks.
bool set_stored_text(QPlainTextEdit& box, const QString& text);
// Whether set_stored_text shows the text whole.
bool stored_text_shows_whole(std::string_view gbk);
bool stored_text_shows_whole(const QString& text);

// The first character of a text that a multi-line edit box would take for a line break of its
// own although it is none: a line or paragraph separator, or one of the two characters Qt keeps
// for its frames. A text holding one cannot go into the box and come out as it was.
std::optional<char32_t> first_line_break_lookalike(const QString& text);

// Appends to a multi-line edit box; the view follows the last line, from its start when the
// line wraps over more rows than the box shows.
void append_text(QPlainTextEdit& box, std::string_view gbk);

// append_text from any thread, without waiting for the user-interface thread. Texts that
// arrive within a few hundredths of a second of each other, or while that thread is busy, are
// joined in order and go into the box as one edit with one repaint. Until then they already
// count as the box's content: text_of includes them, append_text puts them before its own
// text, set_text replaces them. A box that is gone by then takes nothing.
void post_append_text(const QPointer<QPlainTextEdit>& box, std::string gbk);

// set_text from any thread, without waiting, in order with post_append_text: the write
// replaces exactly the texts posted before it, and every text posted after it follows it. It
// takes effect when the user-interface thread gets to it; until then that thread still sees
// the box as it was.
void post_set_text(const QPointer<QPlainTextEdit>& box, std::string gbk);

// A picture box keeps any bytes given to it unchanged and shows them when they are a picture
// Qt's image readers decode (PNG, JPEG, BMP, GIF...) within a bounded allocation, scaled down
// to fit the box; anything else leaves it blank. picture_of gives the bytes back.
void set_picture(QLabel& box, std::string_view bytes);
std::string picture_of(const QLabel& box);

// The system clipboard's text.
void set_clipboard_text(std::string_view gbk);
std::string clipboard_text();

// Hides a unit without handing its keyboard focus along the tab order, which would put it into
// the next edit box with all its text selected: the focus goes to `heir` when that is shown,
// else to no unit. True when the focus was inside the unit.
bool hide_keeping_focus(QWidget& unit, QWidget* heir = nullptr);

// Calls handler(true) when the unit gets the keyboard focus and handler(false) when it loses
// it (the got_focus and lost_focus events). The hook lives as long as the unit.
void on_focus_change(QWidget& unit, std::function<void(bool got)> handler);

}  // namespace platform::ui
