#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zibble {

// Decoded sound: 16-bit PCM, one or two interleaved channels, with optional
// loop points (in sample frames: the loop plays [loop_begin, loop_end)).
struct AudioSample {
    int sample_rate = 0;
    int channels = 0;
    std::vector<int16_t> pcm;
    bool looping = false;
    int64_t loop_begin = 0;
    int64_t loop_end = 0;

    int64_t frames() const {
        return channels > 0 ? static_cast<int64_t>(pcm.size()) / channels : 0;
    }
    double length_seconds() const {
        return sample_rate > 0 ? static_cast<double>(frames()) / sample_rate : 0.0;
    }
    // Loops forward over [begin, end), clamped into the sample; an empty or
    // reversed range loops over the whole sample.
    void set_loop(int64_t begin, int64_t end);
};

// The longest sound accepted, in sample frames (about 12 minutes at 44.1 kHz).
inline constexpr int64_t MAX_SAMPLE_FRAMES = int64_t{32} << 20;

// RIFF WAVE: integer PCM of 8, 16, 24 or 32 bits or 32-bit float, mono or
// stereo (also in the extensible format); a "smpl" chunk's first forward
// loop becomes the loop points. A data chunk cut short by the end of the
// file is taken as far as it goes. Nothing (with a reason) for anything else.
std::optional<AudioSample> decode_wav(std::string_view bytes, std::string* error = nullptr);
// Ogg Vorbis, mono or stereo.
std::optional<AudioSample> decode_ogg_vorbis(std::string_view bytes, std::string* error = nullptr);
// Either, told apart by the file's first bytes.
std::optional<AudioSample> decode_audio(std::string_view bytes, std::string* error = nullptr);
std::optional<AudioSample> load_audio_file(const std::string& path, std::string* error = nullptr);
// A sound among the game's resources ("assets/sfx/eat.wav"), read through the
// resource layer so that a mounted patch pack can replace it.
std::optional<AudioSample> load_audio_resource(std::string_view path, std::string* error = nullptr);

// A WAV file of 16-bit PCM (tests and tools).
std::string encode_wav16(const AudioSample& sample);

}  // namespace zibble
