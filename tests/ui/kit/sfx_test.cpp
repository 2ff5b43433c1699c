/*
 * Plays effects through Sfx's static calls on a loopback audio engine and reads the result from
 * the voice pool, the loop player and a log filled by the started signal. The tests move time with
 * frame(), which steps the scene tree and then the engine, or with engine->update() alone when a
 * fade should advance without a new tree frame. The fixture owns the engine and registers it as
 * the app's audio, so set-up and teardown order matter.
 */
#include "ui/kit/sfx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit_fixture.h"
#include "platform/audio/audio_engine.h"

namespace zibble::ui {
namespace {

// Sounds on the loopback device: nothing advances unless the test renders,
// so what is playing stays playing and every figure is exact. Each started
// effect is recorded.
class Sounds : public test::KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        // The mute switch is a static call rather than part of the fixture's own node, so a known
        // state is set before each test.
        Sfx::set_muted(false);
        engine = std::make_unique<AudioEngine>(AudioOptions{"", true});
        ASSERT_TRUE(engine->has_device());
        set_app_audio(engine.get());
        Sfx::warm_up();
        // A new node enters the tree during a tree iteration, so one frame must pass before the
        // checks below can hold.
        frame();
        sfx = Sfx::instance();
        ASSERT_NE(sfx, nullptr);
        ASSERT_TRUE(sfx->is_inside_tree());
        sfx->started.connect([this](const std::string& key, double db, double pitch) {
            log.push_back({key, db, pitch});
        });
    }
    void TearDown() override {
        // The node leaves first, then the app-wide pointer is cleared, and the engine is destroyed
        // after that, so the pointer never refers to a dead engine.
        tree.root()->remove_child(sfx);
        set_app_audio(nullptr);
        engine.reset();
        KitTest::TearDown();
    }
    // One frame of the app: the tree, then the sound fades.
    void frame(double dt = 1.0 / 60) {
        tree.iteration(dt);
        engine->update(dt);
    }
    // Counts busy pool voices. The boost loop has a player of its own and is not included.
    int playing() const {
        int n = 0;
        for (std::size_t i = 0; i < Sfx::POOL_SIZE; ++i)
            n += const_cast<VoicePool*>(sfx->pool())->voice(i).is_playing();
        return n;
    }
    AudioPlayer& voice(std::size_t i) { return const_cast<VoicePool*>(sfx->pool())->voice(i); }
    const AudioPlayer& loop() const { return *sfx->loop_player(); }

    struct Played {
        std::string key;
        double db, pitch;
    };
    std::unique_ptr<AudioEngine> engine;
    Sfx* sfx = nullptr;
    std::vector<Played> log;
};

TEST_F(Sounds, NothingPlaysInTheFrameTheNodeIsMade) {
    tree.root()->remove_child(sfx);  // a fresh start
    // The new node is not in the tree yet, so this request is dropped, not queued: the cursor is
    // still 0 after the next frame.
    Sfx::play("kill");
    Sfx* fresh = Sfx::instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->is_inside_tree());
    frame();
    ASSERT_TRUE(fresh->is_inside_tree());
    EXPECT_EQ(fresh->pool()->cursor(), 0u);  // the early play did not start
    // TearDown removes whatever sfx points at, so the field has to follow the new node.
    sfx = fresh;
    Sfx::play("kill");
    EXPECT_EQ(playing(), 1);
}

// Two kills in one frame take one voice and death a second, giving 2. The next frame lets kill
// start again, giving 3. An unknown name starts nothing and logs nothing.
TEST_F(Sounds, ASoundStartsOncePerFrame) {
    Sfx::play("kill");
    Sfx::play("kill");
    Sfx::play("death");
    EXPECT_EQ(playing(), 2);
    frame();
    Sfx::play("kill");
    EXPECT_EQ(playing(), 3);
    Sfx::play("no_such_sound");
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(Sounds, AFullPoolStealsTheVoiceInTurn) {
    // The volumes 0, -1, -2 and so on mark which click each voice holds. The frame between plays
    // is needed because one sound starts once per frame.
    for (int i = 0; i < Sfx::POOL_SIZE; ++i) {
        Sfx::play("click", -i);
        frame();
    }
    EXPECT_EQ(playing(), Sfx::POOL_SIZE);
    EXPECT_EQ(sfx->pool()->cursor(), 0u);
    Sfx::play("click", -20.0, 9.0);  // pitch clamped to 4
    // With every voice busy, the one under the cursor is cut: voice 0 takes the new sound and the
    // cursor moves on to 1.
    EXPECT_DOUBLE_EQ(voice(0).volume_db(), -20.0);
    EXPECT_DOUBLE_EQ(voice(0).pitch(), 4.0);
    EXPECT_EQ(sfx->pool()->cursor(), 1u);
    // A voice that is free again is taken before any is cut.
    voice(5).stop();
    frame();
    Sfx::play("click", -30.0, 0.1);
    EXPECT_DOUBLE_EQ(voice(5).volume_db(), -30.0);
    EXPECT_DOUBLE_EQ(voice(5).pitch(), 0.25);
    // Voice 1 was next in turn but still holds the second click at -1 dB, because the free voice 5
    // was used instead.
    EXPECT_DOUBLE_EQ(voice(1).volume_db(), -1.0);
}

TEST_F(Sounds, EatingClimbsACombo) {
    struct Step {
        double gap, value;
        const char* key;
        int combo;  // after the step; -1: nothing plays
        double db;
    };
    // A gap of 0.03 s is too short and plays nothing; 0.39 s continues the combo and 0.4 s resets
    // it. The golden sound leaves the combo alone, so the plain eat after it goes from 2 to 3.
    const Step steps[] = {
        {1.0, 1, "eat", 0, -4}, {0.1, 1, "eat", 1, -4},      {0.1, 2, "eat", 2, -3},
        {0.03, 1, "", -1, 0},   {0.1, 5, "golden", 2, -2},   {0.1, 1, "eat", 3, -4},
        {0.4, 1, "eat", 0, -4}, {0.39, 1.5, "eat", 1, -3.5},
    };
    for (const Step& s : steps) {
        frame(s.gap);
        log.clear();
        Sfx::eat(s.value);
        if (s.combo < 0) {
            EXPECT_TRUE(log.empty());
            continue;
        }
        ASSERT_EQ(log.size(), 1u) << "gap " << s.gap;
        EXPECT_EQ(log[0].key, s.key);
        EXPECT_DOUBLE_EQ(log[0].db, s.db);
        if (std::string(s.key) == "golden") {
            EXPECT_GE(log[0].pitch, 0.97);
            EXPECT_LE(log[0].pitch, 1.05);
        } else {
            EXPECT_EQ(sfx->combo(), s.combo);
            // For combo 2 and value 2 this gives 1 + 0.07 + 0.06 = 1.13. The played pitch may vary
            // by 0.04 around it.
            const double base = 1.0 + s.combo * 0.035 + (s.value >= 2 ? 0.06 : 0.0);
            EXPECT_NEAR(log[0].pitch, base, 0.04 + 1e-9);
        }
    }
    // The combo tops out at 12.
    for (int i = 0; i < 20; ++i) {
        frame(0.1);
        Sfx::eat();
    }
    // The table ended on combo 1, so twenty more eats would reach 21 without the cap. The pitch
    // stops with it at 1 + 12 * 0.035 = 1.42.
    EXPECT_EQ(sfx->combo(), 12);
    EXPECT_NEAR(log.back().pitch, 1.42, 0.04 + 1e-9);
}

TEST_F(Sounds, BoostFadesInAndOutAndComesBackWithinTheFade) {
    Sfx::set_boost(true);
    Sfx::set_boost(true);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].key, "boost_start");
    EXPECT_DOUBLE_EQ(log[0].db, -6.0);
    EXPECT_GE(log[0].pitch, 0.96);
    EXPECT_LE(log[0].pitch, 1.04);
    ASSERT_TRUE(loop().is_playing());
    ASSERT_TRUE(loop().stream() && loop().stream()->looping());
    EXPECT_DOUBLE_EQ(loop().volume_db(), -40.0);
    engine->update(0.125);
    EXPECT_NEAR(loop().volume_db(), -27.0, 1e-9);
    engine->update(0.2);
    EXPECT_DOUBLE_EQ(loop().volume_db(), Sfx::BOOST_LOOP_DB);

    Sfx::set_boost(false);
    engine->update(0.11);
    EXPECT_NEAR(loop().volume_db(), -27.0, 1e-9);
    // Without a new frame the second boost_start would be swallowed by the once-per-frame rule.
    frame();
    Sfx::set_boost(true);  // back on before the fade-out ended
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].key, "boost_start");
    EXPECT_TRUE(loop().is_playing());
    EXPECT_DOUBLE_EQ(loop().volume_db(), -40.0);
    // 0.3 s is enough for a fade-out to end and stop the loop, as the last lines show, so a loop
    // still playing here proves the abandoned fade-out was cancelled.
    engine->update(0.3);
    EXPECT_TRUE(loop().is_playing());
    EXPECT_DOUBLE_EQ(loop().volume_db(), Sfx::BOOST_LOOP_DB);

    Sfx::set_boost(false);
    engine->update(0.3);
    EXPECT_FALSE(loop().is_playing());
}

TEST_F(Sounds, MutingStopsEverythingAndKeepsTheBoostQuietUntilItIsTurnedOnAgain) {
    Sfx::set_boost(true);
    Sfx::play("kill");
    ASSERT_EQ(playing(), 2);  // boost_start and kill
    Sfx::set_muted(true);
    EXPECT_EQ(playing(), 0);
    EXPECT_FALSE(loop().is_playing());
    frame();
    Sfx::play("kill");
    Sfx::eat();
    EXPECT_EQ(playing(), 0);
    frame(0.1);
    Sfx::eat();
    // The first muted eat counts as 0 and the one 0.1 s later as 1, though neither was heard.
    EXPECT_EQ(sfx->combo(), 1);  // the combo is still counted
    Sfx::set_muted(false);
    frame();
    // Boost was never switched off, so this call is no change and starts nothing. Only going off
    // and on again brings the loop back.
    Sfx::set_boost(true);
    EXPECT_FALSE(loop().is_playing());
    Sfx::set_boost(false);
    Sfx::set_boost(true);
    EXPECT_TRUE(loop().is_playing());
}

TEST_F(Sounds, SoundsByPathAreCachedMissingOnesToo) {
    Sfx::play_path("assets/sfx/taunt_nom.wav", -2.0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].key, "assets/sfx/taunt_nom.wav");
    frame();
    Sfx::play("assets/sfx/taunt_nom.wav");  // cached now: plays by its key
    Sfx::play_path("assets/sfx/none_such.wav");
    Sfx::play_path("assets/../secret.wav");  // refused by the resource layer
    Sfx::play_path("");
    // The two entries are the taunt by path and the same taunt by key; the other three calls log
    // nothing.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(Sounds, TheClockRunsWhileTheGameIsPaused) {
    tree.set_paused(true);
    const double before = sfx->clock();
    frame(0.5);
    EXPECT_DOUBLE_EQ(sfx->clock(), before + 0.5);
    Sfx::play("click");
    EXPECT_EQ(playing(), 1);
}

}  // namespace
}  // namespace zibble::ui
