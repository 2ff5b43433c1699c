#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/color.h"
#include "core/game_config.h"
#include "core/vec2.h"

namespace zibble {

// Kinds of simulation event; type_name() gives the lower-case name ("snake_die").
enum class SimEventType : uint8_t {
    SNAKE_SPAWN,
    SNAKE_DIE,
    SNAKE_REMOVE,
    NEMESIS,
    REVENGE,
    NUKE,
    PUNCH,
    POWER_START,
    POWER_END,
    PICKUP_ADD,
    PICKUP_TAKE,
    PELLET_ADD,
    PELLET_EAT,
    ROUND,
};

// One thing that happened in a simulation, queued in the order it happened and
// handed to the owner by drain_events. `t` names the kind; each kind uses only
// the fields listed next to its make_ function below, the others keep their
// defaults. Ids are snake, pellet or pickup ids of the simulation.
struct SimEvent {
    SimEventType t = SimEventType::ROUND;

    int64_t id = -1;  // spawn, die, remove: snake; pickup_*: pickup; pellet_*: pellet
    // snake_spawn
    std::string name;
    int skin = 0;
    bool is_bot = false;
    Vec2 pos;  // spawn: head; die: head at death; punch: struck sample; pickup/pellet
    double angle = 0.0;
    double mass = 0.0;  // spawn: mass; die: mass at death
    int emote = -1;
    int quip = -1;
    // snake_die (killer also for nemesis)
    int64_t killer = -1;
    DeathCause cause = DeathCause::BODY;
    int killer_emote = -1;
    int killer_quip = -1;
    // False when the simulation does not state the credited killer's emote and
    // quip; readers then take them from the killer's snake record.
    bool has_killer_emote = true;
    // nemesis, punch
    int64_t victim = -1;
    // revenge
    int64_t avenger = -1;
    int64_t target = -1;
    // nuke
    int64_t nuker = -1;
    std::vector<int64_t> victims;
    // punch
    int64_t puncher = -1;
    double amount = 0.0;
    int hits_left = 0;
    // power_start, power_end, pickup_take (snake; -1 when removed without a taker)
    int64_t snake = -1;
    PowerUp kind = PowerUp::NONE;  // power_*, pickup_add
    double duration = 0.0;         // power_start
    // pellet_add
    double value = 0.0;
    Color color;
    // pellet_eat (-1 when removed without an eater)
    int64_t eater = -1;
    // round
    RoundState state = RoundState::PLAYING;
    double time_left = 0.0;
    double pause_left = 0.0;

    static std::string_view type_name(SimEventType t);
    std::string_view type_name() const { return type_name(t); }

    // `storage` lends its buffer to the name, so a recycled string spares an
    // allocation.
    static SimEvent make_snake_spawn(int64_t id, std::string_view name, int skin, bool is_bot,
                                     Vec2 pos, double angle, double mass, int emote, int quip,
                                     std::string&& storage = std::string()) {
        SimEvent e(SimEventType::SNAKE_SPAWN);
        e.id = id;
        e.name = std::move(storage);
        e.name.assign(name);
        e.skin = skin;
        e.is_bot = is_bot;
        e.pos = pos;
        e.angle = angle;
        e.mass = mass;
        e.emote = emote;
        e.quip = quip;
        return e;
    }
    static SimEvent make_snake_die(int64_t id, int64_t killer, DeathCause cause, Vec2 pos,
                                   double mass, int killer_emote, int killer_quip) {
        SimEvent e(SimEventType::SNAKE_DIE);
        e.id = id;
        e.killer = killer;
        e.cause = cause;
        e.pos = pos;
        e.mass = mass;
        e.killer_emote = killer_emote;
        e.killer_quip = killer_quip;
        return e;
    }
    static SimEvent make_snake_remove(int64_t id) {
        SimEvent e(SimEventType::SNAKE_REMOVE);
        e.id = id;
        return e;
    }
    // killer -1: the victim's nemesis was cleared.
    static SimEvent make_nemesis(int64_t victim, int64_t killer) {
        SimEvent e(SimEventType::NEMESIS);
        e.victim = victim;
        e.killer = killer;
        return e;
    }
    static SimEvent make_revenge(int64_t avenger, int64_t target) {
        SimEvent e(SimEventType::REVENGE);
        e.avenger = avenger;
        e.target = target;
        return e;
    }
    static SimEvent make_nuke(int64_t nuker, std::vector<int64_t> victims) {
        SimEvent e(SimEventType::NUKE);
        e.nuker = nuker;
        e.victims = std::move(victims);
        return e;
    }
    static SimEvent make_punch(int64_t puncher, int64_t victim, double amount, Vec2 pos,
                               int hits_left) {
        SimEvent e(SimEventType::PUNCH);
        e.puncher = puncher;
        e.victim = victim;
        e.amount = amount;
        e.pos = pos;
        e.hits_left = hits_left;
        return e;
    }
    static SimEvent make_power_start(int64_t snake, PowerUp kind, double duration) {
        SimEvent e(SimEventType::POWER_START);
        e.snake = snake;
        e.kind = kind;
        e.duration = duration;
        return e;
    }
    static SimEvent make_power_end(int64_t snake, PowerUp kind) {
        SimEvent e(SimEventType::POWER_END);
        e.snake = snake;
        e.kind = kind;
        return e;
    }
    static SimEvent make_pickup_add(int64_t id, Vec2 pos, PowerUp kind) {
        SimEvent e(SimEventType::PICKUP_ADD);
        e.id = id;
        e.pos = pos;
        e.kind = kind;
        return e;
    }
    static SimEvent make_pickup_take(int64_t id, int64_t snake) {
        SimEvent e(SimEventType::PICKUP_TAKE);
        e.id = id;
        e.snake = snake;
        return e;
    }
    static SimEvent make_pellet_add(int64_t id, Vec2 pos, double value, Color color) {
        SimEvent e(SimEventType::PELLET_ADD);
        e.id = id;
        e.pos = pos;
        e.value = value;
        e.color = color;
        return e;
    }
    static SimEvent make_pellet_eat(int64_t id, int64_t eater) {
        SimEvent e(SimEventType::PELLET_EAT);
        e.id = id;
        e.eater = eater;
        return e;
    }
    static SimEvent make_round(RoundState state, double time_left, double pause_left) {
        SimEvent e(SimEventType::ROUND);
        e.state = state;
        e.time_left = time_left;
        e.pause_left = pause_left;
        return e;
    }

    SimEvent() = default;
    explicit SimEvent(SimEventType type) : t(type) {}
};

}  // namespace zibble
