#include "platform/sound_chime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {
namespace {

constexpr int kRate = 22050;
constexpr double kSeconds = 0.8;
constexpr double kPi = 3.14159265358979323846;

// One struck tone: a quick rise, then a bell-like decay; its octave partial fades faster.
double tone(double t, double start, double frequency, double decay) {
  double s = t - start;
  if (s < 0) return 0;
  double rise = std::min(1.0, s / 0.004);
  double fundamental = std::sin(2 * kPi * frequency * s) * std::exp(-s / decay);
  double octave = 0.3 * std::sin(4 * kPi * frequency * s) * std::exp(-s / (decay / 2));
  return rise * (fundamental + octave);
}

void put(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string chime_wave() {
  const int frames = static_cast<int>(kRate * kSeconds);
  std::vector<double> wave(static_cast<std::size_t>(frames));
  double peak = 0;
  for (int i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / kRate;
    // E6, then C6 a little later: a falling major third.
    double v = tone(t, 0.0, 1318.51, 0.16) + 0.9 * tone(t, 0.14, 1046.50, 0.22);
    double fade = std::min(1.0, (kSeconds - t) / 0.05);  // ends in silence, without a click
    wave[static_cast<std::size_t>(i)] = v * fade;
    peak = std::max(peak, std::fabs(v * fade));
  }
  const double scale = 0.6 * 32767 / peak;

  std::string out;
  const std::uint32_t data_size = static_cast<std::uint32_t>(frames) * 2;
  out += "RIFF";
  put(out, 36 + data_size, 4);
  out += "WAVEfmt ";
  put(out, 16, 4);
  put(out, 1, 2);  // PCM
  put(out, 1, 2);  // mono
  put(out, kRate, 4);
  put(out, kRate * 2, 4);  // bytes per second
  put(out, 2, 2);          // block align
  put(out, 16, 2);         // bits per sample
  out += "data";
  put(out, data_size, 4);
  for (double v : wave)
    put(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * scale))), 2);
  return out;
}

}  // namespace platform
