#pragma once

#include <string>

namespace zibble::ui {

// The local player's own choices (name, skin, kill emote, death quip) and
// the device switches (sound, vibration), kept for the run and stored in
// the "player" and "settings" sections of "profile.cfg", which the player
// service shares: every save loads the whole file, sets these six keys and
// writes it whole, so the service's keys survive.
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

    // Reads the file (a missing or unreadable one leaves the values as they
    // are) and repairs what it read: an empty name becomes a random one, a
    // skin outside the table a random skin, emote and quip wrap into their
    // tables. Applies the sound switch, marks the profile loaded and pushes
    // it to the session. Never writes the file.
    static void load_profile();
    // Writes the six keys, pushes to the session and tells the player service
    // that the profile changed. Before the first load it loads first (keeping
    // the fields a caller set) and tells the service nothing. A failed write
    // is not reported.
    static void save_profile();
    // Name, skin, emote and quip into the session's player fields.
    static void push_to_session();
    static void set_sound(bool on);
    static void set_haptics(bool on);

    // Back to the values before the first load (tests).
    static void reset();

  private:
    static void load_before_save();
};

}  // namespace zibble::ui
