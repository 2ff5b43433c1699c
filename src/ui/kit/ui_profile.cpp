#include "ui/kit/ui_profile.h"

#include <algorithm>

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
    if (auto file = ProfileFile::read()) {
        player_name = UiAssets::clean_name(file->get_string("player", "name", ""));
        skin = static_cast<int>(
            std::clamp<int64_t>(file->get_int("player", "skin", -1), -1, Palette::skin_count()));
        sound = file->get_bool("settings", "sound", true);
        haptics = file->get_bool("settings", "haptics", true);
        emote = static_cast<int>(file->get_int("player", "emote", 0) % (int64_t{1} << 31));
        quip = static_cast<int>(file->get_int("player", "quip", 0) % (int64_t{1} << 31));
    }
    if (player_name.empty()) player_name = UiAssets::random_name();
    if (skin < 0 || skin >= Palette::skin_count()) {
        Rng rng;
        skin = static_cast<int>(rng.next_u32() % Palette::skin_count());
    }
    emote = UiEmotes::wrap(emote, std::max(UiEmotes::emote_count(), 1));
    quip = UiEmotes::wrap(quip, std::max(UiEmotes::quip_count(), 1));
    Sfx::set_muted(!sound);
    loaded = true;
    push_to_session();
}

void UiProfile::save_profile() {
    ProfileFile::update([](ConfigFile& f) {
        f.set_value("player", "name", player_name);
        f.set_value("player", "skin", skin);
        f.set_value("player", "emote", emote);
        f.set_value("player", "quip", quip);
        f.set_value("settings", "sound", sound);
        f.set_value("settings", "haptics", haptics);
    });
    push_to_session();
    if (!loaded) return;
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
    sound = on;
    Sfx::set_muted(!on);
    save_profile();
}

void UiProfile::set_haptics(bool on) {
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
