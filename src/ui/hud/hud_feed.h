#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/controls/containers.h"
#include "platform/controls/label.h"
#include "platform/controls/texture_rect.h"
#include "platform/engine/tween.h"
#include "ui/kit/ui_types.h"

namespace zibble::ui {

class UiEmotePlayer;

// The feed of short banners under the top centre: a pool of three pills that
// pop in, hold and fade; a fourth banner reuses the oldest, which moves to
// the bottom, so the newest is always the lowest. A banner carries a text in
// its colour and optionally a head and a kill emote.
class HudFeed : public controls::VBoxContainer {
  public:
    static constexpr int POOL = 3;
    static constexpr float START_TOP = 100.0f;

    HudFeed();

    // skin -1: no head; emote -1: no emote.
    void show(const std::string& text, int skin, const Color& color, bool big, int64_t emote,
              bool compact);
    // Every banner's emote player shows this emote until a banner is given another.
    void set_own_emote(int64_t emote);
    // Moves the feed's top edge (status-area units) when it differs by more than 1.
    void place(float top);
    float top() const { return offset_top; }

    struct Banner {
        controls::PanelContainer* panel = nullptr;
        controls::HBoxContainer* row = nullptr;
        UiEmotePlayer* emote = nullptr;
        controls::Label* label = nullptr;
        controls::TextureRect* head = nullptr;
        std::shared_ptr<Tween> tween;
        float fs = -1.0f;
        Color col = Color::transparent();
    };
    const Banner& banner(int i) const { return pool_[static_cast<std::size_t>(i)]; }
    int next() const { return next_; }

  private:
    std::array<Banner, POOL> pool_{};
    int next_ = 0;
};

}  // namespace zibble::ui
