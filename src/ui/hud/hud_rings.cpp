/*
 * Maps a snake's one or two active powers onto two ring widgets. A power keeps its ring for as
 * long as it lasts, even if the snake lists its powers in another order. Sequence numbers record
 * which ring was filled later, and that one sits a step to the right. Each update works out the
 * current kinds, frees and assigns rings when they change, then refreshes the time left and the
 * hits.
 */
#include "ui/hud/hud_rings.h"

#include "ui/widgets/ui_power_ring.h"
#include "view/world_view.h"

namespace zibble::ui {

HudRings::HudRings(UiPowerRing* first, UiPowerRing* second) : rings_{first, second} {}

// Pins both rings to the bottom left. A width of 168 gives a height of about 220 and a step of
// about 158, slightly less than the width, so neighbouring rings overlap a little.
void HudRings::size(float w) {
    const float h = 1.31f * w;
    step_ = 0.94f * w;
    for (UiPowerRing* r : rings_) {
        r->custom_minimum_size = {w, h};
        r->anchor_left = r->anchor_right = 0.0f;
        r->anchor_top = r->anchor_bottom = 1.0f;
        r->offset_left = 0.0f;
        r->offset_right = w;
        r->offset_top = -h;
        r->offset_bottom = 0.0f;
    }
}

void HudRings::reset() {
    for (UiPowerRing* r : rings_)
        r->set_state(PowerUp::NONE, 0.0, 1.0);
    kind_ = {PowerUp::NONE, PowerUp::NONE};
    k1_ = k2_ = PowerUp::NONE;
}

void HudRings::assign(PowerUp kind) {
    // Does nothing for no power or for one that already has a ring, so callers may pass every
    // current kind on each change.
    if (kind == PowerUp::NONE || kind_[0] == kind || kind_[1] == kind) return;
    const std::size_t i = kind_[0] == PowerUp::NONE ? 0 : 1;
    if (kind_[i] != PowerUp::NONE) return;
    kind_[i] = kind;
    seq_[i] = next_seq_++;
    // The ring jumps straight to its place; otherwise a reused one would slide in from where its
    // last power left it.
    rings_[i]->slide_x = kind_[1 - i] != PowerUp::NONE ? step_ : 0.0f;
    rings_[i]->snap_x();
}

void HudRings::update(const SnakeView* snake, bool alive) {
    PowerUp k1 = PowerUp::NONE, k2 = PowerUp::NONE;
    double t2 = 0.0, d2 = 1.0;
    if (alive && snake) {
        k1 = snake->power;
        if (k1 != PowerUp::NONE && snake->powers.size() > 1) {
            const PowerView& second = snake->powers[1];
            k2 = second.kind;
            // The same kind listed twice takes one ring, with the first entry's time.
            if (k2 == k1) {
                k2 = PowerUp::NONE;
            } else {
                t2 = second.time_left;
                d2 = second.duration;
            }
        }
    }
    // Skips idle frames, but lets one more update through after the last power ends so that its
    // ring is cleared.
    if (k1 == PowerUp::NONE && !power_shown_) return;
    power_shown_ = k1 != PowerUp::NONE;

    if (k1 != k1_ || k2 != k2_) {
        k1_ = k1;
        k2_ = k2;
        // Ended powers give up their rings before new ones are assigned; with both rings taken, a
        // new power would find no place.
        for (std::size_t i = 0; i < 2; ++i) {
            if (kind_[i] == PowerUp::NONE || kind_[i] == k1 || kind_[i] == k2) continue;
            kind_[i] = PowerUp::NONE;
            rings_[i]->set_state(PowerUp::NONE, 0.0, 1.0);
        }
        assign(k1);
        assign(k2);
        const bool both = kind_[0] != PowerUp::NONE && kind_[1] != PowerUp::NONE;
        for (std::size_t i = 0; i < 2; ++i) {
            if (kind_[i] == PowerUp::NONE) continue;
            // If the left ring's power ends, the other slides from step_ to 0. A power that then
            // takes the freed ring has the higher number and goes to the right.
            rings_[i]->slide_x = both && seq_[i] > seq_[1 - i] ? step_ : 0.0f;
        }
    }

    if (!snake) return;
    for (std::size_t i = 0; i < 2; ++i) {
        if (kind_[i] == PowerUp::NONE) continue;
        if (kind_[i] == k1)
            rings_[i]->set_state(k1, snake->power_time_left, snake->power_duration);
        else
            rings_[i]->set_state(k2, t2, d2);
        // Only a punch ring shows a count; -1 stands for none.
        rings_[i]->set_hits(kind_[i] == PowerUp::PUNCH ? snake->punch_hits_left : -1);
    }
}

}  // namespace zibble::ui
