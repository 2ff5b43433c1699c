// Any bytes as a WAV file: the decoder refuses or decodes, within bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/audio/audio_sample.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto s = zibble::decode_wav(std::string_view(reinterpret_cast<const char*>(data), size));
    if (s) {
        if (s->channels != 1 && s->channels != 2) __builtin_trap();
        if (s->looping &&
            (s->loop_begin < 0 || s->loop_end > s->frames() || s->loop_begin >= s->loop_end)) {
            __builtin_trap();
        }
    }
    return 0;
}
