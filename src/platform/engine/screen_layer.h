#pragma once

#include <string>

#include "platform/engine/node.h"

namespace zibble {

// A screen layer: its subtree is drawn in screen coordinates, above or below
// the world by its order, and receives pointer input in that order (the
// highest layer first). Everything not under a layer belongs to the world,
// drawn at order 0 before any layer of order 0. A layer inside another layer
// starts a group of its own; its order is absolute, not added to the outer one.
// Hiding a layer hides everything below it, nested layers included.
class ScreenLayer : public Node {
  public:
    explicit ScreenLayer(std::string name = "ScreenLayer", int order = 1)
        : Node(std::move(name)), order_(order) {}

    int order() const { return order_; }
    void set_order(int order) { order_ = order; }

  private:
    int order_;
};

}  // namespace zibble
