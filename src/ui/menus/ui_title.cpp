/*
 * Draws lines of text one letter at a time, each letter bobbing and rocking in a wave that runs
 * through the title. process() only advances the clock, and on_draw() works out every position
 * from it, so the same clock, size and settings give the same picture. The whole block turns by
 * sway() around the widget's centre, and each letter then turns around its own middle inside that.
 */
#include "ui/menus/ui_title.h"

#include <cmath>

#include "core/utf8.h"
#include "ui/kit/ui_draw.h"
#include "ui/kit/ui_theme.h"

namespace zibble::ui {

namespace {
constexpr Color NAVY = Color::from_rgba8(0x1b, 0x2a, 0x7a);
}

UiTitle::UiTitle() : controls::Control("UiTitle") {
    mouse_filter = controls::MouseFilter::Ignore;
    set_process_mode(ProcessMode::Always);
}

// Swings around the resting tilt: with the default values, between -0.062 and -0.038 radians.
float UiTitle::sway() const {
    return tilt + 0.012f * wobble * static_cast<float>(std::sin(1.1 * t_));
}

void UiTitle::process(double delta) {
    t_ += delta;
}

void UiTitle::on_draw(Canvas& canvas) {
    const auto font = UiTheme::font();
    // The check for no lines also protects lines.size() - 1 below, which is unsigned and would
    // wrap.
    if (!font || lines.empty()) return;
    const auto fs = static_cast<float>(font_size);
    const float asc = font->ascent(fs);
    // Measured from the top of the first line's ascent to the last baseline, so descenders are not
    // counted in the centring. With two lines at size 150 it is 123 plus the ascent.
    const float block = fs * line_gap * static_cast<float>(lines.size() - 1) + asc;
    const float first_baseline = (size().y - block) * 0.5f + asc;
    const float outline = std::floor(0.16f * fs);
    const auto t = static_cast<float>(t_);
    const Vec2 centre = size() * 0.5f;

    // Inside the transform the origin is the widget's centre, which is why the pivot subtracts it
    // from positions computed in widget coordinates.
    with_transform(canvas, centre, sway(), {1, 1}, [&] {
        int k = 0;
        for (std::size_t li = 0; li < lines.size(); ++li) {
            const std::string& text = lines[li].first;
            const Color colour = lines[li].second;
            const float baseline = first_baseline + fs * line_gap * static_cast<float>(li);
            float x = centre.x - font->measure(text, fs) * 0.5f;
            std::size_t i = 0;
            while (i < text.size()) {
                const std::size_t from = i;
                // Moves i past one whole code point, so a letter of several UTF-8 bytes is
                // measured and drawn in one piece.
                next_code_point(text, i);
                const std::string_view ch(text.data() + from, i - from);
                const float adv = font->measure(ch, fs);
                // Each letter runs 0.55 radians behind the one before. k is not reset between
                // lines, so the wave carries on into the next.
                const float phi = 3.2f * t - 0.55f * static_cast<float>(k);
                const float bob = 0.035f * fs * wobble * std::sin(phi);
                const float rock = 0.06f * wobble * std::sin(phi + 0.8f);
                // Around the pivot: the letter's middle, 0.35 asc above its baseline.
                const Vec2 pivot{x + adv * 0.5f - centre.x,
                                 baseline + bob - 0.35f * asc - centre.y};
                with_transform(canvas, pivot, rock, {1, 1}, [&] {
                    // Undoes the pivot offset, bringing the text back to the letter's left edge
                    // and baseline.
                    const Vec2 start{-adv * 0.5f, 0.35f * asc};
                    auto layer = [&](Vec2 at, const Color& c, float width) {
                        gfx::TextStyle st;
                        st.size = fs;
                        st.color = c;
                        st.outline_size = width;
                        st.outline_color = c;
                        canvas.draw_text(*font, at, ch, st);
                    };
                    // The layers go from back to front: soft shadow, lowered outline, outline,
                    // darkened face, bright face. At size 150 the dark face sits 6.75 lower and
                    // shows as a lip under the bright one.
                    layer(start + Vec2{0, 0.1f * fs}, Color(0.04f, 0.07f, 0.3f, 0.35f),
                          outline + 4);
                    layer(start + Vec2{0, 0.055f * fs}, NAVY, outline);
                    layer(start, NAVY, outline);
                    layer(start + Vec2{0, 0.045f * fs}, colour.darkened(0.32f), 0);
                    layer(start, colour, 0);
                });
                x += adv;
                ++k;
            }
            ++k;  // one more at the end of each line
        }
    });
}

}  // namespace zibble::ui
