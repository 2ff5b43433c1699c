/*
 * Provides the defaults of a view without a world: no snakes, an empty leaderboard, rank 0 and
 * requests that do nothing. Subclasses override what they support and may point the pellet arrays
 * at storage of their own.
 */
#include "view/world_view.h"

namespace zibble {

WorldView::WorldView()
    : pellet_pos_(&own_pellet_pos_),
      pellet_value_(&own_pellet_value_),
      pellet_color_(&own_pellet_color_) {}

WorldView::~WorldView() = default;

void WorldView::update(double /*delta*/) {}

const WorldView::SnakeList& WorldView::get_snakes() {
    return empty_snakes();
}

std::shared_ptr<const SnakeView> WorldView::get_snake(int64_t /*id*/) {
    return nullptr;
}

const WorldView::Leaderboard& WorldView::get_leaderboard(int /*top*/) {
    return empty_leaderboard();
}

int WorldView::local_rank() {
    return 0;
}

void WorldView::send_input(double /*target_angle*/, bool /*boost*/) {}

void WorldView::request_respawn() {}

void WorldView::request_nuke() {}

void WorldView::close() {}

// Only the addresses are kept, so the bound vectors must outlive their use here or be unbound
// first. A null argument returns that array to the view's own vector, so the pointers are never
// null.
void WorldView::bind_pellet_arrays(const std::vector<Vec2>* pos, const std::vector<float>* value,
                                   const std::vector<Color>* color) {
    pellet_pos_ = pos ? pos : &own_pellet_pos_;
    pellet_value_ = value ? value : &own_pellet_value_;
    pellet_color_ = color ? color : &own_pellet_color_;
}

const WorldView::SnakeList& WorldView::empty_snakes() {
    static const SnakeList empty;
    return empty;
}

const WorldView::Leaderboard& WorldView::empty_leaderboard() {
    static const Leaderboard empty;
    return empty;
}

}  // namespace zibble
