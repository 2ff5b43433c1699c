#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/game_config.h"
#include "net/dev/stub_sim.h"

namespace zibble::test {

inline std::vector<SimEvent> events_of(const std::vector<SimEvent>& all, SimEventType t) {
    std::vector<SimEvent> out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out),
                 [t](const SimEvent& e) { return e.t == t; });
    return out;
}

inline std::vector<SimEventType> kinds_of(const std::vector<SimEvent>& all) {
    std::vector<SimEventType> out;
    for (const SimEvent& e : all)
        out.push_back(e.t);
    return out;
}

// Restores the default tunables after every test.
class StubWorldTest : public ::testing::Test {
  protected:
    void TearDown() override { GameConfig::reset_overrides(); }
};

// A world with nothing in it but the snakes a test adds: no bots, no ambient
// pellets and no spawn shield, so a test places snakes and watches one rule.
class StubEmptyWorldTest : public StubWorldTest {
  protected:
    void SetUp() override {
        GameConfig::BOT_MIN_SNAKES = 0;
        GameConfig::BOT_PER_HUMAN = 0;
        GameConfig::PELLET_DENSITY = 0.0;
        GameConfig::SPAWN_SHIELD_TIME = 0.0;
    }
    void make(Mode mode = Mode::ENDLESS) {
        sim = std::make_unique<StubSim>(mode, 12345);
        sim->drain_events();
    }
    int64_t add(double mass, Vec2 head, double angle, const char* name = "p") {
        int64_t id = sim->add_snake(name, 3, false);
        sim->place_snake(id, head, angle, mass);
        sim->set_input(id, angle, false);
        sim->drain_events();
        return id;
    }
    const StubSnake& snake(int64_t id) const {
        const StubSnake* s = sim->find_stub_snake(id);
        EXPECT_NE(s, nullptr);
        return *s;
    }
    std::vector<SimEvent> step_and_drain(int ticks = 1) {
        for (int i = 0; i < ticks; ++i)
            sim->step();
        return sim->drain_events();
    }

    std::unique_ptr<StubSim> sim;
};

}  // namespace zibble::test
