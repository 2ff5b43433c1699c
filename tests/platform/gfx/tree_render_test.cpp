#include <memory>
#include <optional>

#include "gl_fixture.h"
#include "pixel_helpers.h"
#include "platform/engine/scene_tree.h"
#include "platform/engine/screen_layer.h"
#include "platform/gfx/frame_renderer.h"
#include "platform/gfx/node2d.h"
#include "platform/gfx/offscreen_view.h"

namespace zibble::gfx::test {
namespace {

// Draws trees into a 64x64 target, cleared white once per test.
class TreePixels : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        target_ = RenderTarget::create(64, 64);
        ASSERT_TRUE(target_);
        target_->clear(Color::white());
        renderer_.emplace();
    }
    void TearDown() override {
        renderer_.reset();
        target_.reset();
        GlTest::TearDown();
    }

    // Renders `frames` frames of the tree into the target and reads it back.
    Image render(SceneTree& tree, int frames = 1) {
        target_->bind();
        for (int i = 0; i < frames; ++i)
            renderer_->render(tree, target_->size());
        target_->unbind();
        return target_->read_image();
    }

    std::unique_ptr<RenderTarget> target_;
    std::optional<FrameRenderer> renderer_;
};

// A square drawn by a node: `size` units wide around its origin.
std::unique_ptr<CustomDraw> square(float size, Color c) {
    return std::make_unique<CustomDraw>([size, c](Canvas& canvas, DrawContext&) {
        canvas.draw_rect(Rect2(-size / 2, -size / 2, size, size), c);
    });
}

TEST_F(TreePixels, WorldThroughCameraThenLayersInOrder) {
    SceneTree tree;
    tree.viewport().set_window_size(64, 64);
    // The world: a camera zoomed 2x on (100, 100) and a red square of 8 units there.
    auto* cam = tree.root()->add_child(std::make_unique<CameraNode>());
    cam->position = {100, 100};
    cam->zoom = 2.0f;
    auto* world = tree.root()->add_child(square(8, Color(1, 0, 0)));
    world->position = {100, 100};
    // Two layers: the higher order draws on top, whatever the tree order.
    auto* top = tree.root()->add_child(std::make_unique<ScreenLayer>("Top", 20));
    auto* low = tree.root()->add_child(std::make_unique<ScreenLayer>("Low", 10));
    auto* blue = top->add_child(square(10, Color(0, 0, 1)));
    blue->position = {10, 10};
    auto* green = low->add_child(square(10, Color(0, 1, 0)));
    green->position = {14, 10};
    // A child inherits its parent's transform and colour.
    auto* parent = low->add_child(std::make_unique<Node2D>());
    parent->position = {50, 50};
    parent->modulate = Color(1, 1, 1, 0.5f);
    parent->add_child(square(6, Color(0, 0, 0)));

    Image img = render(tree);
    EXPECT_TRUE(near_pixel(img, 32, 32, kRed));  // the world square, centred
    EXPECT_TRUE(near_pixel(img, 39, 32, kRed));  // 8 units at zoom 2: 16 pixels
    EXPECT_TRUE(near_pixel(img, 41, 32, kWhite));
    EXPECT_TRUE(near_pixel(img, 12, 10, {0, 0, 255, 255}));  // the higher layer wins
    EXPECT_TRUE(near_pixel(img, 17, 10, {0, 255, 0, 255}));
    EXPECT_TRUE(near_pixel(img, 50, 50, {128, 128, 128, 255}));
    EXPECT_EQ(CameraNode::current(&tree), cam);
}

TEST_F(TreePixels, ZIndexOrdersDrawingWithinTheWorld) {
    SceneTree tree;
    tree.viewport().set_window_size(64, 64);
    auto* cam = tree.root()->add_child(std::make_unique<CameraNode>());
    cam->position = {32, 32};
    // Tree order red, green, blue at one spot; red is raised above both.
    auto* red = tree.root()->add_child(square(20, Color(1, 0, 0)));
    red->position = {16, 16};
    red->z_index = 1;
    auto* green = tree.root()->add_child(square(20, Color(0, 1, 0)));
    green->position = {20, 16};
    auto* blue = tree.root()->add_child(square(20, Color(0, 0, 1)));
    blue->position = {24, 16};
    // A floor under the camera at the absolute order -100 goes beneath
    // everything, its later siblings included; a child of the raised red
    // square inherits its z.
    auto* floor = cam->add_child(square(64, Color(0, 0, 0)));
    floor->z_index = -100;
    floor->z_as_relative = false;
    auto* dot = red->add_child(square(4, Color(1, 1, 0)));
    dot->position = {10, 0};  // at (26, 16), over green and blue
    auto* later = tree.root()->add_child(square(8, Color(1, 0, 1)));
    later->position = {48, 48};

    Image img = render(tree);
    EXPECT_TRUE(near_pixel(img, 22, 16, kRed));                // red above green and blue
    EXPECT_TRUE(near_pixel(img, 30, 16, {0, 0, 255, 255}));    // blue above green
    EXPECT_TRUE(near_pixel(img, 26, 16, {255, 255, 0, 255}));  // the child rides with red
    EXPECT_TRUE(near_pixel(img, 48, 48, {255, 0, 255, 255}));  // above the floor
    EXPECT_TRUE(near_pixel(img, 48, 30, {0, 0, 0, 255}));      // the floor itself
}

TEST_F(TreePixels, OffscreenViewDrawsItsSubtreeIntoItsOwnPicture) {
    SceneTree tree;
    tree.viewport().set_window_size(64, 64);
    auto* view = tree.root()->add_child(std::make_unique<OffscreenView>(40, 20, "Card"));
    view->background = Color(0, 0, 1);
    auto* red = view->add_child(square(10, Color(1, 0, 0)));
    red->position = {30, 10};  // in the picture's pixels
    EXPECT_TRUE(view->read_image().empty());

    // Nothing of it reaches the screen.
    Image screen = render(tree, 2);
    EXPECT_TRUE(near_pixel(screen, 30, 10, kWhite));
    EXPECT_TRUE(near_pixel(screen, 5, 5, kWhite));
    EXPECT_EQ(view->frames_drawn(), 2);
    Image card = view->read_image();
    ASSERT_EQ(card.width(), 40);
    ASSERT_EQ(card.height(), 20);
    EXPECT_TRUE(near_pixel(card, 30, 10, kRed));
    EXPECT_TRUE(near_pixel(card, 5, 5, {0, 0, 255, 255}));
    // Inactive, it keeps its last picture.
    view->active = false;
    render(tree);
    EXPECT_EQ(view->frames_drawn(), 2);
}

}  // namespace
}  // namespace zibble::gfx::test
