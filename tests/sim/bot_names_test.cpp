#include "sim/bot_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace zibble {
namespace {

bool has_name(std::string_view n) {
    return std::find(NAMES.begin(), NAMES.end(), n) != NAMES.end();
}

TEST(BotNames, TableHas157DistinctWellFormedNames) {
    std::set<std::string_view> seen(NAMES.begin(), NAMES.end());
    EXPECT_EQ(NAMES.size(), 157u);
    EXPECT_EQ(seen.size(), NAMES.size()) << "names repeat";
    for (std::string_view n : NAMES) {
        SCOPED_TRACE(std::string(n));
        ASSERT_FALSE(n.empty());
        EXPECT_LE(n.size(), 17u);
        EXPECT_TRUE(n.front() >= 'A' && n.front() <= 'Z') << "not capitalised";
        EXPECT_NE(n.back(), ' ');
        EXPECT_EQ(n.find("  "), std::string_view::npos);
        for (char c : n) {
            const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' ||
                            c == '\'' || c == '.' || c == '-';
            EXPECT_TRUE(ok) << "bad character '" << c << "'";
        }
    }
}

TEST(BotNames, TableHoldsTheHouseNames) {
    for (std::string_view n :
         {"Noodle", "Pickle", "Mochi", "Sir Wiggleton", "Professor Puff", "Baron Von Snek",
          "Lil' Zoomy", "Dr. Squiggles", "Loop-de-Loop", "Sir Zibbles", "Zibbly Pop", "King Zibble",
          "Count Zibbula", "Zibblesworth", "Captain Zibble"})
        EXPECT_TRUE(has_name(n)) << n;
    // Exactly six names play on the game's own name.
    const auto zibbly = std::count_if(NAMES.begin(), NAMES.end(), [](std::string_view n) {
        return n.find("Zibb") != std::string_view::npos;
    });
    EXPECT_EQ(zibbly, 6);
}

TEST(BotNames, PicksAFreeNameThatIsNotTheAvoidedOne) {
    Rng rng(5);
    std::vector<std::string> worn;
    auto taken = [&](std::string_view n) {
        return std::find(worn.begin(), worn.end(), n) != worn.end();
    };
    for (int i = 0; i < 100; ++i) {
        std::string n = pick_bot_name(rng, "Noodle", taken);
        EXPECT_NE(n, "Noodle");
        EXPECT_FALSE(taken(n)) << n;
        worn.push_back(n);
    }
}

TEST(BotNames, FallsBackToANumberedNameAfterSixteenMisses) {
    // Every plain name is worn: 16 draws miss, then the 17th draw is numbered.
    Rng rng(11), mirror(11);
    std::set<std::string> worn(NAMES.begin(), NAMES.end());
    auto taken = [&](std::string_view n) { return worn.count(std::string(n)) > 0; };
    const std::string first = pick_bot_name(rng, {}, taken);
    for (int i = 0; i < 16; ++i)
        mirror.randi_range(0, 156);
    const std::string base(NAMES[static_cast<std::size_t>(mirror.randi_range(0, 156))]);
    EXPECT_EQ(first, base + " 2");
    // With "<base> 2" worn too, the same draws give "<base> 3".
    worn.insert(first);
    Rng again(11);
    EXPECT_EQ(pick_bot_name(again, {}, taken), base + " 3");
}

TEST(BotNames, NumberedFallbackIgnoresTheAvoidedName) {
    // Only "Pickle" is left, and it is the name to avoid: the draws cannot return
    // it, and the numbered step may hand back a name equal to the old numbered one.
    std::set<std::string> worn;
    for (std::string_view n : NAMES)
        if (n != "Pickle") worn.insert(std::string(n));
    auto taken = [&](std::string_view n) { return worn.count(std::string(n)) > 0; };
    Rng rng(3), mirror(3);
    const std::string n = pick_bot_name(rng, "Pickle", taken);
    EXPECT_NE(n, "Pickle");
    for (int i = 0; i < 16; ++i)
        mirror.randi_range(0, 156);
    const std::string base(NAMES[static_cast<std::size_t>(mirror.randi_range(0, 156))]);
    EXPECT_EQ(n, base == "Pickle" ? "Pickle 2" : base + " 2");
}

}  // namespace
}  // namespace zibble
