#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/audio/audio_sample.h"
#include "platform/sys/files.h"
#include "recipes.h"
#include "ui/kit/sfx.h"

namespace zibble::ui {
namespace {

std::string sfx_path(const std::string& name) {
    return std::string(ZIBBLE_SOURCE_DIR) + "/assets/sfx/" + name + ".wav";
}

// The committed sounds are what the generator makes: regenerating them
// gives the same samples (within one step, for floating-point differences
// between builds).
TEST(SoundFiles, AreTheGeneratorsOutput) {
    for (const auto& r : sfxgen::recipes()) {
        SCOPED_TRACE(r.name);
        auto bytes = read_file(sfx_path(r.name));
        ASSERT_TRUE(bytes);
        auto sample = decode_wav(*bytes);
        ASSERT_TRUE(sample);
        EXPECT_EQ(sample->sample_rate, sfxgen::kRate);
        EXPECT_EQ(sample->channels, 1);
        const auto pcm = sfxgen::to_pcm16(r.make());
        ASSERT_EQ(sample->pcm.size(), pcm.size());
        int worst = 0;
        for (std::size_t i = 0; i < pcm.size(); ++i)
            worst = std::max(worst, std::abs(sample->pcm[i] - pcm[i]));
        EXPECT_LE(worst, 1);
    }
}

// Every named effect has its file, short and clean; the boost hum loops
// without a seam.
TEST(SoundFiles, EveryEffectIsThereShortAndUnclipped) {
    for (std::string_view name : Sfx::NAMES) {
        SCOPED_TRACE(std::string(name));
        auto sample = load_audio_file(sfx_path(std::string(name)));
        ASSERT_TRUE(sample);
        EXPECT_LE(sample->length_seconds(), 1.5);
        int peak = 0;
        for (int16_t v : sample->pcm)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 8000);
        EXPECT_LT(peak, 32000);
        if (name != "boost_loop") {
            EXPECT_LT(std::abs(sample->pcm.front()), 100);
            EXPECT_LT(std::abs(sample->pcm.back()), 100);
        }
    }
    auto loop = load_audio_file(sfx_path("boost_loop"));
    ASSERT_TRUE(loop);
    // The step from the last sample to the first is no larger than the
    // steps inside the sound.
    int largest = 0;
    for (std::size_t i = 1; i < loop->pcm.size(); ++i)
        largest = std::max(largest, std::abs(loop->pcm[i] - loop->pcm[i - 1]));
    EXPECT_LE(std::abs(loop->pcm.front() - loop->pcm.back()), largest);
}

}  // namespace
}  // namespace zibble::ui
