/*
 * Draws the program's icons at run time: a filled circle with a bold white "V" at 16, 24, 32 and
 * 48 pixels, blue for the normal icon and red for the alert one.
 */
#include "monitor/icons.h"

#include <QPainter>
#include <QPixmap>

namespace {

QIcon draw_icon(QColor background) {
  QIcon icon;
  for (int size : {16, 24, 32, 48}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(background);
    painter.setPen(Qt::NoPen);
    // The circle is inset half a pixel so its antialiased edge stays inside the pixmap.
    painter.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    // Example: at 32 pixels the letter is 21 pixels high.
    font.setPixelSize(size * 2 / 3);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("V"));
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

QIcon normal_icon() { return draw_icon(QColor(40, 120, 200)); }
QIcon alert_icon() { return draw_icon(QColor(220, 60, 40)); }
