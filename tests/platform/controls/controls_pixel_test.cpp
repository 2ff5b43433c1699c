/*
 * Lays out controls in a 64 by 64 scene, renders it on white and samples single pixels to see
 * where the drawing landed. The window and the image have the same size, so a pixel position is
 * also a position in the scene. Solid textures make each sampled point plainly red or white, and
 * points are chosen well away from edges. Some tests also check the computed rectangles and
 * minimum sizes, which need no rendering.
 */
#include <memory>
#include <numbers>

#include "../gfx/gl_fixture.h"
#include "../gfx/pixel_helpers.h"
#include "platform/controls/button.h"
#include "platform/controls/texture_rect.h"
#include "platform/engine/scene_tree.h"
#include "platform/engine/screen_layer.h"
#include "platform/gfx/frame_renderer.h"

namespace zibble::controls {
namespace {

using gfx::Image;
using gfx::RenderTarget;
using gfx::Texture;
using gfx::test::kRed;
using gfx::test::kWhite;
using gfx::test::near_pixel;

// Holds one tree with one screen layer for each test. The base SetUp runs first, before anything
// else is prepared. The layer pointer does not own anything: the tree does, and the same goes for
// the pointers that add_child returns.
class ControlPixels : public gfx::test::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        tree.viewport().set_window_size(64, 64);
        layer = tree.root()->add_child(std::make_unique<ScreenLayer>("Ui", 10));
    }
    Image frame() { return gfx::test::render_tree(renderer, tree, 64, 64, Color::white()); }
    static std::shared_ptr<Texture> solid(int w, int h, Color c) {
        Image img(w, h);
        img.fill(c);
        return Texture::create(img, {});
    }

    SceneTree tree;
    ScreenLayer* layer = nullptr;
    gfx::FrameRenderer renderer;
};

// A control that paints a square much larger than itself.
class Spill : public Control {
  public:
    // Covers 300 by 300 from -100, more than the whole window, so any white left near the control
    // is the work of clipping.
    void on_draw(Canvas& c) override { c.draw_rect(Rect2(-100, -100, 300, 300), Color(1, 0, 0)); }
};

TEST_F(ControlPixels, TextureRectStretchModes) {
    auto* tr = layer->add_child(std::make_unique<TextureRect>(solid(20, 10, Color(1, 0, 0))));
    tr->set_rect(Rect2(0, 0, 10, 10));  // smaller than the image: grows to it without expand
    tr->layout({64, 64});
    EXPECT_EQ(tr->size(), Vec2(20, 10));
    tr->expand = true;
    tr->set_rect(Rect2(8, 8, 40, 40));
    tr->stretch_mode = TextureRect::Stretch::KeepAspectCentered;
    // Called by hand because placement() is checked before any frame has been rendered.
    tr->layout({64, 64});
    Rect2 dst, src;
    ASSERT_TRUE(tr->placement(dst, src));
    // The 20 by 10 image doubles to 40 by 20 and is centred: (40 - 20) / 2 = 10 from the top. With
    // the control at 8, that is rows 18 to 38 of the window.
    EXPECT_EQ(dst, Rect2(0, 10, 40, 20));
    Image img = frame();
    EXPECT_TRUE(near_pixel(img, 28, 28, kRed));
    EXPECT_TRUE(near_pixel(img, 28, 12, kWhite));  // above the letterboxed image
    EXPECT_TRUE(near_pixel(img, 28, 44, kWhite));
    tr->stretch_mode = TextureRect::Stretch::KeepAspectCovered;
    ASSERT_TRUE(tr->placement(dst, src));
    // Covering 40 by 40 takes a scale of 4, which makes the image 80 wide. Only 10 of its 20
    // columns fit, starting at (20 - 10) / 2 = 5.
    EXPECT_EQ(dst, Rect2(0, 0, 40, 40));
    EXPECT_EQ(src, Rect2(5, 0, 10, 10));  // the middle square of the image
    tr->texture.reset();
    EXPECT_FALSE(tr->placement(dst, src));
    EXPECT_EQ(tr->get_minimum_size(), Vec2());
}

TEST_F(ControlPixels, ContentScaleDrawsChildrenScaledAboutTheTopLeft) {
    auto* holder = layer->add_child(std::make_unique<Control>("Holder"));
    holder->set_rect(Rect2(8, 8, 48, 48));
    holder->content_scale = 0.5f;
    auto* tr = holder->add_child(std::make_unique<TextureRect>(solid(4, 4, Color(1, 0, 0))));
    tr->expand = true;
    // The holder's corner plus half the child's offset: 8 + 16 * 0.5 = 16, and the side shrinks
    // from 32 to 16.
    tr->set_rect(Rect2(16, 16, 32, 32));  // drawn from (16, 16) to (32, 32)
    Image img = frame();
    // Scaling about the centre would draw from 28 to 44 and leave this point white.
    EXPECT_TRUE(near_pixel(img, 20, 20, kRed));
    EXPECT_TRUE(near_pixel(img, 30, 30, kRed));
    // Without the scale the child would reach from 24 to 56 and cover this point.
    EXPECT_TRUE(near_pixel(img, 40, 40, kWhite));
    EXPECT_TRUE(near_pixel(img, 12, 12, kWhite));
}

// A bar whose right end is marked: the drawing turns it clockwise about its
// centre, with its children, and its rectangle stays as laid out.
TEST_F(ControlPixels, DrawRotationTurnsTheDrawingClockwiseAboutThePivot) {
    auto* bar = layer->add_child(std::make_unique<Control>("Bar"));
    bar->set_rect(Rect2(12, 28, 40, 8));
    auto* end = bar->add_child(std::make_unique<TextureRect>(solid(4, 4, Color(1, 0, 0))));
    end->expand = true;
    end->set_rect(Rect2(30, 0, 10, 8));
    Image img = frame();
    EXPECT_TRUE(near_pixel(img, 47, 32, kRed));  // unturned: the mark at the right
    // The bar's centre is (32, 32) and the mark sits 15 to the right of it. With y pointing down,
    // a clockwise quarter turn moves that offset to 15 below.
    bar->draw_rotation = std::numbers::pi_v<float> * 0.5f;
    img = frame();
    EXPECT_TRUE(near_pixel(img, 47, 32, kWhite));
    EXPECT_TRUE(near_pixel(img, 32, 47, kRed));    // a quarter turn clockwise: below
    EXPECT_TRUE(near_pixel(img, 32, 17, kWhite));  // not above
    // The turn affects drawing only, so layout still sees the bar lying flat.
    EXPECT_EQ(bar->global_rect(), Rect2(12, 28, 40, 8));
}

TEST_F(ControlPixels, ClipContentsAndOpacity) {
    auto* clip = layer->add_child(std::make_unique<Control>());
    clip->set_rect(Rect2(16, 16, 16, 16));
    clip->clip_contents = true;
    clip->add_child(std::make_unique<Spill>());
    auto* faded = layer->add_child(std::make_unique<Spill>());
    faded->set_rect(Rect2(0, 0, 8, 8));
    faded->clip_contents = true;  // its own drawing is clipped too
    faded->opacity = 0.5f;
    Image img = frame();
    EXPECT_TRUE(near_pixel(img, 20, 20, kRed));
    // The clip area runs from 16 up to 32, so column 31 is the last one painted and 33 is outside.
    EXPECT_TRUE(near_pixel(img, 31, 31, kRed));
    EXPECT_TRUE(near_pixel(img, 33, 20, kWhite));
    EXPECT_TRUE(near_pixel(img, 40, 40, kWhite));
    // Half red over white: red stays at 255, while green and blue fall to about 128.
    EXPECT_TRUE(near_pixel(img, 4, 4, {255, 128, 128, 255}));
    EXPECT_TRUE(near_pixel(img, 10, 4, kWhite));
}

TEST_F(ControlPixels, ButtonIconShrinksToTheMaximumWidth) {
    auto* b = layer->add_child(std::make_unique<Button>(""));
    b->icon = solid(80, 40, Color(0, 0, 1));
    // An empty style box adds no margins, so the minimum size is that of the icon alone.
    b->add_stylebox_override("normal", std::make_shared<StyleBoxEmpty>());
    EXPECT_EQ(b->get_minimum_size(), Vec2(80, 40));
    b->add_constant_override("icon_max_width", 40);
    // Halving the width to 40 halves the height as well, so the icon keeps its 2 to 1 shape.
    EXPECT_EQ(b->icon_size(), Vec2(40, 20));
    EXPECT_EQ(b->get_minimum_size(), Vec2(40, 20));
}

}  // namespace
}  // namespace zibble::controls
