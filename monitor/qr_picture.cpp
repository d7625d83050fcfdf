/*
 * Encodes bytes as a QR code with libqrencode at error-correction level M and paints it into a PNG
 * held in a string. Each module is 6 by 6 pixels, with 4 white modules around the code.
 */
#include "monitor/qr_picture.h"

#include <qrencode.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <memory>

std::string qr_code_png(std::string_view bytes) {
  const std::string data(bytes);
  std::unique_ptr<QRcode, void (*)(QRcode*)> code(
      QRcode_encodeData(static_cast<int>(data.size()),
                        reinterpret_cast<const unsigned char*>(data.data()), 0, QR_ECLEVEL_M),
      QRcode_free);
  if (!code) return {};
  constexpr int kModule = 6;  // pixels per module: small enough to fit, large enough to scan
  constexpr int kQuiet = 4;   // modules of white around the code
  // A version-1 code is 21 modules wide, so its picture is (21 + 8) x 6 = 174 pixels a side.
  const int side = (code->width + 2 * kQuiet) * kModule;
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (int y = 0; y < code->width; ++y)
    for (int x = 0; x < code->width; ++x)
      if (code->data[y * code->width + x] & 1)
        painter.fillRect((x + kQuiet) * kModule, (y + kQuiet) * kModule, kModule, kModule,
                         Qt::black);
  painter.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::string(png.constData(), static_cast<size_t>(png.size()));
}
