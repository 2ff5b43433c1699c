#pragma once

#include <array>
#include <cstdint>

#include "core/game_config.h"

namespace zibble {
struct SnakeView;
}

namespace zibble::ui {

class UiPowerRing;

// Keeps the two power rings at the bottom left in step with the local
// snake's active powers: the older power's ring at the left edge, a second
// power's ring one step to its right; when the older one ends its ring pops
// out and the other glides to the edge. A punch ring shows the hits left.
class HudRings {
  public:
    HudRings(UiPowerRing* first, UiPowerRing* second);

    // Width of a ring (its height is 1.31 times that); the step is 0.94 times it.
    void size(float width);
    float step() const { return step_; }
    // Both rings empty, no kinds remembered (a new binding).
    void reset();
    // Every frame: the local snake (or none) and whether it is alive.
    void update(const SnakeView* snake, bool alive);

    PowerUp kind(int ring) const { return kind_[static_cast<std::size_t>(ring & 1)]; }

  private:
    void assign(PowerUp kind);

    std::array<UiPowerRing*, 2> rings_;
    std::array<PowerUp, 2> kind_{PowerUp::NONE, PowerUp::NONE};
    std::array<int64_t, 2> seq_{0, 0};
    int64_t next_seq_ = 1;
    PowerUp k1_ = PowerUp::NONE, k2_ = PowerUp::NONE;
    bool power_shown_ = true;
    float step_ = 157.92f;
};

}  // namespace zibble::ui
