/*
 * Fetches a sound's bytes from the game's resources and hands them to decode_audio; a missing
 * resource is reported with its path.
 */
#include "platform/audio/audio_sample.h"
#include "platform/res/resources.h"

namespace zibble {

std::optional<AudioSample> load_audio_resource(std::string_view path, std::string* error) {
    auto bytes = res::read(path, std::size_t{256} << 20);
    if (!bytes) {
        if (error) *error = "no sound resource " + std::string(path);
        return std::nullopt;
    }
    return decode_audio(*bytes, error);
}

}  // namespace zibble
