#include "platform/ui/elided_line.h"

#include <QLineEdit>

namespace platform::ui {

void show_start_and_end(QLineEdit&) {}

QString shown_text(const QLineEdit& line) {
  return line.text();
}

}  // namespace platform::ui
