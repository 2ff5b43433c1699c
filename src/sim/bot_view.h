#pragma once

#include <cstdint>
#include <vector>

namespace zibble {

class GameSim;
class SimSnake;

// What a think reads of every live snake, packed in list order, with a coarse
// grid over the heads so that the head scan and the prey search visit only the
// snakes near the bot. Nothing a think or an apply does changes these values,
// so one copy serves every think of a tick: the world opens a pass before its
// thinks and closes it after, and the first think of the pass fills it
// (prepare). A think outside a pass fills it for itself.
class BotPassView {
  public:
    struct Entry {
        double x = 0.0, y = 0.0;  // head
        double angle = 0.0;
        double speed = 0.0;  // estimated: boost state and SPEED
        double mass = 0.0;
        double radius = 0.0;
        int64_t id = -1;
        const SimSnake* snake = nullptr;
        bool is_bot = false;
        bool shielded = false;  // holds SHIELD
        bool can_kill = false;  // no spawn shield
        bool is_safe = false;   // spawn shield or SHIELD
    };

    void open() {
        open_ = true;
        filled_ = false;
    }
    void close() { open_ = false; }
    bool is_open() const { return open_; }

    // Fills the entries unless this pass has them already.
    void prepare(const GameSim& world);
    // Live snakes in list order.
    const std::vector<Entry>& entries() const { return entries_; }
    // Largest estimated speed and radius among the entries.
    double max_speed() const { return max_speed_; }
    double max_radius() const { return max_radius_; }
    // Largest hit radius of any body sample's owner (over every snake id).
    double max_seg_hit() const { return max_seg_hit_; }
    // Indices of every entry whose head lies within r of (x, y), ascending (list
    // order), into `out`. It may hold a few more entries just beyond r, never
    // fewer: callers apply their own exact distance tests.
    void near(double x, double y, double r, std::vector<int>& out) const;
    // Unit heading (cos, sin) of entry i: dmath::sincos of its angle, which
    // its snake keeps (many bots look at one head).
    void direction(int i, double& dx, double& dy) const;

  private:
    void fill(const GameSim& world);
    void build_grid();
    int col(double x) const;
    int row(double y) const;

    std::vector<Entry> entries_;
    double max_speed_ = 0.0;
    double max_radius_ = 0.0;
    double max_seg_hit_ = 0.0;
    // Head grid over the heads' bounding box (only for crowded worlds).
    bool gridded_ = false;
    double min_x_ = 0.0, min_y_ = 0.0;
    double inv_cell_ = 0.0;
    int cols_ = 0, rows_ = 0;
    // The entries cell by cell, ascending within a cell: cell c holds
    // by_cell_[cell_start_[c] .. cell_start_[c + 1]), with the heads beside them
    // so that a query reads one contiguous run per cell.
    struct CellEntry {
        double x = 0.0, y = 0.0;
        int32_t index = 0;
    };
    std::vector<int32_t> cell_start_;
    std::vector<CellEntry> by_cell_;
    std::vector<int32_t> cell_of_;  // scratch: each entry's cell
    bool open_ = false;
    bool filled_ = false;
};

}  // namespace zibble
