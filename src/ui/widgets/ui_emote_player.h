#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/controls/control.h"
#include "platform/engine/tween.h"
#include "platform/gfx/texture.h"
#include "ui/kit/ui_emotes.h"
#include "ui/kit/ui_types.h"

namespace zibble::ui {

// Shows one kill emote at any size: its sprite sheet animated, or a still
// icon cut from the sheet, or for an emote without a sheet its item image
// moved by a named motion; with a ground shadow and twinkling sparkles. Pops
// in elastically (also while the game is paused); takes no pointer input.
// A player that is not on screen does no work and keeps its clock.
class UiEmotePlayer : public controls::Control {
  public:
    UiEmotePlayer();

    static std::unique_ptr<UiEmotePlayer> make(int64_t raw, float px, bool still = false);

    bool playing = true;
    double speed = 1.0;
    bool sparkles = true;
    bool shadow = true;

    int64_t emote_id() const { return emote_id_; }
    void set_emote_id(int64_t raw);  // resolves again unless unchanged
    bool still() const { return still_; }
    void set_still(bool still);  // resolves again when changed

    void pop(double delay = 0.0);
    void play_sound(double volume_db = 0.0);

    // What the player shows and its clock.
    double clock() const { return t_; }
    float pop_scale() const { return k_; }
    const std::string& sheet_path() const { return sheet_path_; }
    bool has_icon() const { return icon_ != nullptr; }
    bool has_item() const { return item_ != nullptr; }
    // The sheet frame at the current time and its cell in the sheet.
    int frame() const;
    Rect2 frame_cell(int frame) const;
    // The sheet frame's drawn size in a square of side s (aspect kept).
    static Vec2 fitted(float s, int frame_w, int frame_h);

    // A motion's pose at time t for an image of side sz in a square of side s.
    struct Pose {
        Vec2 offset;
        float rotation = 0.0f;
        Vec2 scale{1.0f, 1.0f};
    };
    static Pose motion(const std::string& anim, double t, float s);

    void on_enter_tree() override;
    void process(double delta) override;
    void on_draw(Canvas& canvas) override;

  private:
    void resolve();
    bool on_screen() const { return is_inside_tree() && is_visible_in_tree(); }

    int64_t emote_id_ = 0;
    bool still_ = false;
    bool resolved_ = false;
    EmoteRecord record_;
    std::string sheet_path_;
    std::shared_ptr<gfx::Texture> sheet_, icon_, item_;
    double t_ = 0.0;
    float k_ = 1.0f;
    std::shared_ptr<Tween> pop_tween_;
};

}  // namespace zibble::ui
