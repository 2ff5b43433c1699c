#pragma once

#include <gtest/gtest.h>

#include "platform/engine/scene_tree.h"

namespace zibble::ui::test {

// A scene tree that is the app's, for app-wide facades. (The game's
// resources come from the source tree for the whole test program.)
class KitTest : public ::testing::Test {
  protected:
    void SetUp() override { previous_main_ = SceneTree::set_main(&tree); }
    void TearDown() override { SceneTree::set_main(previous_main_); }

    SceneTree tree;

  private:
    SceneTree* previous_main_ = nullptr;
};

}  // namespace zibble::ui::test
