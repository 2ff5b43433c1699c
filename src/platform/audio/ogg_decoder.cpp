/*
 * Decodes Ogg Vorbis through stb_vorbis into 16-bit samples, and holds the entry points that
 * choose a decoder. load_audio_file reads the bytes, decode_audio looks at their first four, and
 * one of the two decoders does the rest.
 */
#include <cstdlib>
#include <cstring>

#include "platform/audio/audio_sample.h"
#include "platform/sys/files.h"

// The implementation is in Debian's prebuilt stb library.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace zibble {

std::optional<AudioSample> decode_ogg_vorbis(std::string_view bytes, std::string* error) {
    // stb_vorbis takes the length as an int, so a larger size must be turned away before the cast.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        if (error) *error = "file too large";
        return std::nullopt;
    }
    int err = 0;
    stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<int>(bytes.size()), &err, nullptr);
    if (!v) {
        if (error) *error = "not an Ogg Vorbis stream";
        return std::nullopt;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    if (info.channels != 1 && info.channels != 2) {
        stb_vorbis_close(v);
        if (error) *error = "only mono and stereo are supported";
        return std::nullopt;
    }
    AudioSample s;
    s.sample_rate = static_cast<int>(info.sample_rate);
    s.channels = info.channels;
    short buf[4096];
    for (;;) {
        // 4096 counts values over all channels, while the result counts frames per channel: a
        // stereo call yields at most 2048 frames. Zero marks the end.
        const int frames = stb_vorbis_get_samples_short_interleaved(v, info.channels, buf, 4096);
        if (frames <= 0) break;
        s.pcm.insert(s.pcm.end(), buf, buf + static_cast<std::size_t>(frames) * info.channels);
        // Checked after each block, so an overlong stream is dropped soon after it passes the
        // limit instead of being decoded whole.
        if (s.frames() > MAX_SAMPLE_FRAMES) {
            stb_vorbis_close(v);
            if (error) *error = "sound too long";
            return std::nullopt;
        }
    }
    stb_vorbis_close(v);
    if (s.sample_rate < 1000 || s.sample_rate > 384000) {
        if (error) *error = "unsupported sample rate";
        return std::nullopt;
    }
    return s;
}

std::optional<AudioSample> decode_audio(std::string_view bytes, std::string* error) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        return decode_ogg_vorbis(bytes, error);
    }
    // Whatever does not start with "OggS" goes to the WAV decoder, whose error then describes
    // unknown formats too.
    return decode_wav(bytes, error);
}

std::optional<AudioSample> load_audio_file(const std::string& path, std::string* error) {
    auto bytes = read_file(path, std::size_t{256} << 20);
    if (!bytes) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    return decode_audio(*bytes, error);
}

}  // namespace zibble
