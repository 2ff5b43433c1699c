/*
 * Checks the shared UI theme in two ways: by reading the boxes, colours, constants and font sizes
 * that a control resolves through it, and by drawing a themed button and sampling its pixels. The
 * reading tests build loose controls with themed() and fetch their boxes with chunky_of(). The
 * drawing test sets the theme on a root control, so the button has to inherit it from its parent.
 * Expected measures are mostly written out as plain numbers, so a deliberate change of look needs
 * a matching change here.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kit_fixture.h"
#include "platform/controls/button.h"
#include "platform/controls/containers.h"
#include "platform/controls/label.h"
#include "platform/controls/line_edit.h"
#include "platform/engine/screen_layer.h"
#include "platform/gfx/frame_renderer.h"
#include "platform/gfx/gl_fixture.h"
#include "platform/gfx/pixel_helpers.h"
#include "ui/kit/ui_theme.h"

namespace zibble::ui {
namespace {

using controls::Button;
using controls::Control;
using gfx::test::near_pixel;
using gfx::test::Rgba;

// Gives null when the name resolves to another kind of box, because the cast fails. The shared
// pointer keeps the box alive even if the control it was read from is already gone.
std::shared_ptr<UiChunkyBox> chunky_of(const Control& c, const std::string& name) {
    return std::dynamic_pointer_cast<UiChunkyBox>(c.get_theme_stylebox(name));
}

// A themed control of a type variation, for reading what the theme gives it.
template <typename T>
std::unique_ptr<T> themed(const std::string& variation) {
    // An empty variation reads the look of the plain control type; for a Button that is the blue
    // one.
    auto c = std::make_unique<T>();
    c->theme = UiTheme::get_theme();
    c->theme_type_variation = variation;
    return c;
}

TEST(Theme, IsBuiltOnceWithTheDisplayFontAndBoxesAreNewEachTime) {
    EXPECT_EQ(UiTheme::get_theme(), UiTheme::get_theme());
    ASSERT_TRUE(UiTheme::font());
    EXPECT_EQ(UiTheme::get_theme()->default_font, UiTheme::font());
    EXPECT_FLOAT_EQ(UiTheme::get_theme()->default_font_size, 32);
    auto a = UiTheme::chunky(UiTheme::WHITE, UiTheme::WHITE_LIP);
    auto b = UiTheme::chunky(UiTheme::WHITE, UiTheme::WHITE_LIP);
    // These are handles, so this compares identity: equal arguments still give two separate boxes,
    // and changing one leaves the other as it was.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->radius, 28);
    EXPECT_FLOAT_EQ(a->depth, 10.0f);
    EXPECT_EQ(a->outline_width, 6);
    EXPECT_EQ(a->outline, UiTheme::NAVY);
    EXPECT_FLOAT_EQ(a->margin_left, 26);
    EXPECT_FLOAT_EQ(a->margin_right, 26);
    EXPECT_FLOAT_EQ(a->margin_top, 14);
    // The bottom margin is the top margin plus the depth: 14 + 10 = 24.
    EXPECT_FLOAT_EQ(a->margin_bottom, 24);
}

TEST(Theme, ButtonStatesSinkByTheDepthLost) {
    struct Case {
        const char* type;
        float depth, pressed_depth;
        Color face;
    };
    // The pressed depth is 0.3 of the normal depth but at least 3: 14 gives 4.2 and 12 gives 3.6,
    // while 8 would give 2.4 and gets 3.
    const Case cases[] = {
        {"", 10, 3, UiTheme::BLUE},
        {"PrimaryButton", 14, 4.2f, UiTheme::YELLOW},
        {"GreenButton", 12, 3.6f, UiTheme::GREEN},
        {"KeyButton", 7, 3, UiTheme::WHITE},  // the 3 floor, not 2.1
        {"RoundButton", 8, 3, UiTheme::WHITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto b = themed<Button>(c.type);
        auto normal = chunky_of(*b, "normal");
        auto pressed = chunky_of(*b, "pressed");
        auto hover = chunky_of(*b, "hover");
        auto disabled = chunky_of(*b, "disabled");
        ASSERT_TRUE(normal && pressed && hover && disabled);
        EXPECT_FLOAT_EQ(normal->depth, c.depth);
        EXPECT_NEAR(pressed->depth, c.pressed_depth, 1e-5);
        EXPECT_EQ(normal->face, c.face);
        EXPECT_EQ(hover->face, c.face.lightened(0.1f));
        EXPECT_EQ(pressed->face, c.face.darkened(0.06f));
        EXPECT_EQ(disabled->face, UiTheme::GREY);
        EXPECT_EQ(disabled->lip, UiTheme::GREY_DARK);
        EXPECT_FLOAT_EQ(disabled->gloss, 0.12f);
        // The label sinks with the face: the top margin gains exactly what the bottom one loses.
        // Their sum must not change, or the button's height would jump on every press.
        EXPECT_NEAR(pressed->margin_top - normal->margin_top, c.depth - c.pressed_depth, 1e-5);
        EXPECT_NEAR(pressed->margin_top + pressed->margin_bottom,
                    normal->margin_top + normal->margin_bottom, 1e-5);
        // Both names lead to the same box object, so a held button looks alike with and without
        // the pointer over it. The focus box is empty, so focus draws no frame on a button.
        EXPECT_EQ(b->get_theme_stylebox("hover_pressed"), b->get_theme_stylebox("pressed"));
        EXPECT_TRUE(
            std::dynamic_pointer_cast<controls::StyleBoxEmpty>(b->get_theme_stylebox("focus")));
    }
    auto base = themed<Button>("");
    EXPECT_FLOAT_EQ(chunky_of(*base, "normal")->margin_top, 14);
    EXPECT_FLOAT_EQ(chunky_of(*base, "normal")->margin_bottom, 24);
    // Pressing takes the depth from 10 to 3, a loss of 7, so the margins go from 14 and 24 to 21
    // and 17. Both pairs add up to 38.
    EXPECT_FLOAT_EQ(chunky_of(*base, "pressed")->margin_top, 21);
    EXPECT_FLOAT_EQ(chunky_of(*base, "pressed")->margin_bottom, 17);
}

TEST(Theme, TextColoursAndTheSpecialButtons) {
    auto white = themed<Button>("WhiteButton");
    EXPECT_EQ(white->get_theme_color("font_color"), UiTheme::NAVY);
    EXPECT_EQ(white->get_theme_color("font_disabled_color"), UiTheme::NAVY.with_alpha(0.45f));
    EXPECT_FLOAT_EQ(white->get_theme_constant("outline_size"), 0);
    auto green = themed<Button>("GreenButton");
    EXPECT_EQ(green->get_theme_color("font_disabled_color"), UiTheme::WHITE.with_alpha(0.85f));
    EXPECT_FLOAT_EQ(green->get_theme_font_size(), 44);
    EXPECT_EQ(green->get_theme_color("icon_disabled_color"), UiTheme::WHITE.with_alpha(0.6f));
    EXPECT_FLOAT_EQ(green->get_theme_constant("h_separation"), 14);

    auto toggle = themed<Button>("ToggleButton");
    // The toggle does not follow the darkened-face rule of the buttons above: its pressed box has
    // a yellow face and lip of its own.
    auto on = chunky_of(*toggle, "pressed");
    EXPECT_EQ(on->face, UiTheme::YELLOW);
    EXPECT_EQ(on->lip, UiTheme::YELLOW_DARK);
    EXPECT_FLOAT_EQ(on->depth, 3);
    EXPECT_FLOAT_EQ(on->gloss, 0.28f);

    auto chip = themed<Button>("ChipButton");
    auto chip_normal = chunky_of(*chip, "normal");
    auto chip_pressed = chunky_of(*chip, "pressed");
    EXPECT_FLOAT_EQ(chip_normal->gloss, 0);
    EXPECT_EQ(chip_pressed->face, UiTheme::YELLOW);
    // The normal chip has no gloss at all, so the pressed box must carry its own value and not
    // take over the normal one's.
    EXPECT_FLOAT_EQ(chip_pressed->gloss, 0.25f);
    EXPECT_FLOAT_EQ(chip_pressed->margin_top, 10);
    EXPECT_FLOAT_EQ(chip_pressed->margin_bottom, 8);
    EXPECT_EQ(chip->get_theme_color("font_disabled_color"), UiTheme::NAVY.with_alpha(0.3f));
    EXPECT_FLOAT_EQ(chip->get_theme_font_size(), 26);

    auto field = themed<controls::LineEdit>("");
    // Unlike the buttons, whose focus box is empty, a text field shows focus with a tinted face
    // and a yellow lip.
    auto focus = chunky_of(*field, "focus");
    EXPECT_EQ(focus->face, Color::from_rgba8(0xff, 0xfb, 0xe8));
    EXPECT_EQ(focus->lip, UiTheme::YELLOW);
    EXPECT_FLOAT_EQ(chunky_of(*field, "normal")->margin_left, 28);
    EXPECT_FLOAT_EQ(chunky_of(*field, "normal")->margin_bottom, 22);
    EXPECT_FLOAT_EQ(field->get_theme_font_size(), 42);

    auto dark = themed<controls::Label>("DarkSmallLabel");
    EXPECT_EQ(dark->get_theme_color("font_color"), UiTheme::NAVY.with_alpha(0.75f));
    // This variation goes without a shadow by making the shadow colour fully transparent.
    EXPECT_EQ(dark->get_theme_color("font_shadow_color"), Color::transparent());
    auto title = themed<controls::Label>("TitleLabel");
    EXPECT_FLOAT_EQ(title->get_theme_font_size(), 76);
    EXPECT_FLOAT_EQ(title->get_theme_constant("shadow_offset_y"), 4);
    EXPECT_FLOAT_EQ(title->get_theme_constant("outline_size"), 18);

    auto card = themed<controls::PanelContainer>("CardPanel");
    auto card_box = chunky_of(*card, "panel");
    // A plain panel container resolves to the very same box object as CardPanel, not to an equal
    // copy, so a change made to that box in place would show on both.
    EXPECT_EQ(card_box, chunky_of(*themed<controls::PanelContainer>(""), "panel"));
    EXPECT_FLOAT_EQ(card_box->margin_bottom, 40);
    // The pill is a flat box, for which chunky_of() would return null, so the cast is written out
    // here.
    auto pill = std::dynamic_pointer_cast<controls::StyleBoxFlat>(
        themed<controls::PanelContainer>("PillPanel")->get_theme_stylebox("panel"));
    ASSERT_TRUE(pill);
    EXPECT_FLOAT_EQ(pill->border_width, 4);
    EXPECT_FLOAT_EQ(pill->margin_right, 26);
}

TEST(ChunkyBox, GlossCornersAndRefreshing) {
    auto small = UiTheme::chunky(UiTheme::WHITE, UiTheme::WHITE_LIP, 9);
    // At radius 9 the gloss corners are 4 at the top and the bottom alike, while at radius 36
    // below the top ones are much rounder, 30 against 12.
    EXPECT_FLOAT_EQ(small->gloss_layer().radii.top_left, 4);
    EXPECT_FLOAT_EQ(small->gloss_layer().radii.bottom_left, 4);
    auto card = UiTheme::chunky(UiTheme::WHITE, UiTheme::WHITE_LIP, 36);
    EXPECT_FLOAT_EQ(card->gloss_layer().radii.top_right, 30);
    EXPECT_FLOAT_EQ(card->gloss_layer().radii.bottom_right, 12);
    // The outline runs outside the face, so its corner is the radius plus the default outline
    // width: 36 + 6 = 42.
    EXPECT_FLOAT_EQ(card->outline_layer().radii.top_left, 42);

    int changes = 0;
    card->changed.connect([&] { ++changes; });
    card->gloss = 0;
    // The layers are built from the fields by refresh(). Until it runs, the gloss layer keeps the
    // old alpha, whatever the field says.
    EXPECT_FLOAT_EQ(card->gloss_layer().color.a, 0.28f);  // not until refreshed
    card->refresh();
    // The field change and the refresh together announce themselves once, so listeners react a
    // single time.
    EXPECT_EQ(changes, 1);
    EXPECT_FLOAT_EQ(card->gloss_layer().color.a, 0.0f);
    EXPECT_FLOAT_EQ(card->variant(UiTheme::RED, UiTheme::RED_DARK, 4)->gloss, 0.0f);
    // No refresh follows this assignment, yet the next variant has 0.5: variant() reads the field,
    // not the built layer. An explicit last argument wins over the field, and 0 counts as a value
    // there, not as left out.
    card->gloss = 0.5f;
    EXPECT_FLOAT_EQ(card->variant(UiTheme::RED, UiTheme::RED_DARK, 4)->gloss, 0.5f);
    EXPECT_FLOAT_EQ(card->variant(UiTheme::RED, UiTheme::RED_DARK, 4, 0.0f)->gloss, 0.0f);
}

// A themed button drawn in its four states.
class ThemedPixels : public gfx::test::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        // The same W and H go to the viewport, the layout and the rendered image, so a point (x,
        // y) on the button is pixel (10 + x, 10 + y).
        tree.viewport().set_window_size(W, H);
        auto* layer = tree.root()->add_child(std::make_unique<ScreenLayer>("Ui", 10));
        auto* root = layer->add_child(std::make_unique<Control>());
        root->set_anchors_preset(controls::LayoutPreset::FullRect);
        // The root covers the whole screen, so it ignores the mouse and leaves the events to the
        // button.
        root->mouse_filter = controls::MouseFilter::Ignore;
        root->theme = UiTheme::get_theme();
        button = root->add_child(std::make_unique<Button>("GO"));
        button->set_rect(gfx::Rect2(10, 10, 200, 100));
        root->layout({W, H});
    }
    gfx::Image frame() { return gfx::test::render_tree(renderer, tree, W, H, Color::white()); }
    void send(InputEvent e) { tree.dispatch_input(e); }
    // Adding 0.5 before the cast rounds to the nearest step: a channel of 0.5 becomes 128, not
    // 127. Alpha is fixed at 255 because the drawn pixels are opaque.
    static Rgba rgba(Color c) {
        return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
                static_cast<int>(c.b * 255 + 0.5f), 255};
    }

    static constexpr int W = 240, H = 140;
    SceneTree tree;
    Button* button = nullptr;
    gfx::FrameRenderer renderer;
};

TEST_F(ThemedPixels, AButtonInItsFourStates) {
    // In button coordinates: the face spans the inner box less the depth,
    // the lip shows below it; x = 50 keeps clear of the rounded corners and
    // of the label.
    const int x = 10 + 50;
    const int face_y = 10 + 60;  // below the gloss band
    // Inside the 6 pixel outline the box runs from 6 to 94. The normal face ends at 94 - 10 = 84,
    // so row 89 is lip; the pressed face ends at 94 - 3 = 91, so the same row is face.
    const int lip_y = 10 + 89;   // in the normal lip, in the pressed face

    gfx::Image img = frame();
    EXPECT_TRUE(near_pixel(img, x, face_y, rgba(UiTheme::BLUE)));
    EXPECT_TRUE(near_pixel(img, x, lip_y, rgba(UiTheme::BLUE_DARK)));
    EXPECT_TRUE(near_pixel(img, x, 10 + 2, rgba(UiTheme::NAVY)));
    // A white layer at alpha 0.28 over the face is the same mix as lightened(0.28); blending may
    // round differently, hence the tolerance of 3.
    EXPECT_TRUE(near_pixel(img, x, 10 + 20, rgba(UiTheme::BLUE.lightened(0.28f)), 3));  // gloss

    // The pointer is inside the button, which spans 10 to 210 across and 10 to 110 down. The press
    // and the release below use the same point, so hover holds throughout.
    send(InputEvent::mouse_motion({100, 60}, {5, 0}));
    ASSERT_EQ(button->draw_state(), Button::DrawState::Hover);
    img = frame();
    EXPECT_TRUE(near_pixel(img, x, face_y, rgba(UiTheme::BLUE.lightened(0.1f))));

    send(InputEvent::mouse_button(MouseButton::Left, true, {100, 60}));
    ASSERT_EQ(button->draw_state(), Button::DrawState::HoverPressed);
    img = frame();
    EXPECT_TRUE(near_pixel(img, x, face_y, rgba(UiTheme::BLUE.darkened(0.06f))));
    EXPECT_TRUE(near_pixel(img, x, lip_y, rgba(UiTheme::BLUE.darkened(0.06f))));  // sunk
    send(InputEvent::mouse_button(MouseButton::Left, false, {100, 60}));

    button->disabled = true;
    ASSERT_EQ(button->draw_state(), Button::DrawState::Disabled);
    img = frame();
    EXPECT_TRUE(near_pixel(img, x, face_y, rgba(UiTheme::GREY)));
    EXPECT_TRUE(near_pixel(img, x, lip_y, rgba(UiTheme::GREY_DARK)));
    // The shadow shows below the button.
    const gfx::test::Rgba below = gfx::test::pixel(img, x, 10 + 103);
    // Row 103 is just past the button's 100 pixels. The picture is cleared to white, so a red of
    // 255 would mean no shadow, and a value under 180 one that is too dark.
    EXPECT_LT(below.r, 230);
    EXPECT_GT(below.r, 180);
}

}  // namespace
}  // namespace zibble::ui
