#pragma once

#include <string>
#include <vector>

#include "art/painter.h"

namespace zibble::emotes {

// One kill emote: its catalogue entry and how each frame of its sheet is
// painted (frame k of `frames`, in a 256 × 256 cell).
struct Emote {
    const char* key;
    const char* name;
    const char* item;   // the item image shown where sheets are not used
    const char* anim;   // its motion then
    const char* sound;  // a sound of assets/sfx
    void (*paint)(art::Painter& p, int k, int frames);
};

constexpr int FRAME = 256;
constexpr int FRAMES = 6;
constexpr int COLS = 3;
constexpr double FPS = 10.0;

const std::vector<Emote>& all();

// The catalogue file for the sheets ("<key>.png" in the same folder).
std::string catalogue_json();

}  // namespace zibble::emotes
