#pragma once

#include <string>

namespace zibble::ui {

// The local player's own choices (name, skin, kill emote, death quip) and
// the device switches (sound, vibration), kept for the run and stored in the
// player/ and settings/ keys of "profile.cfg".
class UiProfile {
  public:
    UiProfile() = delete;

    static inline bool loaded = false;
    static inline std::string player_name;
    static inline int skin = -1;
    static inline bool sound = true;
    static inline bool haptics = true;
    static inline int emote = 0;
    static inline int quip = 0;
};

}  // namespace zibble::ui
