#pragma once

#include <memory>

#include "platform/controls/control.h"
#include "ui/kit/ui_types.h"

namespace zibble::ui {

// One of 16 vector icons drawn from geometry in a fill colour with a thick
// outline, at any size and without image files. Points are measured from
// the centre in multiples of the smaller side; pointer input passes through
// to the control behind (a tap on an icon presses its button).
class UiIcon : public controls::Control {
  public:
    enum class Kind {
        ARROW_LEFT,
        ARROW_RIGHT,
        PLAY,
        PAUSE,
        DICE,
        SOUND_ON,
        SOUND_OFF,
        COPY,
        BACKSPACE,
        CLOSE,
        HOME,
        REPLAY,
        GEAR,
        ARROW_DOWN,
        SHARE,
        PEOPLE,
    };

    Kind kind = Kind::PLAY;
    Color color = Color::white();
    Color outline = Color::from_rgba8(0x1b, 0x2a, 0x7a);
    float outline_width = 6.0f;  // in interface units; 0 draws no outline
    float spin = 0.0f;           // degrees, clockwise; turns DICE and GEAR only

    UiIcon();

    static std::unique_ptr<UiIcon> make(Kind kind, float size, Color color = Color::white(),
                                        float outline_width = 6.0f);
    // Made and added to `parent`, centred on it (plus `offset`) and kept there.
    static UiIcon* attach_center(controls::Control* parent, Kind kind, float size,
                                 Color color = Color::white(), float outline_width = 6.0f,
                                 Vec2 offset = {});

    void on_draw(Canvas& canvas) override;
};

}  // namespace zibble::ui
