#include "sim/sim_snake.h"

#include <algorithm>
#include <cmath>

#include "sim/bot_brain.h"

namespace zibble {

namespace {
constexpr double kCoincident = 0.0001;
}

SimSnake::SimSnake(int64_t id_, std::string_view name_, int skin_, bool is_bot_) {
    id = id_;
    name.reserve(32);  // respawned bots take new names without reallocating
    name.assign(name_);
    skin = skin_;
    is_bot = is_bot_;
    mass = GameConfig::START_MASS;
    prev_mass = GameConfig::START_MASS;
    path.min_step = SIM_PATH_STEP;
    update_size();
}

SimSnake::~SimSnake() = default;

int SimSnake::body_points(std::vector<Vec2>& out) const {
    return path.sample(spacing, body_len, GameConfig::MAX_SEGMENTS, out);
}

bool SimSnake::nuke_ready() const {
    return alive && !nuke_used && nuke_cooldown <= 0.0 && mass >= GameConfig::NUKE_MIN_MASS;
}

void SimSnake::sync_powers() {
    power_mask = 0;
    for (const auto& p : powers)
        power_mask |= power_bit(p.kind);
    sync_power_mirror();
}

void SimSnake::sync_power_mirror() {
    if (powers.empty()) {
        power = PowerUp::NONE;
        power_time = 0.0;
        power_duration = 0.0;
    } else {
        power = powers[0].kind;
        power_time = powers[0].time_left;
        power_duration = powers[0].duration;
    }
}

void SimSnake::update_size() {
    if (mass == sized_mass) return;
    sized_mass = mass;
    radius = GameConfig::radius_for_mass(mass);
    turn_rate = GameConfig::turn_rate_for_radius(radius);
    length = GameConfig::length_for_mass(mass);
    spacing = GameConfig::segment_spacing(radius);
    body_len = std::min(length, spacing * (GameConfig::MAX_SEGMENTS - 1));
    path.min_step =
        std::clamp(spacing * SIM_PATH_STEP_PER_SPACING, SIM_PATH_STEP, SIM_PATH_STEP_MAX);
}

double SimSnake::body_len_for_mass(double m) {
    double r = GameConfig::radius_for_mass(m);
    return std::min(GameConfig::length_for_mass(m),
                    GameConfig::segment_spacing(r) * (GameConfig::MAX_SEGMENTS - 1));
}

int SimSnake::trail_start_index(const SnakePath& p) {
    auto n = static_cast<int>(p.points.size());
    if (n >= 2 && p.points.back() == p.head) return n - 2;
    return n - 1;
}

int SimSnake::sample_trail(const std::vector<Vec2>& points, Vec2 from_head, int start_index,
                           double spacing, double max_length, int max_count, std::vector<Vec2>& out,
                           const Rect2& cull, double draw_margin) {
    double limit = std::floor(max_length / spacing) + 1.0;
    int cap = max_count;
    if (limit < static_cast<double>(cap)) cap = static_cast<int>(std::max(limit, 1.0));
    cap = std::max(cap, 1);
    if (out.size() < static_cast<std::size_t>(cap)) out.resize(static_cast<std::size_t>(cap));
    out[0] = from_head;
    int count = 1;
    Vec2 cur = from_head;
    double need = spacing;
    int i = std::min(start_index, static_cast<int>(points.size()) - 1);
    const bool culling = cull.has_area();
    const double left = cull.position.x, top = cull.position.y;
    const double right = left + cull.size.x, bottom = top + cull.size.y;
    int next_check = CULL_CHECK_EVERY;
    while (i >= 0 && count < cap) {
        Vec2 p = points[static_cast<std::size_t>(i)];
        double seg = cur.distance_to(p);
        if (seg <= kCoincident) {
            --i;
            continue;
        }
        if (seg >= need) {
            double f = need / seg;
            cur = Vec2::of(cur.x + (p.x - cur.x) * f, cur.y + (p.y - cur.y) * f);
            out[static_cast<std::size_t>(count++)] = cur;
            need = spacing;
            if (culling && count >= next_check) {
                next_check += CULL_CHECK_EVERY;
                double dx = std::max({left - cur.x, cur.x - right, 0.0});
                double dy = std::max({top - cur.y, cur.y - bottom, 0.0});
                double outside = std::sqrt(dx * dx + dy * dy);
                double rest = max_length - static_cast<double>(count - 1) * spacing;
                double lim = std::max(rest, CULL_TAPER_SEGS * spacing) + draw_margin;
                if (outside > lim) break;
            }
        } else {
            need -= seg;
            cur = p;
            --i;
        }
    }
    return count;
}

}  // namespace zibble
