/*
 * Draws the top three of a ranking on columns that grow from the floor. Everything follows from
 * t_: set_ranking sets it to zero, process advances it, rise turns it into a height per place, and
 * column_rect turns that into the rectangle on which on_draw stacks head, name and mass. Places
 * count from 0 for the winner, while slots count columns from the left, and ORDER maps a slot to
 * its place.
 */
#include "ui/widgets/ui_podium.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_draw.h"
#include "ui/kit/ui_theme.h"

namespace zibble::ui {
namespace {
const Color FACES[] = {Color::rgb(0xffd23f), Color::rgb(0xbcd2f2), Color::rgb(0xffad66)};
const Color LIPS[] = {Color::rgb(0xe0a800), Color::rgb(0x8eaad6), Color::rgb(0xe07b2e)};
}  // namespace

UiPodium::UiPodium() : Control("UiPodium") {
    mouse_filter = controls::MouseFilter::Ignore;
    // Boxes are indexed by place, not by column.
    for (int i = 0; i < 3; ++i)
        boxes_[i] = UiTheme::chunky(FACES[i], LIPS[i], 22, 16.0f, 6);
    trophy_ = UiAssets::item("trophy");
    crown_ = UiAssets::item("crown");
}

void UiPodium::set_ranking(const std::vector<LeaderboardEntry>& ranking, int64_t local_id) {
    // Fewer than three entries are fine: the spare columns still rise with their numbers but carry
    // no player.
    entries_.assign(ranking.begin(), ranking.begin() + std::min<std::size_t>(ranking.size(), 3));
    local_id_ = local_id;
    // Restarts the rise, so setting the same ranking again plays it from the beginning.
    t_ = 0.0;
}

void UiPodium::process(double delta) {
    t_ += delta;
}

float UiPodium::size_factor() const {
    // A height of 500 gives 1; below 300 and above 700 the factor stays at its limits.
    return std::clamp(size().y / 500.0f, 0.6f, 1.4f);
}

float UiPodium::rise(int place) const {
    // Third place starts at once, second after 0.12 s and first after 0.24 s, each taking 0.45 s,
    // so all stand at 0.69 s. The cubic ease is fast at first: halfway through the time a column
    // has 0.875 of its height.
    float e = std::clamp((static_cast<float>(t_) - 0.12f * (2 - place)) / 0.45f, 0.0f, 1.0f);
    return 1.0f - (1.0f - e) * (1.0f - e) * (1.0f - e);
}

Rect2 UiPodium::column_rect(int slot) const {
    const int place = ORDER[slot];
    const float cw = size().x / 3.0f;
    const float floor_y = size().y - 10.0f;
    const float ch = HEIGHTS[place] * rise(place) * size_factor();
    // In a 600 by 500 control the winner's full column is 180 wide and 270 high, starting at (210,
    // 220).
    return {slot * cw + 10.0f, floor_y - ch, cw - 20.0f, ch};
}

void UiPodium::on_draw(Canvas& c) {
    const float ks = size_factor();
    const float t = static_cast<float>(t_);
    const float floor_y = size().y - 10.0f;
    for (int slot = 0; slot < 3; ++slot) {
        const int place = ORDER[slot];
        const float e = rise(place);
        const Rect2 col = column_rect(slot);
        const float ch = col.size.y;
        const float cx = col.center().x;
        // A column that has barely risen is too low for its box, and the number waits until the
        // column is taller than the text.
        if (ch > 24.0f) {
            boxes_[place]->draw(c, col);
            const float fs = place == 0 ? 76.0f : 62.0f;
            if (ch > fs)
                draw_text_centred(c, std::to_string(place + 1), cx, col.top() + 0.95f * fs, fs,
                                  Color::white(), 14, UiTheme::NAVY);
        }
        // The player appears at 0.6 of the rise, about 0.12 s after the column starts to move.
        if (place >= static_cast<int>(entries_.size()) || e < 0.6f) continue;
        const LeaderboardEntry& entry = entries_[place];
        const float hs = (place == 0 ? 150.0f : 124.0f) * ks;
        const float bob = 6.0f * std::sin(3.0f * t + place);
        // The head's centre sits less than half its size above the column, so without the bob its
        // lower edge overlaps the top a little.
        const Vec2 head(cx, col.top() - 0.42f * hs + bob);
        if (auto tex = UiAssets::head(entry.skin)) {
            with_transform(c, head, 0.08f * std::sin(2.2f * t + 1.3f * place), {1, 1},
                           [&] { c.draw_texture_rect(*tex, Rect2(-hs / 2, -hs / 2, hs, hs)); });
        }
        if (place == 0) {
            if (crown_) {
                with_transform(c, head + Vec2(0, -0.42f * hs), -0.12f + 0.06f * std::sin(2.0f * t),
                               {1, 1},
                               [&] { c.draw_texture_rect(*crown_, Rect2(-37, -37, 74, 74)); });
            }
            if (trophy_)
                c.draw_texture_rect(*trophy_,
                                    Rect2(col.right() - 49.0f, col.top() - 52.5f, 70, 70));
        }
        const std::string name = entry.name.empty() ? "?" : entry.name;
        // The id test keeps a negative local id from matching an entry that has a negative id too.
        const bool mine = entry.id >= 0 && entry.id == local_id_;
        const Color name_color = mine ? UiTheme::YELLOW : Color::white();
        const float max_w = col.size.x - 8.0f;
        const float w = std::min(text_width(name, 30.0f), max_w);
        // The name normally sits at a fixed height above the floor. Only third place uses the spot
        // above the head, and briefly: at 0.6 of its rise it is 170 * 0.6 = 102 high, under the
        // limit of 110, while second place already has 123 (all times ks).
        const float name_y = ch > 110.0f * ks ? floor_y - 52.0f : head.y - 0.55f * hs;
        // A longer name is cut at the column's width.
        c.push_clip(Rect2(cx - w / 2, name_y - 40.0f, w, 60.0f));
        draw_text(c, name, {cx - w / 2, name_y}, 30.0f, name_color, 10, UiTheme::NAVY);
        c.pop_clip();
        if (ch > 110.0f * ks) {
            draw_text_centred(c, whole_text(std::round(entry.mass)), cx, name_y + 32.0f, 26.0f,
                              Color(1, 1, 1, 0.9f), 8, UiTheme::NAVY);
        }
    }
}

}  // namespace zibble::ui
