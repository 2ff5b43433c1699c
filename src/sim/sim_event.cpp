/*
 * Maps an event kind to its lower-case name through string literals, so the returned views never
 * dangle and nothing is allocated.
 */
#include "sim/sim_event.h"

namespace zibble {

std::string_view SimEvent::type_name(SimEventType t) {
    // Without a default label, compilers that check enum switches can warn when a new kind has no
    // case here.
    switch (t) {
        case SimEventType::SNAKE_SPAWN:
            return "snake_spawn";
        case SimEventType::SNAKE_DIE:
            return "snake_die";
        case SimEventType::SNAKE_REMOVE:
            return "snake_remove";
        case SimEventType::NEMESIS:
            return "nemesis";
        case SimEventType::REVENGE:
            return "revenge";
        case SimEventType::NUKE:
            return "nuke";
        case SimEventType::PUNCH:
            return "punch";
        case SimEventType::POWER_START:
            return "power_start";
        case SimEventType::POWER_END:
            return "power_end";
        case SimEventType::PICKUP_ADD:
            return "pickup_add";
        case SimEventType::PICKUP_TAKE:
            return "pickup_take";
        case SimEventType::PELLET_ADD:
            return "pellet_add";
        case SimEventType::PELLET_EAT:
            return "pellet_eat";
        case SimEventType::ROUND:
            return "round";
    }
    // Reached only by a value outside the enumerators, such as 14 cast to the type (ROUND is 13).
    return "";
}

}  // namespace zibble
