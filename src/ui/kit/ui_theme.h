#pragma once

#include <memory>

#include "platform/controls/style_box.h"
#include "platform/controls/theme.h"
#include "platform/gfx/font.h"
#include "ui/kit/ui_chunky_box.h"

namespace zibble::ui {

// The game's look for interface controls: the palette, the display font and
// one shared theme with named variations for labels ("TitleLabel",
// "BigLabel", "SmallLabel", "GoldLabel", "DarkLabel", "DarkBigLabel",
// "DarkSmallLabel"), buttons ("BlueButton", "PrimaryButton", "GreenButton",
// "OrangeButton", "PurpleButton", "RedButton", "WhiteButton", "RoundButton",
// "KeyButton", "ToggleButton", "ChipButton"), panels ("CardPanel",
// "HudPanel", "PillPanel", "HighlightPanel", "ClearPanel") and the text
// field. Built on first use and kept for the run: screens apply it to their
// root and never edit it (copy a box to change it).
class UiTheme {
  public:
    UiTheme() = delete;

    static constexpr Color NAVY = Color::from_rgba8(0x1b, 0x2a, 0x7a);
    static constexpr Color YELLOW = Color::from_rgba8(0xff, 0xd2, 0x3f);
    static constexpr Color YELLOW_DARK = Color::from_rgba8(0xe0, 0xa8, 0x00);
    static constexpr Color BLUE = Color::from_rgba8(0x3b, 0x82, 0xff);
    static constexpr Color BLUE_DARK = Color::from_rgba8(0x21, 0x53, 0xd6);
    static constexpr Color GREEN = Color::from_rgba8(0x38, 0xd2, 0x7a);
    static constexpr Color GREEN_DARK = Color::from_rgba8(0x1f, 0xa3, 0x56);
    static constexpr Color ORANGE = Color::from_rgba8(0xff, 0x94, 0x31);
    static constexpr Color ORANGE_DARK = Color::from_rgba8(0xd9, 0x67, 0x0f);
    static constexpr Color PURPLE = Color::from_rgba8(0xa6, 0x5c, 0xff);
    static constexpr Color PURPLE_DARK = Color::from_rgba8(0x74, 0x34, 0xd4);
    static constexpr Color RED = Color::from_rgba8(0xff, 0x4d, 0x5e);
    static constexpr Color RED_DARK = Color::from_rgba8(0xc9, 0x2a, 0x3d);
    static constexpr Color WHITE = Color::white();
    static constexpr Color WHITE_LIP = Color::from_rgba8(0xb9, 0xd3, 0xf7);
    static constexpr Color GREY = Color::from_rgba8(0xc3, 0xcb, 0xe0);
    static constexpr Color GREY_DARK = Color::from_rgba8(0x8f, 0x9b, 0xbb);
    static constexpr Color GOLD = Color::from_rgba8(0xff, 0xcf, 0x33);

    static constexpr const char* FONT_PATH = "assets/fonts/LilitaOne-Regular.ttf";

    // The display font, loaded on the first call that finds it; null while
    // the file is missing (every call tries again).
    static std::shared_ptr<gfx::Font> font();
    // The shared theme (the same object on every call).
    static std::shared_ptr<controls::Theme> get_theme();

    // A new, refreshed chunky box: outline NAVY, content margins 26 at the
    // sides, outline + 8 at the top and outline + depth + 8 at the bottom.
    static std::shared_ptr<UiChunkyBox> chunky(const Color& face, const Color& lip, int radius = 28,
                                               float depth = 10.0f, int outline = 6);
    // A new plain rounded box, margins 16 at the sides and 10 above and below.
    static std::shared_ptr<controls::StyleBoxFlat> flat(const Color& color, float radius = 22.0f,
                                                        float border = 0.0f,
                                                        const Color& border_color = NAVY);
};

}  // namespace zibble::ui
