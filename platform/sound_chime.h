// The program's own alert sound: a short two-tone ding, as the bytes of a RIFF/WAVE file
// (16-bit PCM, mono), written beside the program as its alert sound when that file is missing.
#pragma once

#include <string>

namespace platform {

std::string chime_wave();

}  // namespace platform
