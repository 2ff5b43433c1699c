#pragma once

// The game's own value types that travel inside messages: positions
// (Vec2), ranking lines (LeaderboardEntry; on the wire the id is a wire
// id), active powers (PowerEntry) and the rules' enumerations.

#include "core/game_config.h"
#include "core/leaderboard_entry.h"
#include "core/power_list.h"
#include "core/vec2.h"
