// sfxgen: writes every sound of the game as a WAV file (16-bit mono) into
// the folder given on the command line (assets/sfx by default).
#include <cstdio>
#include <string>

#include "platform/audio/audio_sample.h"
#include "platform/sys/files.h"
#include "recipes.h"

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "assets/sfx";
    if (!zibble::make_dirs(dir)) {
        std::fprintf(stderr, "sfxgen: cannot make %s\n", dir.c_str());
        return 1;
    }
    for (const auto& r : zibble::sfxgen::recipes()) {
        zibble::AudioSample s;
        s.sample_rate = zibble::sfxgen::kRate;
        s.channels = 1;
        s.pcm = zibble::sfxgen::to_pcm16(r.make());
        const std::string path = zibble::path_join(dir, std::string(r.name) + ".wav");
        if (!zibble::write_file_atomic(path, zibble::encode_wav16(s))) {
            std::fprintf(stderr, "sfxgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("sfxgen: %zu sounds in %s\n", zibble::sfxgen::recipes().size(), dir.c_str());
    return 0;
}
