/*
 * Plays a benchmark match through the renderer for two simulated seconds and checks that at least
 * one thing was drawn.
 */
#include "render/world_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/gfx/pixel_helpers.h"
#include "view/local_world_view.h"
#include "world_fixture.h"

namespace zibble::test {
namespace {

class WorldRendererTest : public WorldFixture {};

TEST_F(WorldRendererTest, DrawsTheBenchmarkMatch) {
    auto view = LocalWorldView::new_bench(12345);
    // With ZIBBLE_SHOT set to a path, the picture is also saved there, at 1280 by 720.
    const char* out = std::getenv("ZIBBLE_SHOT");
    if (out) tree_->viewport().set_window_size(1280, 720);
    renderer_->bind(view);
    frames(*view, 120);
    gfx::Image img = out ? draw(Color::black(), 1280, 720) : draw();
    if (out) img.save_png(out);
    EXPECT_GT(renderer_->slots().drawn_count(), 0);
}

}  // namespace
}  // namespace zibble::test
