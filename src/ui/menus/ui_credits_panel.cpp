/*
 * Builds a hidden modal card of text and link buttons, and keeps it fitted to an area of the
 * screen. The constructor makes the whole control tree, so the member pointers are valid before
 * the first open(), relayout() or process(). relayout() stores the area and the card's minimum
 * size; process() compares that size each frame and, when it has changed, defers one new fit into
 * the stored area. The OK button hides the panel, which can then be opened again.
 */
#include "ui/menus/ui_credits_panel.h"

#include "platform/sys/bridges.h"
#include "ui/kit/ui_fx.h"
#include "ui/kit/ui_theme.h"

namespace zibble::ui {

using controls::Button;
using controls::Control;

// Every image and sound of the game is made by the project's own generator
// programs; the fonts are the pieces from outside: the display font, and the
// default font that draws the characters the display font lacks.
const char* const UiCreditsPanel::ART_TEXT =
    "The kill emotes, snake heads, foods and items were drawn for Zibble Room: the game's own "
    "programs paint them when it is built.";
const char* const UiCreditsPanel::SOUND_TEXT =
    "Every sound effect was made for Zibble Room: the game's own synthesiser generates them "
    "when it is built. No recordings from elsewhere are used.";
const char* const UiCreditsPanel::FONT_TEXT =
    "Display font: Lilita One by Juan Montoreano, licensed under the SIL Open Font License 1.1 "
    "(its licence text ships with the game as assets/fonts/OFL.txt). Characters it lacks are "
    "drawn with DejaVu Sans (Bitstream Vera Fonts licence, DejaVu changes in the public domain; "
    "dejavu-fonts.github.io).";
const char* const UiCreditsPanel::FONT_LICENCE_URL = "https://openfontlicense.org";
const char* const UiCreditsPanel::FONT_SOURCE_URL = "https://fonts.google.com/specimen/Lilita+One";

UiCreditsPanel::UiCreditsPanel() : Control("UiCreditsPanel") {
    set_anchors_preset(controls::LayoutPreset::FullRect);
    mouse_filter = controls::MouseFilter::Ignore;
    set_process_mode(ProcessMode::Always);
    build();
    set_visible(false);
}

void UiCreditsPanel::build() {
    // add_child() takes ownership and answers a plain pointer; the veil goes in first, ahead of
    // the frame with the card.
    veil_ = add_child(std::make_unique<menu::Veil>(0.55f));
    frame_ = add_child(std::make_unique<menu::FitFrame>());
    auto card = std::make_unique<controls::PanelContainer>("CreditsCard");
    card->theme_type_variation = "CardPanel";
    auto col = menu::vbox(14);
    auto title = menu::centred_label("CREDITS", "BigLabel", 56);
    col->add_child(std::move(title));
    // para and link reach col and links by reference, so both must run before those are moved into
    // their parents.
    auto para = [&](const char* text, float size) {
        auto p = menu::label(text, "DarkLabel", size);
        p->autowrap = true;
        p->horizontal_alignment = controls::HAlign::Center;
        p->custom_minimum_size.x = 980;
        col->add_child(std::move(p));
    };
    para(ART_TEXT, 26);
    auto links = menu::hbox(14);
    auto link = [&](const char* text, const char* url) {
        Button* b = links->add_child(menu::button(text, "BlueButton", {0, 66}, 26));
        UiFx::juice(b, 1.05f);
        // The handler outlives this call, so it keeps its own copy of the address; one that fails
        // is_openable_link() is ignored.
        const std::string address = url;
        b->pressed.connect([address] {
            if (is_openable_link(address)) platform_services().links->open(address);
        });
        return b;
    };
    licence_btn_ = link("OFL 1.1 LICENCE", FONT_LICENCE_URL);
    source_btn_ = link("FONT SOURCE", FONT_SOURCE_URL);
    para(SOUND_TEXT, 22);
    para(FONT_TEXT, 22);
    col->add_child(std::move(links));
    ok_btn_ = col->add_child(menu::button("OK", "PrimaryButton", {260, 88}, 44));
    ok_btn_->size_flags_horizontal = controls::kSizeShrinkCenter;
    UiFx::juice(ok_btn_, 1.06f);
    ok_btn_->pressed.connect([this] { set_visible(false); });
    card->add_child(std::move(col));
    card_ = frame_->add_child(std::move(card));
}

void UiCreditsPanel::on_ready() {}

void UiCreditsPanel::open() {
    set_visible(true);
    UiFx::pop_in(card_, 0.0, 0.7f, 0.35);
}

void UiCreditsPanel::relayout(const Rect2& area) {
    area_ = area;
    // The scale is held within 0.4 to 1.2. In an area of 1280 x 720, a card needing 1000 x 900 is
    // limited by its height: 720 / 900 = 0.8.
    frame_->fit(*card_, area, 0.4f, 1.2f);
    // Remembered after the fit, so the next queue_fit() sees no change and the fitting comes to
    // rest.
    last_need_ = card_->combined_minimum_size();
    ++fits_;
}

void UiCreditsPanel::process(double /*delta*/) {
    queue_fit();
}

// One fit into the remembered area at the end of the frame, however often
// the card's minimum size changed in it.
void UiCreditsPanel::queue_fit() {
    if (fit_queued_ || card_->combined_minimum_size() == last_need_) return;
    fit_queued_ = true;
    call_deferred([this] {
        // Cleared first, so a size change after this fit can queue another.
        fit_queued_ = false;
        relayout(area_);
    });
}

}  // namespace zibble::ui
