#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/controls/control.h"
#include "platform/engine/scene_tree.h"
#include "platform/engine/screen_layer.h"

namespace zibble::ui::test {

// Widgets on a stepped clock: a tree that is the app's, with one screen
// layer; time passes only through step().
class WidgetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = SceneTree::set_main(&tree);
        tree.viewport().set_window_size(1280, 720);
        layer = tree.root()->add_child(std::make_unique<ScreenLayer>("Hud", 10));
    }
    void TearDown() override { SceneTree::set_main(previous_); }

    template <typename T>
    T* add(std::unique_ptr<T> w, controls::Rect2 r) {
        T* raw = layer->add_child(std::move(w));
        raw->set_rect(r);
        raw->layout({1280, 720});
        return raw;
    }
    // Frames of `dt` until `seconds` have passed.
    void step(double seconds, double dt = 1.0 / 60) {
        const int n = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i)
            tree.iteration(dt);
    }
    void send(InputEvent e) { tree.dispatch_input(e); }

    SceneTree tree;
    ScreenLayer* layer = nullptr;

  private:
    SceneTree* previous_ = nullptr;
};

}  // namespace zibble::ui::test
