/*
 * Builds the one theme that the interface shares, and the boxes it is made of. get_theme() runs
 * build_theme() on its first call; that picks the font and then fills in labels, buttons, panels
 * and the text field through one helper each. The helpers get their boxes from chunky() and
 * flat(), which return a new box per call, so a caller may adjust its own box before handing it to
 * the theme. Styles set later replace earlier ones under the same type and name, which the button
 * code relies on.
 */
#include "ui/kit/ui_theme.h"

#include <algorithm>
#include <string>

namespace zibble::ui {
namespace {

using controls::StyleBoxEmpty;
using controls::Theme;

// Holds the loaded font between calls of UiTheme::font(); null until a load succeeds.
std::shared_ptr<gfx::Font>& font_slot() {
    static std::shared_ptr<gfx::Font> f;
    return f;
}

// One button look. face and lip are the box's two colours, depth and outline go into its shape and
// margins, and text_outline also decides which disabled text colour is used.
struct ButtonRow {
    const char* type;
    Color face, lip;
    float font_size;
    int radius;
    float depth;
    int outline;
    Color text;
    float text_outline;
};

// The base "Label" is set first; the variations below then set their own size, colour and outline.
void add_label_styles(Theme& th) {
    const Color shadow(0.06f, 0.1f, 0.35f, 0.35f);
    th.set_color("Label", "font_color", UiTheme::WHITE);
    th.set_color("Label", "font_outline_color", UiTheme::NAVY);
    th.set_constant("Label", "outline_size", 12);
    th.set_color("Label", "font_shadow_color", shadow);
    th.set_constant("Label", "shadow_offset_x", 0);
    th.set_constant("Label", "shadow_offset_y", 4);
    th.set_constant("Label", "shadow_outline_size", 12);
    th.set_font_size("Label", "font_size", 32);

    struct Variation {
        const char* type;
        float size;
        Color color;
        float outline;
    };
    const Variation rows[] = {
        {"TitleLabel", 76, UiTheme::WHITE, 18},
        {"BigLabel", 48, UiTheme::WHITE, 14},
        {"SmallLabel", 24, UiTheme::WHITE, 9},
        {"GoldLabel", 48, UiTheme::GOLD, 14},
        {"DarkLabel", 32, UiTheme::NAVY, 0},
        {"DarkBigLabel", 52, UiTheme::NAVY, 0},
        {"DarkSmallLabel", 24, UiTheme::NAVY.with_alpha(0.75f), 0},
    };
    for (const Variation& v : rows) {
        th.set_type_variation(v.type, "Label");
        th.set_font_size(v.type, "font_size", v.size);
        th.set_color(v.type, "font_color", v.color);
        // The shadow's outline follows the text's outline, so that the shadow keeps the shape of
        // the letters it lies under.
        th.set_constant(v.type, "outline_size", v.outline);
        th.set_constant(v.type, "shadow_outline_size", v.outline);
        // Labels without an outline, the dark ones, lose the shadow as well.
        if (v.outline == 0) th.set_color(v.type, "font_shadow_color", Color::transparent());
    }
}

// Gives the five enabled states one colour, so text does not change as the pointer moves over or
// presses a button; only the disabled state differs.
void set_text_colors(Theme& th, const std::string& type, const Color& c, const Color& disabled) {
    for (const char* name : {"font_color", "font_hover_color", "font_pressed_color",
                             "font_hover_pressed_color", "font_focus_color"})
        th.set_color(type, name, c);
    th.set_color(type, "font_disabled_color", disabled);
}

// Derives the hover, pressed and disabled boxes from the normal one, so a row only has to describe
// the button at rest.
void add_button_style(Theme& th, const ButtonRow& row) {
    const std::string type = row.type;
    // "Button" is the base type itself and must not become its own variation.
    if (type != "Button") th.set_type_variation(type, "Button");
    auto normal = UiTheme::chunky(row.face, row.lip, row.radius, row.depth, row.outline);
    th.set_stylebox(type, "normal", normal);
    th.set_stylebox(type, "hover",
                    normal->variant(row.face.lightened(0.1f), row.lip.lightened(0.06f), row.depth));
    // A pressed button keeps 30% of its depth but at least 3, so that it looks sunk and not flat:
    // depth 14 gives 4.2, while depth 7 gives 2.1 and is raised to 3.
    auto pressed =
        normal->variant(row.face.darkened(0.06f), row.lip, std::max(row.depth * 0.3f, 3.0f));
    th.set_stylebox(type, "pressed", pressed);
    th.set_stylebox(type, "hover_pressed", pressed);
    th.set_stylebox(type, "disabled",
                    normal->variant(UiTheme::GREY, UiTheme::GREY_DARK, row.depth, 0.12f));
    // An empty box, so a focused button gets no frame of its own.
    th.set_stylebox(type, "focus", std::make_shared<StyleBoxEmpty>());
    th.set_font_size(type, "font_size", row.font_size);
    // Outlined text is white in these rows and fades to a lighter white; text without an outline
    // is navy and fades to a weaker navy.
    const Color disabled =
        row.text_outline > 0 ? UiTheme::WHITE.with_alpha(0.85f) : UiTheme::NAVY.with_alpha(0.45f);
    set_text_colors(th, type, row.text, disabled);
    th.set_color(type, "font_outline_color", UiTheme::NAVY);
    th.set_constant(type, "outline_size", row.text_outline);
    for (const char* name : {"icon_normal_color", "icon_hover_color", "icon_pressed_color",
                             "icon_hover_pressed_color", "icon_focus_color"})
        th.set_color(type, name, UiTheme::WHITE);
    th.set_color(type, "icon_disabled_color", UiTheme::WHITE.with_alpha(0.6f));
    th.set_constant(type, "h_separation", 14);
    th.set_constant(type, "icon_max_width", 0);
}

void add_button_styles(Theme& th) {
    const Color W = UiTheme::WHITE, N = UiTheme::NAVY;
    const ButtonRow rows[] = {
        {"Button", UiTheme::BLUE, UiTheme::BLUE_DARK, 40, 28, 10, 6, W, 12},
        {"BlueButton", UiTheme::BLUE, UiTheme::BLUE_DARK, 40, 28, 10, 6, W, 12},
        {"PrimaryButton", UiTheme::YELLOW, UiTheme::YELLOW_DARK, 72, 36, 14, 6, W, 12},
        {"GreenButton", UiTheme::GREEN, UiTheme::GREEN_DARK, 44, 30, 12, 6, W, 12},
        {"OrangeButton", UiTheme::ORANGE, UiTheme::ORANGE_DARK, 40, 30, 12, 6, W, 12},
        {"PurpleButton", UiTheme::PURPLE, UiTheme::PURPLE_DARK, 40, 30, 12, 6, W, 12},
        {"RedButton", UiTheme::RED, UiTheme::RED_DARK, 40, 28, 10, 6, W, 12},
        {"WhiteButton", W, UiTheme::WHITE_LIP, 36, 26, 9, 6, N, 0},
        {"RoundButton", W, UiTheme::WHITE_LIP, 32, 40, 8, 6, N, 0},
        {"KeyButton", W, UiTheme::WHITE_LIP, 38, 16, 7, 4, N, 0},
        {"ToggleButton", W, UiTheme::WHITE_LIP, 34, 24, 9, 6, N, 0},
    };
    for (const ButtonRow& row : rows)
        add_button_style(th, row);

    // A toggled-on toggle shows yellow and sunk.
    auto on = UiTheme::chunky(W, UiTheme::WHITE_LIP, 24, 9.0f)
                  ->variant(UiTheme::YELLOW, UiTheme::YELLOW_DARK, 3.0f);
    // Must come after the loop, which has already stored the ordinary sunken white box under these
    // two names. Radius 24 and depth 9 repeat the ToggleButton row, so the shape stays the same
    // when the toggle turns on.
    th.set_stylebox("ToggleButton", "pressed", on);
    th.set_stylebox("ToggleButton", "hover_pressed", on);

    // Chips: flat-topped white chips whose pressed state is yellow.
    th.set_type_variation("ChipButton", "Button");
    // Chips are not in the table because their margins, gloss and pressed depth differ. The bottom
    // margin is 6 larger than the top one, which equals the depth and keeps the text centred on
    // the face.
    auto chip = UiTheme::chunky(W, UiTheme::WHITE_LIP, 20, 6.0f, 5);
    chip->gloss = 0.0f;
    chip->set_margins(14, 6, 14, 12);
    // chunky() has already refreshed the box, so it is refreshed again after its fields change.
    chip->refresh();
    th.set_stylebox("ChipButton", "normal", chip);
    th.set_stylebox("ChipButton", "hover",
                    chip->variant(Color::from_rgba8(0xf2, 0xf8, 0xff), UiTheme::WHITE_LIP, 6.0f));
    auto chip_pressed = chip->variant(UiTheme::YELLOW, UiTheme::YELLOW_DARK, 2.0f, 0.25f);
    th.set_stylebox("ChipButton", "pressed", chip_pressed);
    th.set_stylebox("ChipButton", "hover_pressed", chip_pressed);
    th.set_stylebox("ChipButton", "disabled",
                    chip->variant(Color::from_rgba8(0xee, 0xf2, 0xfa),
                                  Color::from_rgba8(0xd5, 0xde, 0xef), 6.0f));
    th.set_stylebox("ChipButton", "focus", std::make_shared<StyleBoxEmpty>());
    th.set_font_size("ChipButton", "font_size", 26);
    set_text_colors(th, "ChipButton", UiTheme::NAVY, UiTheme::NAVY.with_alpha(0.3f));
    th.set_constant("ChipButton", "outline_size", 0);
}

void add_panel_styles(Theme& th) {
    // One card box serves three types. The bottom margin of 40 is the top's 28 plus the depth of
    // 12, so the content sits evenly on the face.
    auto card = UiTheme::chunky(UiTheme::WHITE, UiTheme::WHITE_LIP, 36, 12.0f, 6);
    card->set_margins(30, 28, 30, 40);
    card->gloss = 0.0f;
    card->refresh();
    th.set_stylebox("PanelContainer", "panel", card);
    th.set_stylebox("Panel", "panel", card);
    th.set_type_variation("CardPanel", "PanelContainer");
    th.set_stylebox("CardPanel", "panel", card);

    th.set_type_variation("HudPanel", "PanelContainer");
    auto hud = UiTheme::flat(Color(0.06f, 0.1f, 0.36f, 0.55f), 24);
    hud->set_margins(16, 12, 16, 12);
    th.set_stylebox("HudPanel", "panel", hud);

    th.set_type_variation("PillPanel", "PanelContainer");
    auto pill = UiTheme::flat(Color(0.07f, 0.12f, 0.42f, 0.82f), 40, 4, Color(1, 1, 1, 0.9f));
    pill->set_margins(22, 8, 26, 10);
    th.set_stylebox("PillPanel", "panel", pill);

    th.set_type_variation("HighlightPanel", "PanelContainer");
    auto highlight =
        UiTheme::flat(Color(1.0f, 0.82f, 0.25f, 0.32f), 14, 3, Color(1.0f, 0.86f, 0.3f, 0.95f));
    highlight->set_margins(8, 2, 8, 2);
    th.set_stylebox("HighlightPanel", "panel", highlight);

    th.set_type_variation("ClearPanel", "PanelContainer");
    auto clear = std::make_shared<StyleBoxEmpty>();
    // Same margins as HighlightPanel, so a row can switch between the two without its content
    // moving.
    clear->set_margins(8, 2, 8, 2);
    th.set_stylebox("ClearPanel", "panel", clear);
}

void add_text_field_style(Theme& th) {
    // Makes the resting and the focused box with equal sizes and margins, so focus changes colours
    // only and the text stays in place.
    auto field = [](const Color& face, const Color& lip) {
        auto b = UiTheme::chunky(face, lip, 28, 8.0f, 6);
        b->gloss = 0.0f;
        b->margin_left = 28;
        b->margin_right = 28;
        b->refresh();
        return b;
    };
    auto normal = field(UiTheme::WHITE, UiTheme::WHITE_LIP);
    th.set_stylebox("LineEdit", "normal", normal);
    th.set_stylebox("LineEdit", "read_only", normal);
    th.set_stylebox("LineEdit", "focus",
                    field(Color::from_rgba8(0xff, 0xfb, 0xe8), UiTheme::YELLOW));
    th.set_font_size("LineEdit", "font_size", 42);
    for (const char* name :
         {"font_color", "font_uneditable_color", "caret_color", "font_selected_color"})
        th.set_color("LineEdit", name, UiTheme::NAVY);
    th.set_color("LineEdit", "font_placeholder_color", UiTheme::NAVY.with_alpha(0.4f));
    th.set_color("LineEdit", "selection_color", Color(1.0f, 0.82f, 0.25f, 0.6f));
    th.set_constant("LineEdit", "caret_width", 4);
    th.set_constant("LineEdit", "outline_size", 0);
}

std::shared_ptr<Theme> build_theme() {
    auto th = std::make_shared<Theme>();
    th->default_font = UiTheme::font();
    // Falls back to the built-in font when the display font cannot be loaded. The theme is built
    // once, so the font chosen here stays its default.
    if (!th->default_font) th->default_font = gfx::Font::default_font();
    th->default_font_size = 32;
    add_label_styles(*th);
    add_button_styles(*th);
    add_panel_styles(*th);
    add_text_field_style(*th);
    th->set_stylebox("Button", "focus", std::make_shared<StyleBoxEmpty>());
    return th;
}

}  // namespace

std::shared_ptr<gfx::Font> UiTheme::font() {
    // Only a successful load is kept; while the slot is null, each call tries the file again.
    auto& f = font_slot();
    if (!f) f = gfx::Font::load(FONT_PATH);
    return f;
}

std::shared_ptr<controls::Theme> UiTheme::get_theme() {
    // A local static is built on the first call, and C++ runs that initialisation once even if
    // several threads arrive together.
    static const std::shared_ptr<Theme> theme = build_theme();
    return theme;
}

std::shared_ptr<UiChunkyBox> UiTheme::chunky(const Color& face, const Color& lip, int radius,
                                             float depth, int outline) {
    auto b = std::make_shared<UiChunkyBox>();
    b->face = face;
    b->lip = lip;
    b->radius = radius;
    b->depth = depth;
    b->outline_width = outline;
    b->outline = NAVY;
    // The bottom margin adds the depth so that content is centred on the face and not on face plus
    // lip: outline 6 and depth 10 give 14 above and 24 below.
    b->set_margins(26, static_cast<float>(outline) + 8.0f, 26,
                   static_cast<float>(outline) + depth + 8.0f);
    // Comes last, after the fields and margins have been set.
    b->refresh();
    return b;
}

std::shared_ptr<controls::StyleBoxFlat> UiTheme::flat(const Color& color, float radius,
                                                      float border, const Color& border_color) {
    auto b = std::make_shared<controls::StyleBoxFlat>();
    b->bg_color = color;
    b->corner_radius = CornerRadii(radius);
    b->anti_aliased = true;
    // With no border wanted, the box keeps its own border settings and border_color is ignored.
    if (border > 0.0f) {
        b->border_width = border;
        b->border_color = border_color;
    }
    b->set_margins(16, 10, 16, 10);
    return b;
}

}  // namespace zibble::ui
