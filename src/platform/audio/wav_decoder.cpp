/*
 * Reads and writes RIFF WAVE data. decode_wav first walks the chunks and only notes what it finds,
 * then checks the format, converts every sample to 16 bits and applies the loop last. Chunks may
 * therefore come in any order. encode_wav16 writes the plain 16-bit form, without loop points.
 */
#include <cstring>

#include "platform/audio/audio_sample.h"

namespace zibble {
namespace {

// WAVE numbers are little-endian: the bytes 34 12 (hex) read as 0x1234, whatever the machine's own
// byte order.
uint16_t u16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t u32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

std::optional<AudioSample> fail(std::string* error, const char* why) {
    if (error) *error = why;
    return std::nullopt;
}

// The limits are tested before the cast because converting an out-of-range double to an integer is
// undefined. Fractions are cut towards zero.
int16_t clamp16(double v) {
    if (!(v == v)) return 0;  // NaN
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return static_cast<int16_t>(v);
}

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;

}  // namespace

// With 100 frames, (20, 500) becomes [20, 100) and (50, 50) becomes [0, 100). A sample without
// frames is left not looping.
void AudioSample::set_loop(int64_t begin, int64_t end) {
    const int64_t n = frames();
    begin = begin < 0 ? 0 : (begin > n ? n : begin);
    end = end < 0 ? 0 : (end > n ? n : end);
    if (end <= begin) {
        begin = 0;
        end = n;
    }
    looping = n > 0;
    loop_begin = begin;
    loop_end = end;
}

std::optional<AudioSample> decode_wav(std::string_view bytes, std::string* error) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
        return fail(error, "not a RIFF WAVE file");
    }
    uint16_t format = 0, channels = 0, bits = 0, block = 0;
    uint32_t rate = 0;
    bool have_fmt = false;
    const unsigned char* data = nullptr;
    std::size_t data_size = 0;
    bool have_loop = false;
    uint32_t loop_start = 0, loop_last = 0;

    std::size_t at = 12;
    // A chunk header takes 8 bytes; this condition also keeps `avail` below from wrapping under
    // zero.
    while (at + 8 <= size) {
        const unsigned char* chunk = p + at;
        const uint32_t len = u32(chunk + 4);
        const std::size_t body = at + 8;
        const std::size_t avail = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Both tests are needed: len is what the file claims, avail is what is really there.
            if (len < 16 || avail < 16) return fail(error, "short fmt chunk");
            format = u16(p + body);
            channels = u16(p + body + 2);
            rate = u32(p + body + 4);
            block = u16(p + body + 12);
            bits = u16(p + body + 14);
            if (format == kExtensible) {
                if (len < 40 || avail < 40) return fail(error, "short extensible fmt chunk");
                format = u16(p + body + 24);  // the sub-format's leading code
            }
            have_fmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = p + body;
            data_size = len <= avail ? len : avail;  // a file cut short: what is there
        } else if (std::memcmp(chunk, "smpl", 4) == 0) {
            // 36 bytes of header, then loops of 24 bytes: id, type, start, end, ...
            if (len >= 36 && avail >= 36) {
                const uint32_t loops = u32(p + body + 28);
                // Only the first loop is looked at; if it is not a forward one, the chunk gives no
                // loop.
                if (loops > 0 && len >= 60 && avail >= 60) {
                    const uint32_t type = u32(p + body + 36 + 4);
                    if (type == 0) {  // forward
                        have_loop = true;
                        loop_start = u32(p + body + 36 + 8);
                        loop_last = u32(p + body + 36 + 12);
                    }
                }
            }
        }
        // A length beyond the end leaves nothing more to read, and stopping here keeps `at` from
        // being moved by a false length.
        if (len > avail) break;
        // A chunk of 5 bytes is followed by one pad byte that its length does not count, so the
        // next begins 6 bytes after this body.
        at = body + len + (len & 1u);  // chunks are padded to even sizes
    }

    if (!have_fmt) return fail(error, "no fmt chunk");
    if (!data) return fail(error, "no data chunk");
    if (channels != 1 && channels != 2) return fail(error, "only mono and stereo are supported");
    if (rate < 1000 || rate > 384000) return fail(error, "unsupported sample rate");
    const bool int_pcm = format == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool float_pcm = format == kFloat && bits == 32;
    if (!int_pcm && !float_pcm) return fail(error, "unsupported sample format");
    const std::size_t bytes_per = bits / 8u;
    // Stereo 16-bit must say 2 * 2 = 4. The check also makes sure that the division by block below
    // is never by zero.
    if (block != bytes_per * channels) return fail(error, "inconsistent block size");

    // Rounds down, so an incomplete last frame is dropped: 10 data bytes with a block of 4 give 2
    // frames.
    const std::size_t frames = data_size / block;
    if (static_cast<int64_t>(frames) > MAX_SAMPLE_FRAMES) return fail(error, "sound too long");
    AudioSample s;
    s.sample_rate = static_cast<int>(rate);
    s.channels = channels;
    s.pcm.resize(frames * channels);
    for (std::size_t i = 0; i < frames * channels; ++i) {
        const unsigned char* v = data + i * bytes_per;
        int16_t out = 0;
        if (float_pcm) {
            float f;
            // Copied rather than read through a float pointer, as the data may not be aligned for
            // one.
            std::memcpy(&f, v, 4);
            // 0.5 becomes 16384; 1.0 would become 32768 and is clamped to 32767.
            out = clamp16(static_cast<double>(f) * 32768.0);
        } else if (bits == 8) {
            // 8-bit WAVE samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0
            // and 255 becomes 32512.
            out = static_cast<int16_t>((static_cast<int>(v[0]) - 128) * 256);
        } else if (bits == 16) {
            out = static_cast<int16_t>(u16(v));
        } else if (bits == 24) {
            out = static_cast<int16_t>(u16(v + 1));  // the upper 16 bits
        } else {
            // Keeps the upper two of the four bytes, as the 24-bit case does with its three.
            out = static_cast<int16_t>(u16(v + 2));
        }
        s.pcm[i] = out;
    }
    // Waits until pcm is filled, since set_loop clamps to the frame count. The file names the last
    // frame played, hence the + 1 for an exclusive end; it is done in 64 bits so that the largest
    // value does not wrap.
    if (have_loop) s.set_loop(loop_start, static_cast<int64_t>(loop_last) + 1);
    return s;
}

std::string encode_wav16(const AudioSample& s) {
    std::string out;
    auto put16 = [&](uint32_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>((v >> 8) & 0xff));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xffff);
        put16(v >> 16);
    };
    const auto data_bytes = static_cast<uint32_t>(s.pcm.size() * 2);
    const auto ch = static_cast<uint32_t>(s.channels);
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 44 header bytes in all, less 8, plus the
    // data.
    put32(36 + data_bytes);
    out += "WAVEfmt ";
    put32(16);
    put16(kPcm);
    put16(ch);
    put32(static_cast<uint32_t>(s.sample_rate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    put32(static_cast<uint32_t>(s.sample_rate) * ch * 2);
    put16(ch * 2);
    put16(16);
    out += "data";
    // Two bytes per value keep the length even, so no pad byte has to follow the data.
    put32(data_bytes);
    for (int16_t v : s.pcm)
        put16(static_cast<uint16_t>(v));
    return out;
}

}  // namespace zibble
