/*
 * Checks how the food layer turns pellets and pickups from a world view, and flyers heading for an
 * eater, into texture data and nodes, first with the layer alone and then through the pixels of a
 * full render. The layer tests fill in a scripted view, pass it on through an update call with an
 * explicit time step, and read the layer's accessors back. Those steps are the layer's clock, so
 * their order and size decide what has been uploaded, has landed or has finished popping in. Each
 * test starts from a fresh fixture, while the steps inside one test build on the same layer.
 */
#include "render/food_layer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gfx/pixel_helpers.h"
#include "render/render_assets.h"
#include "render/snake_slots.h"
#include "world_fixture.h"

namespace zibble::test {
namespace {

using gfx::test::pixel;
using gfx::test::Rgba;

// The layer on its own, under four bare parents.
class FoodTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        for (auto& p : parents_)
            p = std::make_unique<gfx::Node2D>();
        // The layer gets raw pointers, so the parents must exist before this call and stay owned
        // by the fixture.
        food_.setup(parents_[0].get(), parents_[1].get(), parents_[2].get(), parents_[3].get());
    }
    // Gives each pellet its own position and cycles the values through 1 to 7, so data written to
    // the wrong index shows up. Pellet 4, for example, lies at (6, -2) with value 5.
    void pellets(int n) {
        std::vector<Vec2> pos;
        std::vector<float> val;
        for (int i = 0; i < n; ++i) {
            pos.push_back(Vec2::of(i * 1.5, -i * 0.5));
            val.push_back(1.0f + static_cast<float>(i % 7));
        }
        view_.set_pellets(pos, val);
    }
    // Declared before food_, so the parents are destroyed after the layer that was set up with
    // them.
    std::unique_ptr<gfx::Node2D> parents_[4];
    FoodLayer food_;
    ScriptedView view_;
    // Stays empty: updating flyers with it means that no eater can be found.
    IdMap<SnakeSlot*> no_slots_;
};

TEST_F(FoodTest, TextureSizesFollowTheCapacityWhichNeverShrinks) {
    struct Case {
        int pellets, capacity, height;
    };
    // The order matters because all cases run on one layer: 100 pellets keep the 8192 that 4097
    // caused. Capacity doubles from 4096, and the height is the position rows plus half as many
    // value rows: 20000 pellets need 32768, which gives 512 + 256 = 768.
    for (Case c : {Case{0, 4096, 96}, Case{4096, 4096, 96}, Case{4097, 8192, 192},
                   Case{100, 8192, 192}, Case{20000, 32768, 768}}) {
        pellets(c.pellets);
        // A full second is longer than the upload interval, so each case uploads its own pellets.
        food_.update_pellets(view_, 1.0);
        EXPECT_EQ(food_.capacity(), c.capacity) << c.pellets;
        EXPECT_EQ(food_.rows(), c.capacity / 64) << c.pellets;
        EXPECT_EQ(food_.value_rows(), c.capacity / 128) << c.pellets;
        EXPECT_EQ(food_.texture()->width(), 64);
        EXPECT_EQ(food_.texture()->height(), c.height) << c.pellets;
        EXPECT_EQ(food_.shown(), c.pellets) << c.pellets;
    }
}

TEST_F(FoodTest, ACapacityBeyondTheDriverDrawsTheFirstPelletsThatFit) {
    // Set before the first update. Doubling for 9000 pellets would give 16384, which is 256 + 128
    // = 384 rows and over the limit.
    food_.set_texture_limit(192);  // room for 8192 pellets (128 + 64 rows)
    pellets(9000);
    food_.update_pellets(view_, 1.0);
    EXPECT_EQ(food_.capacity(), 8192);
    EXPECT_EQ(food_.texture()->height(), 192);
    EXPECT_EQ(food_.shown(), 8192);
    // The first pellets' positions and values are in place.
    EXPECT_EQ(food_.texture_data()[2 * 8191], view_.pellet_pos()[8191].x);
    // 128 rows of 64 texels with two floats each hold the positions, so the values begin at float
    // 16384. With two values to a texel, value i is simply i floats further on.
    EXPECT_EQ(food_.texture_data()[128 * 64 * 2 + 8191], view_.pellet_value()[8191]);
}

TEST_F(FoodTest, TheLayoutPutsValuesTwoATexelAfterThePositions) {
    pellets(5);  // odd: the last value is alone in its texel's red channel
    food_.update_pellets(view_, 1.0);
    const std::vector<float>& d = food_.texture_data();
    const size_t values = static_cast<size_t>(food_.rows()) * 64 * 2;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(d[2 * i], view_.pellet_pos()[i].x);
        EXPECT_EQ(d[2 * i + 1], view_.pellet_pos()[i].y);
        // Texel i / 2 of the value rows; red for even i, green for odd.
        EXPECT_EQ(d[values + 2 * (i / 2) + (i % 2)], view_.pellet_value()[i]);
    }
    // Five values fill offsets 0 to 4, so offset 5 is the unused half of the third texel and has
    // to be zero.
    EXPECT_EQ(d[values + 5], 0.0f);  // green of the last value texel
    EXPECT_EQ(d[10], 0.0f);          // positions beyond the pellets
}

TEST_F(FoodTest, UploadsWaitForTheIntervalButNotAfterAReset) {
    pellets(10);
    food_.update_pellets(view_, 0.0);  // the first one uploads at once
    EXPECT_EQ(food_.uploads(), 1);
    // This step uploads nothing, but its 0.01 s still counts towards the interval, which ends
    // somewhere between 0.026 and 0.042 s.
    food_.update_pellets(view_, 0.01);  // nothing changed
    pellets(11);                        // changed 0.01 s after the upload
    food_.update_pellets(view_, 0.0);
    EXPECT_EQ(food_.uploads(), 1);
    food_.update_pellets(view_, 0.016);  // 0.026 s
    EXPECT_EQ(food_.uploads(), 1);
    food_.update_pellets(view_, 0.016);  // 0.042 s
    EXPECT_EQ(food_.uploads(), 2);
    EXPECT_EQ(food_.shown(), 11);
    food_.reset();
    // The reset clears what is shown but not the upload counter, which goes on from 2 to 3 below.
    EXPECT_EQ(food_.shown(), 0);
    food_.update_pellets(view_, 0.0);  // at once after a reset
    EXPECT_EQ(food_.uploads(), 3);
}

TEST_F(FoodTest, FlyersAreLimitedAndReportTheirEatersOnLanding) {
    // The first two flyers share eater 7 and the others get ids from 102 up, so the count of 7s
    // below shows that an eater is reported once per flyer, not once per update.
    for (int i = 0; i < FoodLayer::FLY_MAX; ++i)
        EXPECT_TRUE(food_.spawn_flyer({0.0f, 0.0f}, 1.0, i < 2 ? 7 : 100 + i, {50.0f, 0.0f}));
    EXPECT_FALSE(food_.spawn_flyer({0.0f, 0.0f}, 1.0, 5, {50.0f, 0.0f}));
    food_.update_flyers(0.17, no_slots_);  // all land at once
    EXPECT_EQ(food_.flyers(), 0);
    ASSERT_EQ(food_.arrived.size(), static_cast<size_t>(FoodLayer::FLY_MAX));
    EXPECT_EQ(std::count(food_.arrived.begin(), food_.arrived.end(), 7), 2);
    EXPECT_TRUE(food_.spawn_flyer({0.0f, 0.0f}, 1.0, 5, {50.0f, 0.0f}));
    // The arrivals belong to a single update: even a step of zero length clears the earlier list,
    // while the new flyer is still under way.
    food_.update_flyers(0.0, no_slots_);
    EXPECT_TRUE(food_.arrived.empty());
}

TEST_F(FoodTest, AFlyerChasesTheHeadAndKeepsItsLastTargetWhenTheEaterGoes) {
    SnakeSlot slot;
    slot.head_pos = {100.0f, 0.0f};
    IdMap<SnakeSlot*> slots;
    slots.set(3, &slot);
    ASSERT_TRUE(food_.spawn_flyer({0.0f, 0.0f}, 2.0, 3, {40.0f, 0.0f}));
    // The target given at the spawn, (40, 0), is replaced by the head position as soon as the
    // eater's slot is found.
    food_.update_flyers(0.05, slots);
    EXPECT_EQ(food_.flyer_target(0), slot.head_pos);
    slot.head_pos = {130.0f, 10.0f};
    food_.update_flyers(0.05, slots);
    EXPECT_EQ(food_.flyer_target(0), Vec2(130.0f, 10.0f));
    food_.update_flyers(0.05, no_slots_);  // the eater is gone: it flies on
    EXPECT_EQ(food_.flyer_target(0), Vec2(130.0f, 10.0f));
    EXPECT_TRUE(food_.arrived.empty());
    // Three steps make 0.15 s and the flyer is still in the air; the fourth makes 0.20 s and it
    // lands, reported under its eater's id although that slot is gone.
    food_.update_flyers(0.05, no_slots_);
    ASSERT_EQ(food_.arrived.size(), 1u);
    EXPECT_EQ(food_.arrived[0], 3);
}

TEST_F(FoodTest, PickupsKeepTheirAgeWhereTheyLieAndOnlyNewOnesPopIn) {
    view_.pickup_pos = {{0.0f, 0.0f}, {300.0f, 0.0f}};
    view_.pickup_kind = {1, 4};
    view_.pickup_count = 2;
    view_.pickups_version = 1;
    // With a zero step the age stays 0, so the discs show the scale at which a pop-in starts, 0.02
    // of full size.
    food_.update_pickups(view_, 0.0);
    EXPECT_EQ(food_.pickups_popping(), 2);
    EXPECT_FLOAT_EQ(food_.pickup_disc(0)->scale.x, static_cast<float>(food_.disc_world() * 0.02));
    // Thirty frames make 0.5 s, just past the 0.45 s that the ages are compared with below.
    for (int i = 0; i < 30; ++i)
        food_.update_pickups(view_, 1.0 / 60.0);
    EXPECT_EQ(food_.pickups_popping(), 0);
    EXPECT_FLOAT_EQ(food_.pickup_disc(1)->scale.x, static_cast<float>(food_.disc_world()));
    // One taken, one added, in another order: the one that stays keeps its size.
    view_.pickup_pos = {{-200.0f, 50.0f}, {300.5f, 0.2f}};
    view_.pickup_kind = {2, 4};
    view_.pickups_version = 2;
    food_.update_pickups(view_, 0.0);
    EXPECT_EQ(food_.pickups_in_use(), 2);
    EXPECT_EQ(food_.pickups_popping(), 1);
    EXPECT_LT(food_.pickup_age(0), 0.45);
    EXPECT_GE(food_.pickup_age(1), 0.45);
    EXPECT_FLOAT_EQ(food_.pickup_disc(1)->scale.x, static_cast<float>(food_.disc_world()));
    // 0.2 - 6 = -5.8: the kept pickup takes over the new coordinates, and only its age comes from
    // before.
    EXPECT_FLOAT_EQ(food_.pickup_disc(1)->position.y, -5.8f);  // 6 above where it lies
    EXPECT_FLOAT_EQ(food_.pickup_glow(1)->position.y, 6.2f);   // 6 below
    food_.reset();
    view_.pickups_version = 3;
    food_.update_pickups(view_, 0.0);
    EXPECT_EQ(food_.pickups_popping(), 2);  // after a reset every pickup pops in again
}

TEST_F(FoodTest, GlowsShowOnlyAtTheHighTier) {
    // Set before any pickup exists, so glows created later must start hidden too.
    food_.apply_quality(false);
    view_.pickup_pos = {{0.0f, 0.0f}};
    view_.pickup_kind = {3};
    view_.pickup_count = 1;
    view_.pickups_version = 1;
    food_.update_pickups(view_, 0.0);
    EXPECT_TRUE(food_.pickup_disc(0)->visible());
    EXPECT_FALSE(food_.pickup_glow(0)->visible());
    view_.pickup_pos.push_back({90.0f, 0.0f});
    view_.pickup_kind.push_back(1);
    view_.pickup_count = 2;
    view_.pickups_version = 2;
    food_.update_pickups(view_, 0.0);
    EXPECT_FALSE(food_.pickup_glow(1)->visible());
    // Switching the tier reaches glows that already exist, without another pickup update.
    food_.apply_quality(true);
    EXPECT_TRUE(food_.pickup_glow(0)->visible());
    EXPECT_TRUE(food_.pickup_glow(1)->visible());
}

class FoodPixels : public WorldFixture {};

TEST_F(FoodPixels, APelletAndAPickupAreDrawnWhereTheyLie) {
    ScriptedView& view = new_view();
    view.local_id = 1;
    view.add(1, {0.0f, 0.0f}, 0);
    // An apple pellet left of the centre, a shield pickup to the right.
    Vec2 apple{-60.0f, 0.0f};
    // The sprite depends on position and value, so this steps left until cell 0, the apple, comes
    // up. The value 1.0 here must match the one given to the pellet below.
    while (RenderAssets::food_cell(apple, 1.0) != 0)
        apple.x -= 1.0f;
    view.set_pellets({apple}, {1.0f});
    view.pickup_pos = {{60.0f, 0.0f}};
    view.pickup_kind = {1};
    view.pickup_count = 1;
    view.pickups_version = 1;
    // The deleter does nothing because the view is only borrowed here; a normal shared pointer
    // would delete an object it doesn't own.
    renderer_->bind(std::shared_ptr<WorldView>(&view, [](WorldView*) {}));
    // Lets the pop-in finish, since the ring and disc samples below assume full size. At 60 frames
    // a second, 40 frames are about 0.67 s.
    frames(view, 40);
    const gfx::Image img = draw();
    // The pellet: the apple's centre from the food atlas.
    const gfx::Image sprite = *gfx::Image::load("assets/items/apple.png");
    const Rgba want = pixel(sprite, 128, 128);
    const gfx::Vec2 p = screen(apple);
    const Rgba got = pixel(img, static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_TRUE(near_rgb(got, want, 40));
    // The pickup: its ring in the power's colour at 0.57 of the token's half-width.
    const double half = renderer_->food().disc_world() * 0.5;
    // The pickup lies at y = 0 but its disc is drawn 6 units higher, hence the -6.
    const gfx::Vec2 ring = screen(Vec2::of(60.0 + 0.57 * half, -6.0));
    const Rgba r = pixel(img, static_cast<int>(ring.x), static_cast<int>(ring.y));
    EXPECT_TRUE(near_rgb(r, rgb_of(GameConfig::power_color(PowerUp::SHIELD)), 40));
    // Its disc is white around the icon's edge.
    const gfx::Vec2 disc = screen(Vec2::of(60.0 + 0.46 * half, -6.0));
    const Rgba w = pixel(img, static_cast<int>(disc.x), static_cast<int>(disc.y));
    // The smallest channel must pass, so a bright but tinted colour would fail.
    EXPECT_GT(std::min({w.r, w.g, w.b}), 200);
}

}  // namespace
}  // namespace zibble::test
