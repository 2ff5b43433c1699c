#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/leaderboard_entry.h"
#include "platform/controls/control.h"
#include "platform/gfx/texture.h"
#include "ui/kit/ui_chunky_box.h"

namespace zibble::ui {

// The three-step podium at the end of a Rush round: second, first and third
// from left to right rise one after another, each carrying the player's head
// (bobbing and tilting), name and mass; a crown and a trophy for the winner;
// the local player's name in yellow.
class UiPodium : public controls::Control {
  public:
    static constexpr std::array<int, 3> ORDER = {1, 0, 2};  // place per column
    static constexpr std::array<float, 3> HEIGHTS = {270.0f, 205.0f, 170.0f};

    UiPodium();

    void set_ranking(const std::vector<LeaderboardEntry>& ranking, int64_t local_id);

    // A column's rectangle at the current time (column 0 is the left one).
    Rect2 column_rect(int slot) const;
    // How far a place's column has risen (0..1, eased).
    float rise(int place) const;
    const std::vector<LeaderboardEntry>& entries() const { return entries_; }

    void process(double delta) override;
    void on_draw(Canvas& canvas) override;

  private:
    float size_factor() const;

    std::array<std::shared_ptr<UiChunkyBox>, 3> boxes_;
    std::shared_ptr<gfx::Texture> trophy_, crown_;
    std::vector<LeaderboardEntry> entries_;
    int64_t local_id_ = -1;
    double t_ = 0.0;
};

}  // namespace zibble::ui
