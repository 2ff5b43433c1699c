#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/leaderboard_entry.h"
#include "core/signal.h"
#include "ui/hud/hud_widgets.h"

namespace zibble::ui {

class UiEmotePlayer;
class UiPodium;
class UiSpeechBubble;

// The card that follows the local snake's death: who ate it (their head,
// name, emote and quip) or the nuke that did, the run's result, RESPAWN,
// MENU and SHARE.
class HudDeathCard : public HudModal {
  public:
    struct Shown {
        bool nuked = false;
        std::string killer_name;  // "" without a killer
        int killer_skin = -1;
        int64_t killer_emote = 0;
        int64_t killer_quip = 0;
        int own_skin = 0;  // the head of the no-killer variant
        std::string run_line;
        bool new_best = false;
    };

    HudDeathCard();

    // Writes the variant; the card is shown by the caller.
    void fill(const Shown& shown);
    // The pop-ins, the head's wobble and the killer emote's sound.
    void animate();
    // Columns side by side (landscape) or stacked, stage first.
    void set_landscape(bool on);

    // The button's state from the respawn wait and the lock after a press:
    // whole seconds left ("WAIT %d"), -1 locked ("…"), 0 ready ("RESPAWN").
    void update_respawn(double wait, double lock);
    void forget_respawn_state() { respawn_state_ = -2; }
    bool respawn_ready() const { return respawn_state_ == 0; }

    Signal<> respawn_pressed;
    Signal<> menu_pressed;
    Signal<> share_pressed;

    // ----- read-outs
    bool is_nuked() const { return nuked_; }
    controls::PanelContainer* stage() const { return stage_; }
    controls::Label* title() const { return title_; }
    controls::TextureRect* title_icon() const { return title_icon_; }
    controls::Label* name() const { return name_; }
    HudTiltImage* head() const { return head_; }
    UiSpeechBubble* bubble() const { return bubble_; }
    UiEmotePlayer* emote() const { return emote_; }
    controls::TextureRect* boom() const { return boom_; }
    controls::Label* keep_line() const { return keep_; }
    controls::PanelContainer* ribbon() const { return ribbon_; }
    controls::Label* stats() const { return stats_; }
    controls::Button* respawn_button() const { return respawn_; }
    controls::Button* menu_button() const { return menu_; }
    controls::Button* share_button() const { return share_; }

  private:
    controls::PanelContainer* panel_ = nullptr;
    controls::BoxContainer* cols_ = nullptr;
    controls::PanelContainer* stage_ = nullptr;
    controls::VBoxContainer* text_col_ = nullptr;
    UiSpeechBubble* bubble_ = nullptr;
    UiEmotePlayer* emote_ = nullptr;
    controls::TextureRect* boom_ = nullptr;
    controls::TextureRect* title_icon_ = nullptr;
    controls::Label* title_ = nullptr;
    HudTiltImage* head_ = nullptr;
    controls::Label* name_ = nullptr;
    controls::Label* keep_ = nullptr;
    controls::PanelContainer* ribbon_ = nullptr;
    controls::Label* stats_ = nullptr;
    controls::Button* respawn_ = nullptr;
    controls::Button* menu_ = nullptr;
    controls::Button* share_ = nullptr;
    bool landscape_ = false;
    bool nuked_ = false;
    bool has_killer_ = false;
    int64_t killer_emote_ = 0;
    int respawn_state_ = -2;
};

// The end of a Rush round: ROUND OVER!, the top three on their podium, the
// player's place, the run's result, the countdown to the next round, MENU
// and SHARE.
class HudPodium : public HudModal {
  public:
    HudPodium();

    // place: 1 won, 0 not ranked, else the place.
    void fill(const std::vector<LeaderboardEntry>& ranking, int64_t local_id, int place,
              const std::string& run_line, bool new_best);
    void animate();
    // Advances the countdown of the pause before the next round.
    void countdown(double delta);
    // Starts the countdown over (and shows its first second).
    void restart_countdown();

    Signal<> menu_pressed;
    Signal<> share_pressed;

    UiPodium* drawing() const { return view_; }
    controls::Label* place_line() const { return place_; }
    controls::Label* best_line() const { return best_; }
    controls::Label* next_line() const { return next_; }
    controls::PanelContainer* ribbon() const { return ribbon_; }
    controls::Button* menu_button() const { return menu_; }
    controls::Button* share_button() const { return share_; }

  private:
    controls::VBoxContainer* box_ = nullptr;
    UiPodium* view_ = nullptr;
    controls::PanelContainer* ribbon_ = nullptr;
    controls::Label* place_ = nullptr;
    controls::Label* best_ = nullptr;
    controls::Label* next_ = nullptr;
    controls::Button* menu_ = nullptr;
    controls::Button* share_ = nullptr;
    double t_ = 0.0;
    int64_t last_sec_ = -1;
};

// RESUME, the sound switch and LEAVE GAME.
class HudPauseCard : public HudModal {
  public:
    HudPauseCard();

    void set_title(const std::string& title);
    void set_sound(bool on);
    void animate();

    Signal<> resume_pressed;
    Signal<> sound_pressed;
    Signal<> leave_pressed;

    controls::Label* title() const { return title_; }
    controls::Button* resume_button() const { return resume_; }
    controls::Button* sound_button() const { return sound_; }
    controls::Button* leave_button() const { return leave_; }

  private:
    controls::Label* title_ = nullptr;
    controls::Button* resume_ = nullptr;
    controls::Button* sound_ = nullptr;
    controls::Button* leave_ = nullptr;
};

}  // namespace zibble::ui
