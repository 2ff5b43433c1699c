#include "sim/bot_view.h"

#include <algorithm>
#include <cmath>

#include "sim/game_sim.h"

namespace zibble {
namespace {
// Below this many snakes a plain walk over all of them is cheaper than a grid.
constexpr std::size_t kGridFrom = 64;
constexpr double kHeadCell = 256.0;
constexpr int kMaxCellsPerAxis = 128;
}  // namespace

void BotPassView::prepare(const GameSim& world) {
    if (!open_ || !filled_) fill(world);
    filled_ = open_;
}

void BotPassView::fill(const GameSim& world) {
    entries_.clear();
    max_speed_ = 0.0;
    max_radius_ = 0.0;
    for (const auto& p : world.snake_list()) {
        const SimSnake& s = *p;
        if (!s.alive) continue;
        // Written in place: an entry built aside and copied in is read back
        // wider than its flags were written, a stall for every snake.
        Entry& e = entries_.emplace_back();
        const Vec2 h = s.head();
        e.x = h.x;
        e.y = h.y;
        e.angle = s.angle;
        e.speed = world.speed_of(s, s.boosting);
        e.mass = s.mass;
        e.radius = s.radius;
        e.id = s.id;
        e.snake = &s;
        e.is_bot = s.is_bot;
        e.shielded = s.has_power(PowerUp::SHIELD);
        e.can_kill = s.can_kill();
        e.is_safe = s.is_safe();
        max_speed_ = std::max(max_speed_, e.speed);
        max_radius_ = std::max(max_radius_, e.radius);
    }
    max_seg_hit_ = 0.0;
    for (const float h : world.seg_hit)
        max_seg_hit_ = std::max(max_seg_hit_, static_cast<double>(h));
    build_grid();
}

void BotPassView::direction(int i, double& dx, double& dy) const {
    entries_[static_cast<std::size_t>(i)].snake->heading(dy, dx);
}

void BotPassView::build_grid() {
    gridded_ = entries_.size() >= kGridFrom;
    if (!gridded_) return;
    double max_x = entries_[0].x, max_y = entries_[0].y;
    min_x_ = max_x;
    min_y_ = max_y;
    for (const Entry& e : entries_) {
        min_x_ = std::min(min_x_, e.x);
        min_y_ = std::min(min_y_, e.y);
        max_x = std::max(max_x, e.x);
        max_y = std::max(max_y, e.y);
    }
    const double span = std::max({max_x - min_x_, max_y - min_y_, 1.0});
    const double cell = std::max(kHeadCell, span / kMaxCellsPerAxis);
    inv_cell_ = 1.0 / cell;
    cols_ = static_cast<int>(std::floor((max_x - min_x_) * inv_cell_)) + 1;
    rows_ = static_cast<int>(std::floor((max_y - min_y_) * inv_cell_)) + 1;
    cols_ = std::clamp(cols_, 1, kMaxCellsPerAxis + 1);
    rows_ = std::clamp(rows_, 1, kMaxCellsPerAxis + 1);
    // Counting sort by cell; entries enter in ascending order, so every cell
    // lists its entries in ascending order.
    const std::size_t cells = static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_);
    cell_start_.assign(cells + 1, 0);
    cell_of_.resize(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const int32_t c = row(entries_[i].y) * cols_ + col(entries_[i].x);
        cell_of_[i] = c;
        cell_start_[static_cast<std::size_t>(c) + 1] += 1;
    }
    for (std::size_t c = 0; c < cells; ++c)
        cell_start_[c + 1] += cell_start_[c];
    by_cell_.resize(entries_.size());
    // cell_start_[c] serves as the fill cursor of cell c, then is moved back.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const auto c = static_cast<std::size_t>(cell_of_[i]);
        by_cell_[static_cast<std::size_t>(cell_start_[c]++)] =
            CellEntry{entries_[i].x, entries_[i].y, static_cast<int32_t>(i)};
    }
    for (std::size_t c = cells; c > 0; --c)
        cell_start_[c] = cell_start_[c - 1];
    cell_start_[0] = 0;
}

int BotPassView::col(double x) const {
    const double c = std::floor((x - min_x_) * inv_cell_);
    if (!(c > 0.0)) return 0;
    return c >= cols_ - 1 ? cols_ - 1 : static_cast<int>(c);
}

int BotPassView::row(double y) const {
    const double r = std::floor((y - min_y_) * inv_cell_);
    if (!(r > 0.0)) return 0;
    return r >= rows_ - 1 ? rows_ - 1 : static_cast<int>(r);
}

void BotPassView::near(double x, double y, double r, std::vector<int>& out) const {
    out.clear();
    if (!gridded_) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            out.push_back(static_cast<int>(i));
        return;
    }
    const double r2 = r * r;
    const int c0 = col(x - r), c1 = col(x + r);
    const int r0 = row(y - r), r1 = row(y + r);
    for (int ry = r0; ry <= r1; ++ry) {
        // The row's cells are adjacent runs: one span from its first to its last.
        const auto row_base = static_cast<std::size_t>(ry) * static_cast<std::size_t>(cols_);
        const auto begin =
            static_cast<std::size_t>(cell_start_[row_base + static_cast<std::size_t>(c0)]);
        const auto end =
            static_cast<std::size_t>(cell_start_[row_base + static_cast<std::size_t>(c1) + 1]);
        for (std::size_t k = begin; k < end; ++k) {
            const CellEntry& e = by_cell_[k];
            const double dx = e.x - x, dy = e.y - y;
            if (dx * dx + dy * dy <= r2) out.push_back(e.index);
        }
    }
    // Usually a handful: insertion sort beats the general one there.
    if (out.size() > 32) {
        std::sort(out.begin(), out.end());
        return;
    }
    for (std::size_t i = 1; i < out.size(); ++i) {
        const int v = out[i];
        std::size_t j = i;
        for (; j > 0 && out[j - 1] > v; --j)
            out[j] = out[j - 1];
        out[j] = v;
    }
}

}  // namespace zibble
