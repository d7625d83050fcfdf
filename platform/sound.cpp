/*
 * Decodes RIFF/WAVE files into interleaved 16-bit samples and plays them on a background thread
 * through ALSA's default device. decode_wave walks the chunks and reads the format chunk. It hands
 * the data chunk to decode_pcm, or to mpg123 for MPEG layer 3. play_sound reads and decodes a
 * file, then replaces whatever the single shared Player is playing. The Player's mutex serialises
 * play_sound, wait_for_sound and stop_sound. Its atomic stop flag ends a playing thread, which
 * checks the flag between slices of about 50 ms.
 */
#include "platform/sound.h"

#include <alsa/asoundlib.h>
#include <mpg123.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {
namespace {

constexpr std::uint16_t kFormatPcm = 0x0001;
constexpr std::uint16_t kFormatMpegLayer3 = 0x0055;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// The caller keeps at + size within bytes. For example, the bytes 10 27 (hex) read as 0x2710,
// which is 10000.
std::uint32_t little_endian(std::string_view bytes, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

bool decode_pcm(std::string_view data, int bits, PcmSound& sound) {
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  std::size_t width = static_cast<std::size_t>(bits / 8);
  std::size_t count = data.size() / width;
  // Trims the count to whole frames. For example, 1003 bytes of 16-bit stereo give 501 samples,
  // cut to 500.
  count -= count % static_cast<std::size_t>(sound.channels);
  sound.samples.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Keep the top 16 bits; 8-bit samples are unsigned around 128.
    std::uint32_t raw = little_endian(data, i * width, width);
    // For example, 24-bit 0x7FFFFF shifted right by 8 gives 0x7FFF, and the top kept bit becomes
    // the int16 sign. For 8-bit data, 255 becomes 32512 and 0 becomes -32768.
    sound.samples[i] = bits == 8 ? static_cast<std::int16_t>((static_cast<int>(raw) - 128) * 256)
                                 : static_cast<std::int16_t>(raw >> (bits - 16));
  }
  return true;
}

bool decode_mpeg(std::string_view data, PcmSound& sound) {
  static std::once_flag once;
  // mpg123_init runs once per process, whichever thread decodes first.
  std::call_once(once, [] { mpg123_init(); });
  int error = 0;
  std::unique_ptr<mpg123_handle, decltype(&mpg123_delete)> handle(mpg123_new(nullptr, &error),
                                                                  mpg123_delete);
  if (!handle) return false;
  mpg123_handle* h = handle.get();
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Always 16-bit samples, at the stream's own rate and channel count.
  mpg123_format_none(h);
  const long* rates = nullptr;
  std::size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  for (std::size_t i = 0; i < rate_count; ++i)
    mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  // The whole data is fed at once, and reads continue until mpg123 reports anything but OK.
  if (mpg123_open_feed(h) != MPG123_OK) return false;
  if (mpg123_feed(h, reinterpret_cast<const unsigned char*>(data.data()), data.size()) != MPG123_OK)
    return false;
  sound.samples.clear();
  unsigned char buffer[16384];
  for (;;) {
    std::size_t done = 0;
    int rc = mpg123_read(h, buffer, sizeof buffer, &done);
    if (rc == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(h, &rate, &channels, &encoding);
      // Rate and channels come from the stream's format notice, replacing what decode_wave set
      // from the format chunk.
      sound.rate = static_cast<int>(rate);
      sound.channels = channels;
      continue;
    }
    const auto* samples = reinterpret_cast<const std::int16_t*>(buffer);
    sound.samples.insert(sound.samples.end(), samples, samples + done / 2);
    if (rc != MPG123_OK) break;  // the feed is used up, or the stream is broken
  }
  // Succeeds only when a format was announced and samples came out.
  return sound.channels > 0 && sound.rate > 0 && !sound.samples.empty();
}

// ALSA reports its failures on standard error unless given a handler of its own.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

void play_through_alsa(const PcmSound& sound, const std::atomic<bool>& stop) {
  snd_pcm_t* pcm = nullptr;
  // Non-blocking open: a device held by someone else fails at once instead of waiting.
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return;
  // Back to blocking mode after the open, so each write waits for room in the device buffer.
  snd_pcm_nonblock(pcm, 0);
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                         static_cast<unsigned>(sound.channels), static_cast<unsigned>(sound.rate),
                         1, 200000) == 0) {
    auto frames = static_cast<snd_pcm_uframes_t>(sound.samples.size()) /
                  static_cast<snd_pcm_uframes_t>(sound.channels);
    // Written in slices of 50 ms so that a stop is seen soon.
    auto slice = static_cast<snd_pcm_uframes_t>(sound.rate / 20 + 1);
    snd_pcm_uframes_t at = 0;
    while (at < frames && !stop) {
      snd_pcm_sframes_t written =
          snd_pcm_writei(pcm, sound.samples.data() + at * static_cast<unsigned>(sound.channels),
                         std::min(slice, frames - at));
      // A failed write gets one recovery attempt; if the error persists, playback ends early.
      if (written < 0) written = snd_pcm_recover(pcm, static_cast<int>(written), 1);
      if (written < 0) break;
      at += static_cast<snd_pcm_uframes_t>(written);
    }
    // On stop, queued frames are dropped at once; otherwise drain lets them finish playing.
    if (stop)
      snd_pcm_drop(pcm);
    else
      snd_pcm_drain(pcm);
  }
  snd_pcm_close(pcm);
}

// One sound at a time; joined at exit at the latest.
struct Player {
  std::mutex mutex;
  std::thread thread;
  std::atomic<bool> stop{false};

  // As a function-local static, the Player is destroyed at exit, and that stops and joins any
  // thread still playing.
  ~Player() { halt(); }

  // With the mutex held.
  void halt() {
    stop = true;
    if (thread.joinable()) thread.join();
    stop = false;
  }
};

Player& player() {
  static Player instance;
  return instance;
}

}  // namespace

bool decode_wave(std::string_view bytes, PcmSound& sound) {
  sound = PcmSound{};
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
    return false;
  std::string_view format, data;
  bool have_data = false;
  std::size_t at = 12;
  // A chunk's size is clamped to what remains, so a cut-short data chunk is kept as far as it
  // goes. A later "fmt " chunk replaces an earlier one, but only the first data chunk counts.
  while (at + 8 <= bytes.size()) {
    std::string_view id = bytes.substr(at, 4);
    std::size_t size = little_endian(bytes, at + 4, 4);
    std::string_view body = bytes.substr(at + 8, std::min(size, bytes.size() - at - 8));
    if (id == "fmt ") format = body;
    if (id == "data" && !have_data) {
      data = body;
      have_data = true;
    }
    // For example, a chunk of size 3 advances the walk by 8 + 3 + 1 = 12 bytes.
    at += 8 + body.size() + (body.size() & 1);  // chunks are padded to even sizes
  }
  if (format.size() < 16 || !have_data) return false;
  std::uint16_t tag = static_cast<std::uint16_t>(little_endian(format, 0, 2));
  int channels = static_cast<int>(little_endian(format, 2, 2));
  int rate = static_cast<int>(little_endian(format, 4, 4));
  int bits = static_cast<int>(little_endian(format, 14, 2));
  // In the extensible format, the sub-format's first two bytes, at offset 24, hold the real tag.
  if (tag == kFormatExtensible && format.size() >= 26)
    tag = static_cast<std::uint16_t>(little_endian(format, 24, 2));  // the sub-format's tag
  if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) return false;
  sound.channels = channels;
  sound.rate = rate;
  bool ok = tag == kFormatPcm          ? decode_pcm(data, bits, sound)
            : tag == kFormatMpegLayer3 ? decode_mpeg(data, sound)
                                       : false;
  if (!ok || sound.samples.empty()) {
    // On any failure the sound is left empty.
    sound = PcmSound{};
    return false;
  }
  return true;
}

bool play_sound(const std::string& path, FileFailure* failure) {
  const std::optional<std::string> bytes = read_whole_file(path, failure);
  if (!bytes) return false;
  // Shared ownership lets the playing thread keep the samples after play_sound returns.
  auto sound = std::make_shared<PcmSound>();
  if (!decode_wave(*bytes, *sound)) return false;

  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(quiet_alsa); });
  Player& p = player();
  std::lock_guard lock(p.mutex);
  // The previous thread is stopped and joined first, because assigning to a joinable std::thread
  // would call std::terminate.
  p.halt();
  // The thread refers to the Player's own stop flag; the static Player outlives every playback.
  p.thread = std::thread([sound, &stop = p.stop] { play_through_alsa(*sound, stop); });
  return true;
}

void wait_for_sound() {
  Player& p = player();
  std::lock_guard lock(p.mutex);
  // The mutex stays held while joining, so play_sound and stop_sound wait until the sound has
  // ended.
  if (p.thread.joinable()) p.thread.join();
}

void stop_sound() {
  Player& p = player();
  std::lock_guard lock(p.mutex);
  p.halt();
}

}  // namespace platform
