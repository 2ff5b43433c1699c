/*
 * Checks the static tuning values of GameConfig: the formulas built on them, the table that names
 * them and the rules by which JSON replaces them. The values are static and so outlive a single
 * test, which is why the fixture resets them around each one. apply_overrides takes a plain object
 * of entries, while apply_remote takes a document with a version and an optional tuning object.
 * Both return the number of entries accepted, and apply_remote returns -1 for a document it
 * refuses whole. The effect is then read from the static members, value_of or the formulas.
 */
#include "core/game_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <numbers>
#include <set>
#include <string>

namespace zibble {
namespace {

using json = nlohmann::json;
using G = GameConfig;

class GameConfigTest : public ::testing::Test {
  protected:
    // Resetting before as well as after means a test starts from the defaults even if other code
    // in the same program left overrides behind.
    void SetUp() override { G::reset_overrides(); }
    void TearDown() override { G::reset_overrides(); }
};

TEST_F(GameConfigTest, FormulasAtDefaults) {
    // The expected radii fit 11 + 0.6 * sqrt(mass): mass 10 gives 11 + 1.897 = 12.897, and mass
    // 2025 gives 11 + 0.6 * 45 = 38, exactly the cap.
    EXPECT_NEAR(G::radius_for_mass(10), 12.897, 0.001);
    EXPECT_NEAR(G::length_for_mass(10), 197.87, 0.01);
    // The turn rate falls in a straight line from 12.0 at radius 11 to 6.5 at radius 38, so 12.897
    // gives 12 - 5.5 * 1.897 / 27, about 11.61.
    EXPECT_NEAR(G::turn_rate_for_radius(G::radius_for_mass(10)), 11.61, 0.01);
    EXPECT_NEAR(G::segment_spacing(G::radius_for_mass(10)), 7.738, 0.001);
    EXPECT_DOUBLE_EQ(G::radius_for_mass(0), 11.0);
    EXPECT_DOUBLE_EQ(G::length_for_mass(0), 120.0);
    EXPECT_DOUBLE_EQ(G::turn_rate_for_radius(11.0), 12.0);
    // Negative masses count as 0.
    EXPECT_DOUBLE_EQ(G::radius_for_mass(-5), 11.0);
    EXPECT_DOUBLE_EQ(G::length_for_mass(-5), 120.0);
    // The radius reaches its cap at mass 2025 and stays there.
    EXPECT_DOUBLE_EQ(G::radius_for_mass(2025), 38.0);
    EXPECT_DOUBLE_EQ(G::radius_for_mass(1e6), 38.0);
    EXPECT_LT(G::radius_for_mass(2024), 38.0);
    EXPECT_DOUBLE_EQ(G::turn_rate_for_radius(38.0), 6.5);
    // A radius beyond the cap does not slow the turn any further.
    EXPECT_DOUBLE_EQ(G::turn_rate_for_radius(100.0), 6.5);
    // A count of 0 is treated as 1. The figures fit 1500 + 420 * sqrt(count), which gives 1920 for
    // 1 and about 2687.94 for 8.
    EXPECT_DOUBLE_EQ(G::arena_radius_for(0), G::arena_radius_for(1));
    EXPECT_DOUBLE_EQ(G::arena_radius_for(1), 1920.0);
    EXPECT_NEAR(G::arena_radius_for(8), 2687.94, 0.01);
    EXPECT_EQ(G::target_snake_count(0), 8);
    // Four per unit of the argument, but no fewer than 8: 2 lands just on the floor, 3 is the
    // first to rise above it.
    EXPECT_EQ(G::target_snake_count(2), 8);
    EXPECT_EQ(G::target_snake_count(3), 12);
}

TEST_F(GameConfigTest, EnumValuesAndConstants) {
    // The numbers behind the enumerators matter, not just their names: a POWER_DURATION override
    // may use a number as its key, so renumbering PowerUp would send a duration to another power.
    EXPECT_EQ(static_cast<int>(Mode::RUSH), 1);
    EXPECT_EQ(static_cast<int>(RoundState::ENDED), 2);
    EXPECT_EQ(static_cast<int>(DeathCause::NUKE), 2);
    EXPECT_EQ(static_cast<int>(PowerUp::PUNCH), 4);
    EXPECT_EQ(G::TICK_RATE, 60);
    EXPECT_DOUBLE_EQ(G::TICK_DT, 1.0 / 60.0);
    EXPECT_EQ(G::MAX_SEGMENTS, 320);
    EXPECT_EQ(G::NET_PORT, 9080);
    EXPECT_EQ(G::ROOM_CODE_LEN, 4);
    EXPECT_EQ(G::power_color(PowerUp::SPEED), Color::rgb(0xffcd14));
    EXPECT_EQ(G::power_icon(PowerUp::SPEED), "assets/items/boost.png");
    EXPECT_TRUE(G::power_icon(PowerUp::NONE).empty());
    EXPECT_DOUBLE_EQ(G::power_duration(PowerUp::MAGNET), 20.0);
    // NONE has no entry in POWER_DURATION and gets the fallback of 6 seconds instead.
    EXPECT_DOUBLE_EQ(G::power_duration(PowerUp::NONE), 6.0);
}

TEST_F(GameConfigTest, NameTableHoldsSixtyDistinctTunables) {
    // The loop below compares addresses, so this must be a view of the table that find_tunable
    // searches. A table returned by value would fail there even with equal contents.
    auto all = G::tunables();
    ASSERT_EQ(all.size(), 60u);
    std::set<std::string> names;
    for (const auto& t : all) {
        names.insert(std::string(t.name));
        EXPECT_LE(t.min, t.max) << t.name;
        EXPECT_EQ(G::find_tunable(t.name), &t);
        // Every default lies in its range and the live value starts at it.
        EXPECT_EQ(G::value_of(t.name), G::default_value(t.name)) << t.name;
    }
    // The set drops duplicates, so a size of 60 proves that no name occurs twice.
    EXPECT_EQ(names.size(), 60u);
    // Lookup is case-sensitive. An unknown name gives a null pointer here and a JSON null from
    // default_value.
    EXPECT_EQ(G::find_tunable("base_speed"), nullptr);
    EXPECT_TRUE(G::default_value("NOPE").is_null());
    EXPECT_EQ(G::default_value("PELLET_VALUES"), json::parse("[1.0, 2.0, 5.0]"));
    EXPECT_EQ(G::default_value("POWER_DURATION"),
              json::parse(R"({"SHIELD":12.0,"MAGNET":20.0,"SPEED":12.0,"PUNCH":15.0})"));
}

TEST_F(GameConfigTest, VersionSevenDocument) {
    auto doc = json::parse(R"({
        "version": 7,
        "tuning": {
            "BASE_SPEED": 300,
            "PELLET_VALUES": [1, 3, 6],
            "POWER_DURATION": {"shield": 10, "4": 20},
            "BOT_MIN_SNAKES": 10.5,
            "NOT_A_TUNABLE": 1
        }
    })");
    // Three of the five entries count. BOT_MIN_SNAKES takes whole numbers only, so 10.5 is skipped
    // and the value stays at 8, and the unknown name is passed over without spoiling the rest.
    EXPECT_EQ(G::apply_remote(doc), 3);
    EXPECT_DOUBLE_EQ(G::BASE_SPEED, 300.0);
    EXPECT_EQ(G::PELLET_VALUES, (std::array<double, 3>{1.0, 3.0, 6.0}));
    EXPECT_DOUBLE_EQ(G::power_duration(PowerUp::SHIELD), 10.0);
    // MAGNET and SPEED were not in the override and keep their defaults: a partial table is merged
    // into the default one. The key "4" reached PUNCH by its enum number.
    EXPECT_DOUBLE_EQ(G::power_duration(PowerUp::MAGNET), 20.0);
    EXPECT_DOUBLE_EQ(G::power_duration(PowerUp::SPEED), 12.0);
    EXPECT_DOUBLE_EQ(G::power_duration(PowerUp::PUNCH), 20.0);
    EXPECT_EQ(G::BOT_MIN_SNAKES, 8);
    EXPECT_EQ(G::CONFIG_VERSION, 7);
    // The defaults are untouched by the override.
    EXPECT_EQ(G::default_value("BASE_SPEED"), json(281.0));
}

TEST_F(GameConfigTest, DocumentsWithoutTuningResetEverything) {
    // Sets a speed other than the default first, so that the checks below can tell a reset from a
    // document that did nothing.
    G::apply_remote(json::parse(R"({"version": 2, "tuning": {"BASE_SPEED": 400}})"));
    EXPECT_EQ(G::apply_remote(json::parse(R"({"version": 5})")), 0);
    EXPECT_DOUBLE_EQ(G::BASE_SPEED, 281.0);
    EXPECT_EQ(G::CONFIG_VERSION, 5);
    G::apply_remote(json::parse(R"({"version": 2, "tuning": {"BASE_SPEED": 400}})"));
    EXPECT_EQ(G::apply_remote(json::object()), 0);
    EXPECT_DOUBLE_EQ(G::BASE_SPEED, 281.0);
    // A missing version counts as 0, whereas a version of the wrong type makes the document be
    // refused.
    EXPECT_EQ(G::CONFIG_VERSION, 0);
}

TEST_F(GameConfigTest, BadShapesChangeNothing) {
    // A good document goes first, because the refused ones must leave its speed of 400 and its
    // version 4 in place rather than fall back to the defaults.
    ASSERT_EQ(G::apply_remote(json::parse(R"({"version": 4, "tuning": {"BASE_SPEED": 400}})")), 1);
    // The version must be a finite number that fits int64_t. 9223372036854775808.0 is 2^63, one
    // past the largest value, and the bare numbers, arrays, text and null fail because the
    // document itself is no object.
    const json bad[] = {
        json::parse(R"({"version": 1, "tuning": []})"),
        json::parse(R"({"version": 1, "tuning": 3})"),
        json::parse(R"({"version": "7", "tuning": {}})"),
        json::parse(R"({"version": true, "tuning": {}})"),
        json::parse(R"({"version": null})"),
        json{{"version", std::numeric_limits<double>::infinity()}},
        json{{"version", std::nan("")}},
        json::parse(R"({"version": 1e30})"),
        json::parse(R"({"version": -1e30})"),
        json::parse(R"({"version": 9223372036854775808.0})"),
        json(std::numeric_limits<uint64_t>::max()),
        json{{"version", std::numeric_limits<uint64_t>::max()}},
        json::parse("[]"),
        json::parse("3"),
        json(nullptr),
        json("text"),
    };
    for (const auto& doc : bad) {
        EXPECT_EQ(G::apply_remote(doc), -1) << doc.dump();
        EXPECT_DOUBLE_EQ(G::BASE_SPEED, 400.0) << doc.dump();
        EXPECT_EQ(G::CONFIG_VERSION, 4) << doc.dump();
    }
}

TEST_F(GameConfigTest, VersionIsCutTowardZero) {
    struct Case {
        json version;
        int64_t expected;
    };
    // -9223372036854775808.0 is exactly -2^63 and still fits, while its positive counterpart is
    // refused in the test above. The range check therefore cannot be symmetric.
    const Case cases[] = {
        {3.9, 3},
        {-2.5, -2},
        {0.99, 0},
        {json(std::numeric_limits<int64_t>::max()), std::numeric_limits<int64_t>::max()},
        {json(std::numeric_limits<int64_t>::min()), std::numeric_limits<int64_t>::min()},
        {-9223372036854775808.0, std::numeric_limits<int64_t>::min()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(G::apply_remote(json{{"version", c.version}}), 0);
        EXPECT_EQ(G::CONFIG_VERSION, c.expected) << c.version.dump();
    }
}

TEST_F(GameConfigTest, EntriesAreCoercedByKind) {
    struct Case {
        const char* tuning;  // one entry
        int counted;
        const char* name;
        // Compared as JSON, where numbers are equal by value, so an integer 1 also matches a
        // stored 1.0.
        json expected;  // value afterwards
    };
    // A number out of range is clamped and still counts (5000 becomes 1500), but a wrong type
    // leaves the default and does not count. Arrays need the full length and numbers throughout.
    // Power names ignore case and surrounding spaces, and one bad key rejects the whole table:
    // "none" also discards the valid "shield" beside it.
    const Case cases[] = {
        {R"({"base_speed": 300})", 0, "BASE_SPEED", 281.0},
        {R"({"BASE_SPEED": 5000})", 1, "BASE_SPEED", 1500.0},
        {R"({"BASE_SPEED": -1e308})", 1, "BASE_SPEED", 50.0},
        {R"({"BASE_SPEED": true})", 0, "BASE_SPEED", 281.0},
        {R"({"BASE_SPEED": "300"})", 0, "BASE_SPEED", 281.0},
        {R"({"BASE_SPEED": null})", 0, "BASE_SPEED", 281.0},
        {R"({"BASE_SPEED": [300]})", 0, "BASE_SPEED", 281.0},
        {R"({"PUNCH_MAX_HITS": 0})", 1, "PUNCH_MAX_HITS", 1},
        {R"({"PUNCH_MAX_HITS": 7.0})", 1, "PUNCH_MAX_HITS", 7},
        {R"({"PUNCH_MAX_HITS": 7.5})", 0, "PUNCH_MAX_HITS", 10},
        {R"({"PUNCH_MAX_HITS": false})", 0, "PUNCH_MAX_HITS", 10},
        {R"({"BOT_MIN_SNAKES": 1e300})", 1, "BOT_MIN_SNAKES", 40},
        {R"({"BOT_MIN_SNAKES": -1e300})", 1, "BOT_MIN_SNAKES", 0},
        {R"({"BOT_MIN_SNAKES": 18446744073709551615})", 1, "BOT_MIN_SNAKES", 40},
        {R"({"BOT_MIN_SNAKES": -9223372036854775808})", 1, "BOT_MIN_SNAKES", 0},
        {R"({"PELLET_DRAW_SIZE": [10, 20]})", 0, "PELLET_DRAW_SIZE", {26.0, 30.0, 38.0}},
        {R"({"PELLET_DRAW_SIZE": [10, "20", 30]})", 0, "PELLET_DRAW_SIZE", {26.0, 30.0, 38.0}},
        {R"({"PELLET_DRAW_SIZE": [10, true, 30]})", 0, "PELLET_DRAW_SIZE", {26.0, 30.0, 38.0}},
        {R"({"PELLET_DRAW_SIZE": [1, 20, 900]})", 1, "PELLET_DRAW_SIZE", {4.0, 20.0, 200.0}},
        {R"({"POWER_DURATION": {" Magnet ": 30, "3": 500}})",
         1,
         "POWER_DURATION",
         {{"SHIELD", 12.0}, {"MAGNET", 30.0}, {"SPEED", 120.0}, {"PUNCH", 15.0}}},
        {R"({"POWER_DURATION": {"+1": 0.1, "punch": 9}})",
         1,
         "POWER_DURATION",
         {{"SHIELD", 0.5}, {"MAGNET", 20.0}, {"SPEED", 12.0}, {"PUNCH", 9.0}}},
        {R"({"POWER_DURATION": {"none": 5, "shield": 10}})",
         0,
         "POWER_DURATION",
         {{"SHIELD", 12.0}, {"MAGNET", 20.0}, {"SPEED", 12.0}, {"PUNCH", 15.0}}},
        {R"({"POWER_DURATION": {"0": 5}})",
         0,
         "POWER_DURATION",
         {{"SHIELD", 12.0}, {"MAGNET", 20.0}, {"SPEED", 12.0}, {"PUNCH", 15.0}}},
        {R"({"POWER_DURATION": {"5": 5}})",
         0,
         "POWER_DURATION",
         {{"SHIELD", 12.0}, {"MAGNET", 20.0}, {"SPEED", 12.0}, {"PUNCH", 15.0}}},
        {R"({"POWER_DURATION": {"99999999999999999999999": 5}})",
         0,
         "POWER_DURATION",
         {{"SHIELD", 12.0}, {"MAGNET", 20.0}, {"SPEED", 12.0}, {"PUNCH", 15.0}}},
        {R"({"POWER_DURATION": {"laser": 5}})",
         0,
         "POWER_DURATION",
         {{"SHIELD", 12.0}, {"MAGNET", 20.0}, {"SPEED", 12.0}, {"PUNCH", 15.0}}},
        {R"({"POWER_DURATION": {"shield": true}})",
         0,
         "POWER_DURATION",
         {{"SHIELD", 12.0}, {"MAGNET", 20.0}, {"SPEED", 12.0}, {"PUNCH", 15.0}}},
        {R"({"POWER_DURATION": [10, 20]})",
         0,
         "POWER_DURATION",
         {{"SHIELD", 12.0}, {"MAGNET", 20.0}, {"SPEED", 12.0}, {"PUNCH", 15.0}}},
    };
    for (const auto& c : cases) {
        // No reset is needed between cases, since each call starts from the defaults again: the
        // 7.5 case expects 10 although the case before it set 7.
        EXPECT_EQ(G::apply_overrides(json::parse(c.tuning)), c.counted) << c.tuning;
        EXPECT_EQ(G::value_of(c.name), c.expected) << c.tuning;
        // Overrides applied directly carry no version, so it stays at 0.
        EXPECT_EQ(G::CONFIG_VERSION, 0);
    }
}

TEST_F(GameConfigTest, CrossLimitsAreRestored) {
    // Both entries count, as each is valid by itself. Only afterwards is the pair put in order,
    // with MAX_RADIUS raised to MIN_RADIUS + 1 = 51.
    EXPECT_EQ(G::apply_overrides(json::parse(R"({"MIN_RADIUS": 50, "MAX_RADIUS": 40})")), 2);
    EXPECT_DOUBLE_EQ(G::MAX_RADIUS, 51.0);
    EXPECT_EQ(G::apply_overrides(json::parse(R"({"BASE_SPEED": 900, "BOOST_SPEED": 600})")), 2);
    // Boosting may not be slower than normal movement, so BOOST_SPEED is lifted to BASE_SPEED.
    // Equal speeds are allowed.
    EXPECT_DOUBLE_EQ(G::BOOST_SPEED, 900.0);
    EXPECT_EQ(G::apply_overrides(json::parse(R"({"RUSH_DURATION": 30})")), 1);
    // Changing one value can move another: the shrink start is pulled to one below the new
    // duration, 30 - 1 = 29.
    EXPECT_DOUBLE_EQ(G::RUSH_SHRINK_START, 29.0);
    // Weights that add up to 0 leave nothing to choose by, so the default set returns although the
    // entry was counted.
    EXPECT_EQ(G::apply_overrides(json::parse(R"({"PELLET_WEIGHTS": [0, 0, 0]})")), 1);
    EXPECT_EQ(G::PELLET_WEIGHTS, (std::array<double, 3>{0.8, 0.15, 0.05}));
}

TEST_F(GameConfigTest, PelletDensityIsCappedForThirtySnakes) {
    // At the defaults the cap (about 0.000264) lies above the density.
    double r = G::arena_radius_for(30);
    // The cap is the density at which an arena for 30 snakes would hold MAX_AMBIENT_PELLETS.
    EXPECT_NEAR(G::MAX_AMBIENT_PELLETS / (std::numbers::pi * r * r), 0.000264, 0.000001);
    G::apply_overrides(json::parse(R"({"PELLET_DENSITY": 0.0002})"));
    EXPECT_DOUBLE_EQ(G::PELLET_DENSITY, 0.0002);
    // Only the arena grows here, and the earlier density override is gone. The radius for 30
    // becomes 5000 + 1500 * sqrt(30), about 13216, which pushes the cap below the default density
    // and so lowers it.
    G::apply_overrides(json::parse(R"({"ARENA_BASE_RADIUS": 5000, "ARENA_PER_SQRT_SNAKE": 1500})"));
    EXPECT_NEAR(G::PELLET_DENSITY, 0.0000219, 0.0000001);
}

TEST_F(GameConfigTest, OverridesNeverStack) {
    G::apply_remote(json::parse(R"({"version": 1, "tuning": {"BASE_SPEED": 300}})"));
    // The second document does not mention BASE_SPEED, so the 300 of the first must vanish instead
    // of lingering.
    G::apply_remote(json::parse(R"({"version": 2, "tuning": {"START_MASS": 20}})"));
    EXPECT_DOUBLE_EQ(G::BASE_SPEED, 281.0);
    EXPECT_DOUBLE_EQ(G::START_MASS, 20.0);
    EXPECT_EQ(G::CONFIG_VERSION, 2);
    G::reset_overrides();
    EXPECT_DOUBLE_EQ(G::START_MASS, 10.0);
    EXPECT_EQ(G::CONFIG_VERSION, 0);
}

}  // namespace
}  // namespace zibble
