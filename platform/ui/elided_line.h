// A one-line edit box whose text may be wider than its field: without the keyboard focus it
// shows as many whole clauses (cut after "，" or "。") from its start as fit, then from its end,
// with "…" between, so that no number is cut; where not even one clause fits, the text is cut at
// its end. With the focus it shows the text as any field does, to scroll through and select.
// The content stays the whole text.
#pragma once

#include <QString>

class QLineEdit;

namespace platform::ui {

void show_start_and_end(QLineEdit& line);

// The text the box shows while it has no focus: the whole text when it fits, or when the box
// does not show start and end.
QString shown_text(const QLineEdit& line);

}  // namespace platform::ui
