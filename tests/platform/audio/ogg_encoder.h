#pragma once

#include <string>

#include "platform/audio/audio_sample.h"

namespace zibble::testing_support {

// Encodes a sample as Ogg Vorbis with libvorbis (test fixtures made on the fly).
std::string encode_ogg_vorbis(const AudioSample& sample, float quality = 0.4f);

}  // namespace zibble::testing_support
