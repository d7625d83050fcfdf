/*
 * Checks the built-in chime, the WAVE decoder and playback. decode_wave turns RIFF/WAVE bytes into
 * a PcmSound holding a rate, a channel count and interleaved 16-bit samples. It must handle PCM of
 * 8, 16, 24 and 32 bits as well as MPEG layer III data, and must refuse malformed or unsupported
 * files while leaving the samples empty. The helpers assemble WAVE files byte by byte in
 * little-endian order. play_sound must succeed quietly on a decodable file and fail on a missing,
 * undecodable or unreadable one.
 */
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "platform/sound_chime.h"
#include "tests/support/failing_files.h"
#include "tests/support/temp_dir.h"

using namespace platform;
using test_support::TempDir;
using test_support::write_file;

namespace {

// Appends value as `bytes` little-endian bytes, lowest first, the way RIFF stores its fields;
// put(out, 0x1234, 2) appends 34 12.
void put(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads a little-endian field of `size` bytes at offset `at`. The unsigned char cast keeps bytes
// of 0x80 and above from sign-extending into the higher bits.
std::uint32_t get(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

// A RIFF/WAVE file of the given format chunk and data.
std::string wave_file(const std::string& format, const std::string& data) {
  // Each chunk's size field counts only the body that follows its 8-byte header.
  std::string chunks = "fmt ";
  put(chunks, static_cast<std::uint32_t>(format.size()), 4);
  chunks += format;
  chunks += "data";
  put(chunks, static_cast<std::uint32_t>(data.size()), 4);
  chunks += data;
  std::string out = "RIFF";
  // The RIFF size covers "WAVE" plus all chunks, which is the file size minus the 8-byte RIFF
  // header.
  put(out, static_cast<std::uint32_t>(4 + chunks.size()), 4);
  return out + "WAVE" + chunks;
}

// Builds the 16-byte format body: tag, channels, rate, byte rate, block align and bits. Stereo
// 16-bit at 8000 Hz, for example, gives a byte rate of 32000 and a block align of 4.
std::string pcm_format(int tag, int channels, int rate, int bits) {
  std::string f;
  put(f, static_cast<std::uint32_t>(tag), 2);
  put(f, static_cast<std::uint32_t>(channels), 2);
  put(f, static_cast<std::uint32_t>(rate), 4);
  put(f, static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
  put(f, static_cast<std::uint32_t>(channels * bits / 8), 2);
  put(f, static_cast<std::uint32_t>(bits), 2);
  return f;
}

// MPEG-1 layer III frames, 128 kbit/s, 44,100 Hz, mono, of digital silence: a header and zero
// side information (no bits of main data) is a valid frame of 1152 silent samples.
constexpr int kMp3Frames = 12;
std::string silent_mp3_frames() {
  std::string frame(417, '\0');  // 144 * 128000 / 44100, no padding
  frame[0] = static_cast<char>(0xFF);
  frame[1] = static_cast<char>(0xFB);  // MPEG-1, layer III, no CRC
  frame[2] = static_cast<char>(0x90);  // 128 kbit/s, 44,100 Hz
  frame[3] = static_cast<char>(0xC0);  // mono
  std::string out;
  for (int i = 0; i < kMp3Frames; ++i) out += frame;
  return out;
}

std::string mp3_format() {
  // With bits set to 0 the computed byte rate and block align are both zero, so the next lines
  // overwrite them at offsets 8 and 12 of the format body.
  std::string f = pcm_format(0x55, 1, 44100, 0);
  f.replace(8, 4, std::string("\x3E\x3E\0\0", 4));  // 16,000 bytes per second
  f[12] = 1;                                        // block align 1
  // The 12 extension bytes that follow make a 30-byte format body.
  put(f, 12, 2);                                    // extension size
  put(f, 1, 2);                                     // id: MPEG
  put(f, 2, 4);                                     // flags: no padding
  put(f, 417, 2);                                   // block size
  put(f, 1, 2);                                     // frames per block
  put(f, 1393, 2);                                  // codec delay
  return f;
}

}  // namespace

TEST(Chime, IsAShortMonoPcmWaveThatDecodes) {
  std::string bytes = chime_wave();
  // 44 bytes hold the RIFF header, a 16-byte format chunk and the data chunk header. The offsets
  // below follow the layout wave_file builds, with the format body starting at byte 20.
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(get(bytes, 4, 4), bytes.size() - 8);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(get(bytes, 20, 2), 1u);   // PCM
  EXPECT_EQ(get(bytes, 22, 2), 1u);   // mono
  EXPECT_EQ(get(bytes, 34, 2), 16u);  // bits
  // The byte rate at offset 28 must be twice the sample rate at offset 24: one channel of two
  // bytes per sample.
  EXPECT_EQ(get(bytes, 28, 4), get(bytes, 24, 4) * 2);

  PcmSound sound;
  ASSERT_TRUE(decode_wave(bytes, sound));
  EXPECT_EQ(sound.channels, 1);
  // With one channel, a sample count below the rate means the chime lasts under a second.
  EXPECT_LT(sound.samples.size(), static_cast<size_t>(sound.rate));  // under a second
  int peak = 0;
  for (auto s : sound.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 10000);  // audible
  EXPECT_LT(peak, 32767);  // not clipped
  // Starts and ends at rest: no click.
  EXPECT_EQ(sound.samples.front(), 0);
  EXPECT_LT(std::abs(static_cast<int>(sound.samples.back())), 100);
}

TEST(DecodeWave, PcmOfEachWidthBecomes16Bits) {
  struct Case {
    int bits;
    std::string data;  // two samples of a stereo frame
    std::int16_t left, right;
  };
  // Each width is scaled to 16 bits. 8-bit samples are unsigned, so 0x80 is silence and 0xFF gives
  // 127 * 256. 24- and 32-bit samples keep their top two bytes, so 00 34 12 and 00 00 34 12 both
  // become 0x1234, and FF FF FF 7F becomes 32767.
  const Case cases[] = {
      {8, std::string("\x80\xFF", 2), 0, 127 * 256},
      {16, std::string("\x34\x12\x00\x80", 4), 0x1234, -32768},
      {24, std::string("\x00\x34\x12\x00\x00\x80", 6), 0x1234, -32768},
      {32, std::string("\x00\x00\x34\x12\xFF\xFF\xFF\x7F", 8), 0x1234, 32767},
  };
  for (const Case& c : cases) {
    PcmSound sound;
    ASSERT_TRUE(decode_wave(wave_file(pcm_format(1, 2, 8000, c.bits), c.data), sound)) << c.bits;
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.rate, 8000);
    ASSERT_EQ(sound.samples.size(), 2u) << c.bits;
    EXPECT_EQ(sound.samples[0], c.left) << c.bits;
    EXPECT_EQ(sound.samples[1], c.right) << c.bits;
  }
}

TEST(DecodeWave, MpegLayer3Data) {
  PcmSound sound;
  ASSERT_TRUE(decode_wave(wave_file(mp3_format(), silent_mp3_frames()), sound));
  EXPECT_EQ(sound.rate, 44100);
  EXPECT_EQ(sound.channels, 1);
  // Every frame must yield its full 1152 samples, all of them zero.
  EXPECT_EQ(sound.samples.size(), static_cast<size_t>(kMp3Frames) * 1152);
  for (auto s : sound.samples) ASSERT_EQ(s, 0);
}

TEST(DecodeWave, RefusesWhatItCannotPlay) {
  std::string pcm = pcm_format(1, 1, 8000, 16);
  std::string good = wave_file(pcm, std::string(4, '\1'));
  struct Case {
    const char* name;
    std::string bytes;
  };
  // "no data chunk" keeps the RIFF header, the fmt chunk header and its body and nothing more.
  // "ADPCM" uses tag 2, and "12-bit samples" uses a width the decoder does not take.
  const Case cases[] = {
      {"empty", ""},
      {"not RIFF", "RIFX" + good.substr(4)},
      {"only the RIFF header", good.substr(0, 12)},
      {"no data chunk", good.substr(0, 12 + 8 + pcm.size())},
      {"ADPCM", wave_file(pcm_format(2, 1, 8000, 4), std::string(8, '\1'))},
      {"no channels", wave_file(pcm_format(1, 0, 8000, 16), std::string(4, '\1'))},
      {"12-bit samples", wave_file(pcm_format(1, 1, 8000, 12), std::string(4, '\1'))},
      {"empty data", wave_file(pcm, "")},
      {"MPEG data that is not MPEG", wave_file(mp3_format(), std::string(2000, 'x'))},
  };
  for (const Case& c : cases) {
    PcmSound sound;
    EXPECT_FALSE(decode_wave(c.bytes, sound)) << c.name;
    // A refused file must also leave the samples empty.
    EXPECT_TRUE(sound.samples.empty()) << c.name;
  }
  // A data chunk that claims more than the file holds plays what is there.
  std::string cut = good;
  // Because the data is 4 bytes, good.size() - 8 is the low byte of the data chunk's size field.
  // Setting it to 100 claims 100 bytes where only 4 remain, and those 4 bytes of 16-bit mono give
  // 2 samples.
  cut[good.size() - 4 - 4] = 100;
  PcmSound sound;
  ASSERT_TRUE(decode_wave(cut, sound));
  EXPECT_EQ(sound.samples.size(), 2u);
}

TEST(PlaySound, WithoutADeviceReturnsQuietly) {
  TempDir dir;
  // The file holds a wave, whatever its extension.
  write_file(dir.file("tips.wmv"), chime_wave());
  testing::internal::CaptureStderr();
  EXPECT_TRUE(play_sound(dir.file("tips.wmv")));
  wait_for_sound();
  EXPECT_TRUE(play_sound(dir.file("tips.wmv")));
  // stop_sound ends the second playback instead of waiting for it, and standard error must still
  // be empty afterwards.
  stop_sound();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // A missing file and a file that does not decode must both return false.
  EXPECT_FALSE(play_sound(dir.file("missing.wmv")));
  write_file(dir.file("text.wmv"), "not a sound");
  EXPECT_FALSE(play_sound(dir.file("text.wmv")));
}

// A sound file that cannot be read plays nothing and says why.
TEST(PlaySound, AFileThatCannotBeReadPlaysNothing) {
  using test_support::ReadFailure;
  for (ReadFailure failure : test_support::kReadFailures) {
    // SCOPED_TRACE names the failure kind in any message from this iteration.
    SCOPED_TRACE(test_support::name_of(failure));
    TempDir dir;
    test_support::FailingRead failing(failure, dir.file("tips.wmv"));
    // The file's read fails only while the lambda runs, so play_sound meets the failure.
    failing.during([&] { EXPECT_FALSE(play_sound(dir.file("tips.wmv"))); });
  }
}
