#include "ui/kit/ui_profile.h"

#include <algorithm>
#include <cstdint>

#include "core/palette.h"
#include "core/rng.h"
#include "platform/sys/config_file.h"
#include "services/player_service.h"
#include "services/profile_file.h"
#include "services/session_api.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_emotes.h"

namespace zibble::ui {

void UiProfile::load_profile() {
    // Ids are wrapped as stored (64 bits), not after a cut to the field's size.
    int64_t stored_emote = emote, stored_quip = quip;
    if (auto file = ProfileFile::read()) {
        player_name = UiAssets::clean_name(file->get_string("player", "name", ""));
        skin = static_cast<int>(
            std::clamp<int64_t>(file->get_int("player", "skin", -1), -1, Palette::skin_count()));
        sound = file->get_bool("settings", "sound", true);
        haptics = file->get_bool("settings", "haptics", true);
        stored_emote = file->get_int("player", "emote", 0);
        stored_quip = file->get_int("player", "quip", 0);
    }
    if (player_name.empty()) player_name = UiAssets::random_name();
    if (skin < 0 || skin >= Palette::skin_count()) {
        Rng rng;
        skin = static_cast<int>(rng.next_u32() % Palette::skin_count());
    }
    emote = UiEmotes::wrap(stored_emote, std::max(UiEmotes::emote_count(), 1));
    quip = UiEmotes::wrap(stored_quip, std::max(UiEmotes::quip_count(), 1));
    Sfx::set_muted(!sound);
    loaded = true;
    push_to_session();
}

// Before the first load the fields hold no one's choices: a save then loads
// first, so that it never writes an empty name and skin -1 over the stored
// player, and keeps whatever a caller had already set.
void UiProfile::load_before_save() {
    const std::string set_name = player_name;
    const int set_skin = skin, set_emote = emote, set_quip = quip;
    const bool set_sound = sound, set_haptics = haptics;
    load_profile();
    if (!set_name.empty()) player_name = set_name;
    if (set_skin != -1) skin = set_skin;
    if (set_emote != 0) emote = set_emote;
    if (set_quip != 0) quip = set_quip;
    if (!set_sound) sound = false;
    if (!set_haptics) haptics = false;
    Sfx::set_muted(!sound);
}

void UiProfile::save_profile() {
    const bool was_loaded = loaded;
    if (!loaded) load_before_save();
    ProfileFile::update([](ConfigFile& f) {
        f.set_value("player", "name", player_name);
        f.set_value("player", "skin", skin);
        f.set_value("player", "emote", emote);
        f.set_value("player", "quip", quip);
        f.set_value("settings", "sound", sound);
        f.set_value("settings", "haptics", haptics);
    });
    push_to_session();
    // A save that came before the first load starts no profile sync.
    if (!was_loaded) return;
    if (PlayerService* service = PlayerService::get_service()) service->profile_changed();
}

void UiProfile::push_to_session() {
    SessionApi* s = UiAssets::session();
    if (!s) return;
    s->player_name = player_name;
    s->player_skin = skin;
    s->player_emote = emote;
    s->player_quip = quip;
}

void UiProfile::set_sound(bool on) {
    if (!loaded) load_profile();
    sound = on;
    Sfx::set_muted(!on);
    save_profile();
}

void UiProfile::set_haptics(bool on) {
    if (!loaded) load_profile();
    haptics = on;
    save_profile();
}

void UiProfile::reset() {
    loaded = false;
    player_name.clear();
    skin = -1;
    sound = true;
    haptics = true;
    emote = 0;
    quip = 0;
}

}  // namespace zibble::ui
