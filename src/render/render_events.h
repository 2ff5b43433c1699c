#pragma once

#include <cstdint>
#include <vector>

#include "core/game_config.h"
#include "core/signal.h"
#include "core/vec2.h"

namespace zibble {

class FoodLayer;
class FxLayer;
class OverlayLayer;
class SnakeSlots;
class WorldCamera;
class WorldView;

// The renderer's queues of the view's events. The view emits its signals
// while it updates, before the renderer's frame; the handlers only queue, and
// the frame's events step turns the queues into flyers, pops, dents, jabs,
// effects, shakes, confetti and floaters. Eaten pellets (256) and punches
// (32) are capped per frame at the handler; the other kinds are not.
class RenderEvents {
  public:
    static constexpr int EATEN_CAP = 256;
    static constexpr int PUNCH_CAP = 32;
    static constexpr int MAX_LABELS = 6;  // name labels per frame
    static constexpr double NUKE_MARK_TIME = 1.5;
    static constexpr double CONFETTI_DELAY = 0.1;
    static constexpr double PELLET_MARGIN = 80.0;
    static constexpr double PUNCH_MARGIN = 120.0;

    RenderEvents();
    ~RenderEvents();
    RenderEvents(const RenderEvents&) = delete;
    RenderEvents& operator=(const RenderEvents&) = delete;

    void connect(WorldView& view);
    void disconnect();
    // Empties every queue, the nuke marks and the confetti wait list.
    void clear();

    // --- handlers ---
    void on_pellet_eaten(Vec2 pos, double value, int64_t eater);
    void on_snake_died(int64_t id, int64_t killer, Vec2 pos);
    void on_revenge(int64_t avenger, int64_t target);
    void on_power_picked(int64_t id, PowerUp kind, Vec2 pos);
    void on_punched(int64_t puncher, int64_t victim, double amount, Vec2 pos);
    void on_nuked(int64_t nuker, const std::vector<int64_t>& victims);

    // What the events step works with.
    struct Context {
        WorldView* view = nullptr;
        SnakeSlots* slots = nullptr;
        FxLayer* fx = nullptr;
        FoodLayer* food = nullptr;        // none: eaten pellets chomp at once
        OverlayLayer* overlay = nullptr;  // none: no floaters
        WorldCamera* camera = nullptr;
        Vec2 center;  // view centre C
        Vec2 half;    // view half-extent H
        double time = 0.0;
    };
    // The events step.
    void process(const Context& ctx);

    // --- what tests read ---
    int eaten_queued() const { return static_cast<int>(eaten_pos_.size()); }
    int punches_queued() const { return static_cast<int>(punches_.size()); }
    int deaths_queued() const { return static_cast<int>(deaths_.size()); }
    bool nuke_marked(int64_t id) const;
    double nuke_mark_expiry() const { return mark_expiry_; }
    int confetti_waiting() const { return static_cast<int>(confetti_.size()); }

  private:
    struct Death {
        int64_t id, killer;
        Vec2 pos;
    };
    struct Revenge {
        int64_t avenger, target;
    };
    struct Pickup {
        int64_t id;
        PowerUp kind;
        Vec2 pos;
    };
    struct Punch {
        int64_t puncher, victim;
        double amount;
        Vec2 pos;
    };
    struct Nuke {
        int64_t nuker;
        std::vector<int64_t> victims;
    };
    struct Confetti {
        int64_t victim;
        Vec2 pos;
        double queued;
    };

    void process_nukes(const Context& c);
    void process_punches(const Context& c);
    void process_eaten(const Context& c);
    void process_deaths(const Context& c);
    void process_confetti(const Context& c);
    void process_revenges(const Context& c);
    void process_pickups(const Context& c);
    bool is_local(const Context& c, int64_t id) const;

    WorldView* view_ = nullptr;
    Signal<>::Id ids_[6] = {};

    std::vector<Vec2> eaten_pos_;
    std::vector<double> eaten_value_;
    std::vector<int64_t> eaten_eater_;
    std::vector<Death> deaths_;
    std::vector<Revenge> revenges_;
    std::vector<Pickup> pickups_;
    std::vector<Punch> punches_;
    std::vector<Nuke> nukes_;
    size_t nukes_used_ = 0;  // nuke entries kept for reuse of their victim lists
    std::vector<int64_t> marks_;
    double mark_expiry_ = -1.0;
    std::vector<Confetti> confetti_;
};

}  // namespace zibble
