// SqliteDB.ico, drawn here rather than carried as bytes: a database drum in 16 colours.
#include <cstdint>
#include <string>

#include "dbmanager/file_association.h"

namespace dunlin {
namespace {

void put16(std::string& out, unsigned value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

enum Colour : int { kClear = 0, kOutline = 1, kBody = 2, kTop = 3, kBand = 4 };

// The colour of pixel (x, y) of a size x size drum; y counts from the top.
int pixel(int x, int y, int size) {
  const double cx = (size - 1) / 2.0, rx = size * 0.40, ry = size * 0.12;
  const double top = size * 0.20, bottom = size * 0.80;
  auto in_ellipse = [&](double cy, double grow) {
    double dx = (x - cx) / (rx + grow), dy = (y - cy) / (ry + grow);
    return dx * dx + dy * dy <= 1.0;
  };
  auto inside = [&](double grow) {
    return in_ellipse(top, grow) || in_ellipse(bottom, grow) ||
           (x >= cx - rx - grow && x <= cx + rx + grow && y >= top && y <= bottom);
  };
  if (!inside(0.5)) return kClear;
  if (!inside(-0.7)) return kOutline;
  if (in_ellipse(top, -0.7)) return kTop;
  // Two bands: the lower halves of ellipses across the body.
  for (double band : {top + (bottom - top) / 3, top + 2 * (bottom - top) / 3}) {
    double dx = (x - cx) / rx, dy = (y - band) / ry;
    double d = dx * dx + dy * dy;
    if (y >= band && d > 0.75 && d <= 1.15) return kBand;
  }
  return kBody;
}

// One image of the icon: header, palette, 4-bit pixels and the transparency mask, bottom up.
std::string image(int size) {
  static const std::uint32_t palette[16] = {0x000000, 0x1F3A68, 0x3C78C8, 0x9CC8F0, 0x244C8C};
  std::string out;
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(size));
  put32(out, static_cast<std::uint32_t>(size * 2));  // pixels and mask
  put16(out, 1);
  put16(out, 4);
  put32(out, 0);
  put32(out, 0);
  for (int i = 0; i < 4; ++i) put32(out, 0);
  for (std::uint32_t colour : palette) put32(out, colour);
  for (int y = size - 1; y >= 0; --y)
    for (int x = 0; x < size; x += 2)
      out.push_back(static_cast<char>(pixel(x, y, size) << 4 | pixel(x + 1, y, size)));
  const int mask_row = (size / 8 + 3) / 4 * 4;  // bytes, padded to 32 bits
  for (int y = size - 1; y >= 0; --y) {
    std::string row(static_cast<size_t>(mask_row), '\0');
    for (int x = 0; x < size; ++x)
      if (pixel(x, y, size) == kClear) row[static_cast<size_t>(x / 8)] |= char(0x80 >> (x % 8));
    out += row;
  }
  return out;
}

}  // namespace

std::string sdb_icon_bytes() {
  const std::string big = image(32), small = image(16);
  std::string out;
  put16(out, 0);
  put16(out, 1);  // an icon
  put16(out, 2);  // two images
  std::uint32_t offset = 6 + 2 * 16;
  for (const auto& [size, bytes] : {std::pair{32, &big}, std::pair{16, &small}}) {
    out.push_back(static_cast<char>(size));
    out.push_back(static_cast<char>(size));
    out.push_back(16);  // colours
    out.push_back(0);
    put16(out, 1);
    put16(out, 4);
    put32(out, static_cast<std::uint32_t>(bytes->size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(bytes->size());
  }
  return out + big + small;
}

}  // namespace dunlin
