// The alert sound: RIFF/WAVE files holding PCM or MPEG layer-3 data, decoded here and played
// in the background through ALSA. Without an audio device nothing is heard and nothing is
// printed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paths.h"

namespace platform {

struct PcmSound {
  int channels = 0;
  int rate = 0;                       // frames per second
  std::vector<std::int16_t> samples;  // interleaved, channels per frame
};

// Decodes the bytes of a RIFF/WAVE file whose data is PCM (8, 16, 24 or 32 bits) or MPEG
// layer 3. A data chunk cut short is decoded as far as it goes. False for anything else.
bool decode_wave(std::string_view bytes, PcmSound& sound);

// Plays the file once and returns at once; a sound still playing is stopped first. False when
// the file cannot be read (the reason in *failure) or decoded. A missing or busy device plays
// nothing, quietly.
bool play_sound(const std::string& path, FileFailure* failure = nullptr);

// Waits until the sound being played has ended.
void wait_for_sound();

// Stops the sound being played and waits for its player.
void stop_sound();

}  // namespace platform
