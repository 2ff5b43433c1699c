/*
 * Plays generated samples of constant value through AudioEngine and checks players, the voice
 * pool, fades, gain and looping. Three kinds of engine are used: one on the default device for
 * playing state, one with a device name that does not exist, and a loopback one whose mix render()
 * returns as numbers. Fades move only when a test calls engine.update() with a time step, so their
 * levels can be worked out exactly. A constant input makes the output level a direct measure of
 * the gain.
 */
#include "platform/audio/audio_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace zibble {
namespace {

AudioSample constant(int channels, int frames, int16_t value, int rate = 44100) {
    AudioSample s;
    s.sample_rate = rate;
    s.channels = channels;
    // The samples are interleaved, so the count is frames times channels: 1000 stereo frames take
    // 2000 values.
    s.pcm.assign(static_cast<std::size_t>(frames) * channels, value);
    return s;
}

AudioOptions loopback() {
    AudioOptions o;
    o.loopback = true;
    return o;
}

// Returns interleaved stereo, so frame n has its left sample at index 2 * n. Each call carries on
// where the last one stopped, which lets a test step through a sound block by block.
std::vector<int16_t> render(AudioEngine& engine, int frames) {
    std::vector<int16_t> out(static_cast<std::size_t>(frames) * 2, 0);
    EXPECT_TRUE(engine.render(out.data(), frames));
    return out;
}

TEST(AudioEngine, DecibelsToGain) {
    EXPECT_DOUBLE_EQ(db_to_gain(0.0), 1.0);
    EXPECT_NEAR(db_to_gain(-6.0), 0.501, 0.001);
    EXPECT_NEAR(db_to_gain(-14.0), 0.1995, 0.0001);
    // From here on the result must be exactly zero. The formula alone would give 0.0001 for -80
    // dB, and NaN would spread into the mix.
    EXPECT_EQ(db_to_gain(-80.0), 0.0);
    EXPECT_EQ(db_to_gain(-std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(db_to_gain(std::nan("")), 0.0);
}

// Tests run with ALSOFT_DRIVERS=null: a real device that outputs nowhere.
TEST(AudioEngine, VoicePoolTakesFreeVoicesThenStealsAtTheCursor) {
    AudioEngine engine;
    ASSERT_TRUE(engine.has_device()) << "expected ALSOFT_DRIVERS=null";
    auto long_sound = engine.load(constant(1, 44100 * 20, 1000));  // plays through the test
    VoicePool pool(engine, 3);
    ASSERT_EQ(pool.size(), 3u);

    std::vector<AudioPlayer*> got;
    for (int i = 0; i < 3; ++i) {
        AudioPlayer& v = pool.next();
        v.set_stream(long_sound);
        v.set_volume_db(-3.0);
        v.set_pitch(1.5);
        v.play();
        got.push_back(&v);
        EXPECT_TRUE(v.is_playing());
    }
    EXPECT_EQ(got[0], &pool.voice(0));
    EXPECT_EQ(got[1], &pool.voice(1));
    EXPECT_EQ(got[2], &pool.voice(2));
    // Three voices were taken from a pool of three, so the cursor has wrapped from 2 back to 0.
    EXPECT_EQ(pool.cursor(), 0u);

    // All busy: the voice at the cursor is taken and the cursor moves on.
    EXPECT_EQ(&pool.next(), &pool.voice(0));
    EXPECT_EQ(pool.cursor(), 1u);
    // A free voice further on is found from the cursor.
    pool.voice(0).stop();
    EXPECT_FALSE(pool.voice(0).is_playing());
    // The search starts at 1, finds voices 1 and 2 busy and wraps to 0. The cursor is then set to
    // one past the voice taken, which is 1 again.
    EXPECT_EQ(&pool.next(), &pool.voice(0));
    EXPECT_EQ(pool.cursor(), 1u);
    pool.voice(2).stop();
    // Voice 0 is free too, as nothing was played on it since its stop, but voice 2 comes first
    // when counting from cursor 1.
    EXPECT_EQ(&pool.next(), &pool.voice(2));
    EXPECT_EQ(pool.cursor(), 0u);

    pool.stop_all();
    for (std::size_t i = 0; i < pool.size(); ++i)
        EXPECT_FALSE(pool.voice(i).is_playing());
    // Stopping a voice keeps its pitch, so a voice taken again still has the old value until it is
    // set anew.
    EXPECT_DOUBLE_EQ(pool.voice(1).pitch(), 1.5);
    pool.voice(1).set_pitch(100.0);
    EXPECT_DOUBLE_EQ(pool.voice(1).pitch(), 16.0);
}

TEST(AudioEngine, WithoutADeviceEverythingWorksSilently) {
    AudioEngine engine(AudioOptions{.device = "no such sound device"});
    EXPECT_FALSE(engine.has_device());
    auto s = engine.load(constant(2, 1000, 5));
    EXPECT_EQ(s->sample().frames(), 1000);
    auto loop = engine.looping_copy(*s);
    EXPECT_TRUE(loop->looping());
    VoicePool pool(engine, 12);
    AudioPlayer& v = pool.next();
    v.set_stream(loop);
    v.play();
    EXPECT_FALSE(v.is_playing());
    v.fade_to(-40.0, 0.2, true);
    engine.update(0.1);
    // Half of the 0.2 s fade from 0 to -40 dB has passed. The fade runs although the player never
    // started.
    EXPECT_NEAR(v.volume_db(), -20.0, 1e-9);
    engine.update(0.2);
    EXPECT_FALSE(v.fading());
    // The steps add up to 0.3 s, past the end of the fade, and the level stops at the target
    // instead of overshooting.
    EXPECT_DOUBLE_EQ(v.volume_db(), -40.0);
    engine.set_master_volume_db(-6.0);
    EXPECT_FALSE(engine.render(nullptr, 10));
}

TEST(AudioEngine, FadesMoveInDecibelsAndCanStopWhereTheyStand) {
    AudioEngine engine;
    auto s = engine.load(constant(1, 44100 * 20, 100));
    auto p = engine.create_player();
    p->set_stream(s);
    p->set_volume_db(-40.0);
    p->play();
    p->fade_to(-14.0, 0.25);
    engine.update(0.125);
    // Halfway in time is halfway in decibels: -40 + 26 / 2 = -27.
    EXPECT_NEAR(p->volume_db(), -27.0, 1e-9);
    p->stop_fade();
    engine.update(0.5);
    EXPECT_NEAR(p->volume_db(), -27.0, 1e-9);
    p->fade_to(-40.0, 0.22, /*stop_at_end=*/true);
    engine.update(0.1);
    EXPECT_TRUE(p->is_playing());
    engine.update(0.2);
    EXPECT_FALSE(p->is_playing());
    EXPECT_DOUBLE_EQ(p->volume_db(), -40.0);
}

// The loopback device mixes into memory, so the output can be checked.
TEST(AudioEngine, VolumeAndTheMasterBusScaleTheMix) {
    AudioEngine engine(loopback());
    ASSERT_TRUE(engine.has_device());
    auto s = engine.load(constant(2, 44100, 8000));
    auto p = engine.create_player();
    p->set_stream(s);
    p->play();
    auto out = render(engine, 512);
    // Index 400 is the left sample of frame 200, well inside the block. It is the reference that
    // later levels are divided by.
    const int16_t full = out[400];
    EXPECT_NEAR(full, 8000, 80);

    // The mixer glides to a new gain: the end of a longer block has settled.
    auto settled = [&] { return render(engine, 2048)[2 * 2047] / static_cast<double>(full); };
    // settled() reads the left sample of the last of 2048 frames. The one-second sound outlasts
    // the 8704 frames this test renders, so a low level is due to gain and not to the sound
    // ending.
    p->set_volume_db(-6.0);
    EXPECT_NEAR(settled(), 0.501, 0.02);
    p->set_volume_db(0.0);
    engine.set_master_volume_db(-12.0);
    EXPECT_NEAR(settled(), 0.251, 0.02);
    engine.set_master_muted(true);
    EXPECT_LT(std::abs(settled()), 0.01);  // below -40 dB
    engine.set_master_muted(false);
    // Muting leaves the master volume alone, so -12 dB is back without being set again.
    EXPECT_NEAR(settled(), 0.251, 0.02);
}

TEST(AudioEngine, ALoopingSamplePlaysItsLoopPointsForever) {
    AudioEngine engine(loopback());
    ASSERT_TRUE(engine.has_device());
    ASSERT_TRUE(engine.has_loop_points());
    // 1000 frames of an intro at 4000, then 1000 of a loop body at -4000.
    AudioSample src = constant(2, 2000, 4000);
    // An offset of 2000 values is frame 1000 in stereo.
    std::fill(src.pcm.begin() + 2000, src.pcm.end(), static_cast<int16_t>(-4000));
    auto once = engine.load(src);
    auto looped = engine.looping_copy(*once, 1000, 2000);
    EXPECT_FALSE(once->looping());
    EXPECT_EQ(looped->sample().loop_begin, 1000);

    auto p = engine.create_player();
    p->set_stream(looped);
    p->play();
    auto out = render(engine, 800);
    EXPECT_NEAR(out[2 * 500], 4000, 100);  // the intro
    // With the first 800 frames this makes 10800, so the last block lies far beyond the 2000
    // frames of the sample.
    for (int block = 0; block < 10; ++block)
        out = render(engine, 1000);
    // Long past the end of the sample: still the loop body, never the intro.
    int positive = 0, silent = 0;
    for (int16_t v : out) {
        if (v > 1000) ++positive;
        if (std::abs(v) < 1000) ++silent;
    }
    EXPECT_EQ(positive, 0);
    // The block holds 2000 values. A few may be small where the loop joins, but a gap of silence
    // would exceed the limit.
    EXPECT_LT(silent, 20);
    EXPECT_TRUE(p->is_playing());

    // The same sound without loop points ends.
    auto q = engine.create_player();
    p->stop();
    q->set_stream(once);
    q->play();
    // Twice the length of the sound, so it must have run out.
    render(engine, 4000);
    EXPECT_FALSE(q->is_playing());
}

TEST(AudioEngine, StreamsAndPlayersMayOutliveTheirEngine) {
    std::shared_ptr<AudioStream> s;
    std::unique_ptr<AudioPlayer> p;
    {
        AudioEngine engine;
        s = engine.load(constant(1, 100, 1));
        p = engine.create_player();
        p->set_stream(s);
        p->play();
    }
    // The engine is gone, yet the player must still accept calls. They have no audible effect, and
    // both objects can be released afterwards.
    p->play();
    p->set_volume_db(-3.0);
    EXPECT_FALSE(p->is_playing());
    p.reset();
    s.reset();
}

}  // namespace
}  // namespace zibble
