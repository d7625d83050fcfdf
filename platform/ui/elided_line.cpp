#include "platform/ui/elided_line.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <vector>

namespace platform::ui {
namespace {

// The gap a line edit keeps between its contents' edge and its text.
constexpr int kTextGap = 2;
constexpr const char* kName = "show_start_and_end";

bool shows_start_and_end(const QLineEdit& line) {
  return line.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly) != nullptr;
}

QStyleOptionFrame panel_of(const QLineEdit& line) {
  QStyleOptionFrame panel;
  panel.initFrom(&line);
  panel.rect = line.rect();
  panel.lineWidth =
      line.hasFrame() ? line.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, &line) : 0;
  panel.midLineWidth = 0;
  panel.state |= QStyle::State_Sunken;
  if (line.isReadOnly()) panel.state |= QStyle::State_ReadOnly;
  panel.features = QStyleOptionFrame::None;
  return panel;
}

// Where the line edit draws its text.
QRect text_room(const QLineEdit& line, const QStyleOptionFrame& panel) {
  const QRect contents = line.style()
                             ->subElementRect(QStyle::SE_LineEditContents, &panel, &line)
                             .marginsRemoved(line.textMargins());
  return contents.adjusted(kTextGap, 0, -kTextGap, 0);
}

// Paints the box in place of the line edit while its text does not fit and it has no focus,
// as the line edit paints itself, with the shown text.
class StartAndEnd : public QObject {
 public:
  explicit StartAndEnd(QLineEdit& line) : QObject(&line) {
    setObjectName(kName);
    line.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto& line = static_cast<QLineEdit&>(*watched);
    if (line.hasFocus()) return false;
    const QString shown = shown_text(line);
    if (shown == line.text()) return false;
    QPainter painter(&line);
    const QStyleOptionFrame panel = panel_of(line);
    line.style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, &line);
    const QRect room = text_room(line, panel);
    const QFontMetrics fm = line.fontMetrics();
    painter.setClipRect(room.adjusted(-kTextGap, 0, kTextGap, 0));
    painter.setPen(line.palette().color(QPalette::Text));
    const int top = room.y() + (room.height() - fm.height() + 1) / 2;
    painter.drawText(QPoint(room.x(), top + fm.ascent()), shown);
    return true;
  }
};

}  // namespace

void show_start_and_end(QLineEdit& line) {
  if (!shows_start_and_end(line)) new StartAndEnd(line);
}

QString shown_text(const QLineEdit& line) {
  const QString text = line.text();
  if (!shows_start_and_end(line)) return text;
  const int room = text_room(line, panel_of(line)).width();
  const QFontMetrics fm = line.fontMetrics();
  if (fm.horizontalAdvance(text) <= room) return text;
  // Clauses end after "，" or "。" outside brackets: a cut there splits no number and no word.
  std::vector<qsizetype> ends;
  int depth = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'（' || c == u'(') ++depth;
    if ((c == u'）' || c == u')') && depth > 0) --depth;
    if (depth == 0 && (c == u'，' || c == u'。') && i + 1 < text.size()) ends.push_back(i + 1);
  }
  // The start's clauses while they fit (its first say the most), then the end's that fit
  // beside them.
  const QString gap = QStringLiteral("…");
  qsizetype head = 0;
  for (qsizetype end : ends) {
    if (fm.horizontalAdvance(text.left(end) + gap) > room) break;
    head = end;
  }
  if (head == 0) return fm.elidedText(text, Qt::ElideRight, room);
  qsizetype tail = text.size();
  for (auto at = ends.rbegin(); at != ends.rend() && *at > head; ++at) {
    if (fm.horizontalAdvance(text.left(head) + gap + text.mid(*at)) > room) break;
    tail = *at;
  }
  return text.left(head) + gap + text.mid(tail);
}

}  // namespace platform::ui
