/*
 * Builds a leaderboard panel once and then rewrites its fixed set of rows in place. The
 * constructor creates each row hidden, and update() fills rows from the top, hides the rest, and
 * then sets the title and separator. Each row remembers what it last displayed, so repeated
 * updates touch only the labels and images whose value changed. The folded flag is static, so
 * gui_input() merely flips it, and the rows and title follow at the next update().
 */
#include "ui/hud/hud_board.h"

#include <string>

#include "ui/hud/hud_widgets.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_fx.h"
#include "ui/kit/ui_icon.h"

namespace zibble::ui {

using controls::HAlign;
using controls::HBoxContainer;
using controls::Label;
using controls::PanelContainer;
using controls::VAlign;
using controls::VBoxContainer;

namespace {

constexpr Color OWN_TEXT = Color::rgb(0xffe066);

// Starts with no text, because fill_row() writes it later. The minimum width keeps the columns
// aligned from row to row whatever the text is.
Label* row_label(Node& parent, float min_width) {
    Label* l = add_label(parent, "", "SmallLabel", 24);
    l->custom_minimum_size.x = min_width;
    l->vertical_alignment = VAlign::Center;
    l->size_flags_vertical = controls::kSizeShrinkCenter;
    return l;
}

}  // namespace

HudBoard::HudBoard() : PanelContainer("Board") {
    theme_type_variation = "HudPanel";
    custom_minimum_size.x = 268;
    column_ = add_box<VBoxContainer>(*this, 2, "Column");

    auto* header = add_box<HBoxContainer>(*column_, 6, "Header");
    header->alignment = controls::BoxContainer::Alignment::Center;
    trophy_ = add_image(*header, UiAssets::item("trophy"), {36, 36});
    title_ = add_label(*header, "TOP SNAKES", "SmallLabel", 24);
    title_->size_flags_vertical = controls::kSizeShrinkCenter;
    chevron_ = header->add_child(UiIcon::make(
        collapsed ? UiIcon::Kind::ARROW_RIGHT : UiIcon::Kind::ARROW_DOWN, 22, Color::white(), 0));
    chevron_->size_flags_vertical = controls::kSizeShrinkCenter;

    // The separator is added just before the last row, which is its place in the normal layout:
    // five top rows, the separator, then the player's own row. place_separator() moves it for the
    // compact layout.
    for (int i = 0; i < ROWS; ++i) {
        if (i == ROWS - 1) {
            separator_ = add_label(*column_, SEPARATOR, "SmallLabel", 18);
            separator_->horizontal_alignment = HAlign::Center;
            separator_->add_constant_override("line_spacing", -8);
            separator_->set_visible(false);
        }
        Row& r = rows_[static_cast<std::size_t>(i)];
        // The column owns the row's nodes; Row keeps plain pointers to them, which stay valid
        // because rows are only hidden, never removed.
        r.panel = column_->add_child(std::make_unique<PanelContainer>("Row"));
        r.panel->theme_type_variation = "ClearPanel";
        auto* line = add_box<HBoxContainer>(*r.panel, 6, "Line");
        r.rank = row_label(*line, 38);
        r.rank->horizontal_alignment = HAlign::Center;
        // The crown is as wide as the rank label (38), so swapping one for the other does not
        // shift the head and name. The visible parts need 38 + 36 + 110 + 52 plus three gaps of 6,
        // which is 254 and fits the panel's 268.
        r.crown = add_image(*line, UiAssets::item("crown"), {38, 34});
        r.crown->set_visible(false);
        r.crown->size_flags_vertical = controls::kSizeShrinkCenter;
        r.head = add_image(*line, nullptr, {36, 36});
        r.head->size_flags_vertical = controls::kSizeShrinkCenter;
        r.name = row_label(*line, 110);
        // A long name is cut with an ellipsis instead of pushing the mass off the row.
        r.name->ellipsis = true;
        r.name->size_flags_horizontal = controls::kSizeExpandFill;
        r.mass = row_label(*line, 52);
        r.mass->horizontal_alignment = HAlign::Right;
        r.panel->set_visible(false);
    }
    UiFx::ignore_input(column_);
}

// Scales by hand what the constructor set, so a size changed there has to be changed here too.
// Compact rows need 236 * 0.8 + 18 = 206.8 of the 230.48 panel width.
void HudBoard::set_compact(bool compact) {
    compact_ = compact;
    const float f = compact ? 0.8f : 1.0f;
    custom_minimum_size.x = compact ? 268.0f * 0.86f : 268.0f;
    trophy_->custom_minimum_size = Vec2{36, 36} * f;
    title_->add_font_size_override("font_size", compact ? 19 : 24);
    const float font = compact ? 20 : 24;
    for (Row& r : rows_) {
        for (Label* l : {r.rank, r.name, r.mass})
            l->add_font_size_override("font_size", font);
        r.head->custom_minimum_size = Vec2{36, 36} * f;
        r.crown->custom_minimum_size = Vec2{38, 34} * f;
        r.rank->custom_minimum_size.x = 38 * f;
        r.name->custom_minimum_size.x = 110 * f;
        r.mass->custom_minimum_size.x = 52 * f;
        // Makes the next fill_row() write the mass again even if the number has not changed.
        r.c_mass = -1;
    }
}

// Expects entries in ranking order, because a top row's rank is simply its index plus one. With
// eight entries, the player at index 7 and the normal layout, rows 0 to 4 show ranks 1 to 5 and
// row 5 shows the player with own_rank, or 8 when own_rank is 0.
void HudBoard::update(const std::vector<LeaderboardEntry>& entries, int64_t own_id, int own_rank) {
    const int top_n = top();
    int filled = 0;
    if (!collapsed) {
        int own_index = -1;
        bool own_in_top = false;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const int index = static_cast<int>(i);
            // A negative own_id means there is no own snake, so no row is highlighted even if an
            // entry has the same negative id.
            const bool own = own_id >= 0 && entries[i].id == own_id;
            if (own) {
                own_index = index;
                own_in_top = index < top_n;
            }
            if (index < top_n && filled < ROWS) fill_row(filled++, index + 1, entries[i], own);
        }
        if (own_index >= 0 && !own_in_top && filled < ROWS)
            fill_row(filled++, own_rank > 0 ? own_rank : own_index + 1,
                     entries[static_cast<std::size_t>(own_index)], true);
    }
    // While folded, filled is still 0, so this hides every row.
    hide_rows_from(filled);

    const std::string title = !collapsed     ? std::string("TOP SNAKES")
                              : own_rank > 0 ? "#" + std::to_string(own_rank)
                                             : std::string("TOP");
    // The folded titles, such as "#4" or "TOP", never equal "TOP SNAKES", so a fold between two
    // updates always passes this check and the chevron turns along with the title.
    if (title != title_->text()) {
        title_->set_text(title);
        chevron_->kind = collapsed ? UiIcon::Kind::ARROW_RIGHT : UiIcon::Kind::ARROW_DOWN;
    }

    // More rows than top_n means that the own row was appended. It also guarantees that row top_n
    // exists: 3 or 5, both below ROWS.
    const bool sep = !collapsed && filled > top_n;
    if (separator_->visible() != sep) separator_->set_visible(sep);
    if (sep) place_separator(top_n);
}

void HudBoard::fill_row(int index, int64_t rank, const LeaderboardEntry& entry, bool own) {
    Row& r = rows_[static_cast<std::size_t>(index)];
    if (!r.shown) {
        r.shown = true;
        r.panel->set_visible(true);
    }
    // The cached rank starts at -1, so the first fill always writes. Rank 1 shows the crown in
    // place of the number.
    if (rank != r.c_rank) {
        r.c_rank = rank;
        r.rank->set_text(std::to_string(rank));
        r.rank->set_visible(rank != 1);
        r.crown->set_visible(rank == 1);
    }
    if (entry.skin != r.c_skin) {
        r.c_skin = entry.skin;
        r.head->texture = UiAssets::head(entry.skin);
    }
    // The substitute "?" is never empty, so it differs from the initial c_name and a nameless
    // snake still gets its label written.
    const std::string name = entry.name.empty() ? std::string("?") : entry.name;
    if (name != r.c_name) {
        r.c_name = name;
        r.name->set_text(name);
    }
    // Compared after rounding, so growth that leaves the whole number the same does not touch the
    // label.
    const int64_t mass = round_whole(entry.mass);
    if (mass != r.c_mass) {
        r.c_mass = mass;
        r.mass->set_text(std::to_string(mass));
    }
    const int me = own ? 1 : 0;
    if (me != r.c_me) {
        r.c_me = me;
        r.panel->theme_type_variation = own ? "HighlightPanel" : "ClearPanel";
        const Color c = own ? OWN_TEXT : Color::white();
        for (Label* l : {r.rank, r.name, r.mass})
            l->add_color_override("font_color", c);
    }
}

// The cached values are kept while a row is hidden, as its labels still hold them; fill_row() can
// show it again and rewrite only what differs.
void HudBoard::hide_rows_from(int index) {
    for (int i = index; i < ROWS; ++i) {
        Row& r = rows_[static_cast<std::size_t>(i)];
        if (!r.shown) continue;
        r.shown = false;
        r.panel->set_visible(false);
    }
}

void HudBoard::place_separator(int before) {
    const std::size_t row_at = rows_[static_cast<std::size_t>(before)].panel->index_in_parent();
    const std::size_t at = separator_->index_in_parent();
    if (at + 1 == row_at) return;
    // Taking the separator out shifts later children down by one, hence the two targets. Going
    // compact, it moves from 6 to row 3's index 4 and pushes that row to 5. Going back, it is at 4
    // and row 5 at 7, so the target is 6.
    column_->move_child(separator_, at < row_at ? row_at - 1 : row_at);
}

int HudBoard::shown_rows() const {
    int n = 0;
    for (const Row& r : rows_)
        n += r.shown ? 1 : 0;
    return n;
}

int HudBoard::separator_before() const {
    if (!separator_->visible()) return -1;
    const std::size_t next = separator_->index_in_parent() + 1;
    for (int i = 0; i < ROWS; ++i)
        if (rows_[static_cast<std::size_t>(i)].panel->index_in_parent() == next) return i;
    return -1;
}

void HudBoard::gui_input(InputEvent& event, Vec2 local) {
    // A press that is dragged off the board and released outside does not fold it.
    if (!Rect2({0, 0}, size()).contains(local)) return;
    const bool finger_up =
        event.type == InputEvent::Type::TouchPress && !event.pressed && !event.canceled;
    // Mouse events emulated from a touch are skipped; otherwise one tap would flip the flag twice
    // and leave the board as it was.
    const bool click_up = event.type == InputEvent::Type::MouseButton &&
                          event.button == MouseButton::Left && !event.pressed &&
                          !event.from_touch_emulation();
    if (!finger_up && !click_up) return;
    collapsed = !collapsed;
    Sfx::play("click");
    UiFx::bump(this, 1.06f, 0.25);
    tapped.emit();
}

}  // namespace zibble::ui
