/*
 * Stores snakes, pellets, pickups and events in plain lists that the simulation interface reads
 * and the test edits directly. Calls from the server are recorded on the snake they name or in a
 * counter, and cause no movement, growth or death. Events wait in one queue, filled by add_snake
 * and queue_event, until drain_events hands them over. A test therefore changes a snake through
 * get() and queues the matching event itself if the server is to hear of it.
 */
#pragma once

// A small, fully controlled simulation for the room server's state-machine
// tests: snakes stand where they are put, and the test reads back every
// call the server made (inputs, lag compensation, steps, respawns, nukes).

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "sim/sim_interface.h"

namespace zibble::test {

class ScriptedSnake final : public SnakeRecord {
  public:
    // Worked out on each call, so a test only sets the mass: 5000 is ready, 4999 or a dead snake
    // is not.
    bool nuke_ready() const override { return alive && mass >= 5000; }
    // Grows an empty buffer but never shrinks a larger one, so the returned count, not out.size(),
    // says how many points are valid.
    int body_points(std::vector<Vec2>& out) const override {
        if (out.empty()) out.resize(1);
        out[0] = head();
        return 1;
    }

    // Calls the server made for this snake.
    std::vector<std::pair<double, bool>> inputs;
    std::vector<double> lag_comps;
    int respawn_requests = 0;
    int nuke_requests = 0;
};

class ScriptedSim final : public Simulation {
  public:
    explicit ScriptedSim(Mode m = Mode::ENDLESS, int bots = 0, int pellets = 0) {
        mode = m;
        arena_radius = 2000;
        for (int i = 0; i < bots; ++i)
            add_snake("Bot" + std::to_string(i), i, true);
        for (int i = 0; i < pellets; ++i) {
            PelletRecord p;
            p.id = ++next_pellet_;
            // Rows of 100, one unit apart: pellet index 250 lies at (50, 2) and has id 251.
            p.pos = Vec2(static_cast<float>(i % 100), static_cast<float>(i / 100));
            pellets_.push_back(p);
        }
        // Drops the spawn events of the bots added above, so the first drain does not report them.
        events_.clear();
    }

    int64_t add_snake(std::string_view name, int skin, bool is_bot, int emote = -1,
                      int quip = -1) override {
        auto s = std::make_unique<ScriptedSnake>();
        s->id = ++next_id_;
        s->name = std::string(name);
        s->skin = skin;
        s->is_bot = is_bot;
        s->alive = true;
        s->mass = 10;
        s->emote = emote;
        s->quip = quip;
        // Ids space the snakes along the x axis: id 3 is placed with x = 30.
        s->path.reset(Vec2(static_cast<float>(s->id * 10), 0), Vec2(1, 0), 40);
        events_.push_back(SimEvent::make_snake_spawn(s->id, s->name, skin, is_bot, s->head(), 0,
                                                     s->mass, emote, quip));
        snakes_.push_back(std::move(s));
        // `s` has been moved from by now, so the id comes from the counter.
        return next_id_;
    }
    void remove_snake(int64_t id) override {
        std::erase_if(snakes_, [id](const auto& s) { return s->id == id; });
        // Counts calls, also those whose id matches no snake. No event is queued.
        ++removals;
    }
    void set_input(int64_t id, double target_angle, bool boost) override {
        if (auto* s = get(id)) s->inputs.emplace_back(target_angle, boost);
    }
    void set_lag_comp(int64_t id, double seconds) override {
        if (auto* s = get(id)) s->lag_comps.push_back(seconds);
    }
    // Records and agrees, even for an unknown id; the snake is not revived.
    bool request_respawn(int64_t id) override {
        if (auto* s = get(id)) ++s->respawn_requests;
        return true;
    }
    bool request_nuke(int64_t id) override {
        if (auto* s = get(id)) ++s->nuke_requests;
        return nuke_answer;
    }
    void step() override {
        ++tick;
        ++steps;
    }
    void drain_events(std::vector<SimEvent>& out) override {
        // Replaces what `out` held. The clear() is needed because a moved-from vector has
        // unspecified contents.
        out = std::move(events_);
        events_.clear();
    }
    void leaderboard(int64_t top, std::vector<LeaderboardEntry>& out) const override {
        out.clear();
        std::vector<const ScriptedSnake*> live;
        for (const auto& s : snakes_)
            if (s->alive) live.push_back(s.get());
        // The stable sort keeps equal masses in the order the snakes were added, so ties rank the
        // same every time.
        std::stable_sort(live.begin(), live.end(),
                         [](auto* a, auto* b) { return a->mass > b->mass; });
        for (auto* s : live) {
            if (static_cast<int64_t>(out.size()) >= top) break;
            out.push_back({s->id, s->name, s->mass, s->skin});
        }
    }
    int64_t human_count() const override {
        // Dead humans count too, until they are removed.
        return std::count_if(snakes_.begin(), snakes_.end(), [](auto& s) { return !s->is_bot; });
    }
    std::size_t snake_count() const override { return snakes_.size(); }
    const SnakeRecord& snake_at(std::size_t i) const override { return *snakes_[i]; }
    const SnakeRecord* find_snake(int64_t id) const override {
        for (const auto& s : snakes_)
            if (s->id == id) return s.get();
        return nullptr;
    }
    std::size_t pellet_count() const override { return pellets_.size(); }
    bool has_pellet(int64_t id) const override {
        return std::any_of(pellets_.begin(), pellets_.end(), [id](auto& p) { return p.id == id; });
    }
    void visit_pellets(void* ctx, void (*fn)(void*, const PelletRecord&)) const override {
        for (const auto& p : pellets_)
            fn(ctx, p);
    }
    std::size_t pickup_count() const override { return pickups.size(); }
    const Pickup& pickup_at(std::size_t i) const override { return pickups[i]; }
    bool has_pickup(int64_t id) const override {
        return std::any_of(pickups.begin(), pickups.end(), [id](auto& k) { return k.id == id; });
    }
    bool has_rank_of() const override { return offers_rank_of; }
    // Asks for a board as long as the snake list so that nobody is cut off. Masses 50, 80 and 20
    // rank 2, 1 and 3; a dead or unknown snake gets 0.
    int64_t rank_of(int64_t id) const override {
        std::vector<LeaderboardEntry> all;
        leaderboard(static_cast<int64_t>(snakes_.size()), all);
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].id == id) return static_cast<int64_t>(i) + 1;
        return 0;
    }

    // The pointer stays valid while other snakes come and go, until this one is removed.
    ScriptedSnake* get(int64_t id) {
        for (auto& s : snakes_)
            if (s->id == id) return s.get();
        return nullptr;
    }

    // Queued for the next drain, after whatever the simulation queued itself.
    void queue_event(SimEvent e) { events_.push_back(std::move(e)); }
    std::vector<PelletRecord>& pellet_list() { return pellets_; }

    int64_t steps = 0;
    int removals = 0;
    bool nuke_answer = true;
    // Only changes what has_rank_of() reports; rank_of() answers either way.
    bool offers_rank_of = false;
    std::vector<Pickup> pickups;

  private:
    std::vector<std::unique_ptr<ScriptedSnake>> snakes_;
    std::vector<PelletRecord> pellets_;
    std::vector<SimEvent> events_;
    int64_t next_id_ = 0;
    int64_t next_pellet_ = 0;
};

}  // namespace zibble::test
