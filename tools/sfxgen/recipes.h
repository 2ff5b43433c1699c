#pragma once

#include <string>
#include <vector>

#include "synth.h"

namespace zibble::sfxgen {

// One generated sound: its file name in assets/sfx and how it is made.
struct Recipe {
    const char* name;
    Buffer (*make)();
};

// Every sound of the game, in a fixed order: the named effects first, then
// the emote sounds.
const std::vector<Recipe>& recipes();

}  // namespace zibble::sfxgen
