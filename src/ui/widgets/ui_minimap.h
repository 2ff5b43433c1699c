#pragma once

#include <optional>
#include <vector>

#include "core/leaderboard_entry.h"
#include "platform/controls/control.h"
#include "ui/kit/ui_types.h"

namespace zibble {
class WorldView;
}

namespace zibble::ui {

// The round map of the arena: pickups as coloured dots, a few rivals in
// their skin colour, the leader with a pulsing gold ring and a crown, the
// local nemesis with a pulsing red ring and the local snake as an arrow
// along its heading. Its scale follows the largest arena seen since the last
// reset, so a shrinking Rush arena is seen shrinking inside the map.
class UiMinimap : public controls::Control {
  public:
    static constexpr int MAX_DOTS = 8;
    static constexpr int MAX_PICKUPS = 24;
    static constexpr double PULSE_FPS = 12.0;

    UiMinimap();

    void reset_scale();
    void update_from(WorldView& view, const std::vector<LeaderboardEntry>& board);

    struct Dot {
        Vec2 pos;  // world units
        Color color;
    };
    // The markers of the last update.
    const std::vector<Dot>& rivals() const { return rivals_; }
    const std::vector<Dot>& pickups() const { return pickups_; }
    const std::optional<Vec2>& leader() const { return leader_; }
    bool leader_is_local() const { return leader_local_; }
    const std::optional<Vec2>& nemesis() const { return nemesis_; }
    const std::optional<Vec2>& local() const { return local_; }
    double reference_radius() const { return reference_; }
    double arena_radius() const { return arena_; }
    int redraws() const { return redraws_; }

    // Where a world point lands on the map drawn in this control.
    Vec2 map_point(Vec2 world) const;

    void process(double delta) override;
    void on_draw(Canvas& canvas) override;

  private:
    double arena_ = 2000.0;
    double reference_ = 2000.0;
    std::vector<Dot> rivals_, pickups_;
    std::optional<Vec2> leader_, nemesis_, local_;
    bool leader_local_ = false;
    double heading_ = 0.0;
    double t_ = 0.0, since_redraw_ = 0.0, drawn_t_ = 0.0;
    int redraws_ = 0;
};

}  // namespace zibble::ui
