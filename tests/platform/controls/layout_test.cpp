/*
 * These tests build small control trees by hand, lay them out and compare the resulting rectangles
 * with numbers worked out in advance. No scene tree or window takes part: the outermost control
 * sits on the stack and its layout is called directly with a viewport size. Needs flow up from
 * child to parent as combined minimum sizes, then rectangles flow down, so flags, anchors and
 * overrides are set first and layout runs before a rect is read. A rect is relative to the parent,
 * while global_rect includes where the parents lie.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/controls/button.h"
#include "platform/controls/containers.h"
#include "platform/controls/label.h"

namespace zibble::controls {
namespace {

// A control with a fixed need, so layouts are easy to predict.
class Box : public Control {
  public:
    explicit Box(Vec2 need) : need_(need) {}
    // Parents see this through combined_minimum_size, so the value passed in is the least room a
    // container may give the box.
    Vec2 get_minimum_size() const override { return need_; }

  private:
    Vec2 need_;
};

// The parent owns the new child; the returned pointer only borrows it and keeps the concrete type,
// so tests can reach members of T without a cast.
template <typename T, typename P, typename... A>
T* add(P& parent, A&&... args) {
    return parent.add_child(std::make_unique<T>(std::forward<A>(args)...));
}

TEST(Layout, AnchorsOffsetsAndMinimumSizes) {
    Control root;
    root.set_anchors_preset(LayoutPreset::FullRect);
    auto* centred = add<Box>(root, Vec2{100, 40});
    centred->set_anchors_preset(LayoutPreset::Center);  // grows both ways from the centre
    auto* corner = add<Control>(root);
    corner->set_anchors_preset(LayoutPreset::BottomRight);
    corner->offset_left = -50;
    corner->offset_top = -30;
    corner->custom_minimum_size = {80, 10};  // larger than its offsets: grows to the left
    root.layout({800, 600});
    EXPECT_EQ(root.rect(), Rect2(0, 0, 800, 600));
    // The centre of the viewport is (400, 300); half the need is (50, 20), which puts the top left
    // corner at (350, 280).
    EXPECT_EQ(centred->rect(), Rect2(350, 280, 100, 40));
    // The offsets alone span 750 to 800 across and 570 to 600 down. The minimum width 80 beats 50
    // and the right edge stays put, so the left edge moves to 720; the height of 30 already covers
    // the minimum of 10.
    EXPECT_EQ(corner->rect(), Rect2(720, 570, 80, 30));
    root.layout({400, 300});  // anchors follow the viewport
    EXPECT_EQ(centred->rect(), Rect2(150, 130, 100, 40));
    EXPECT_EQ(corner->global_rect(), Rect2(320, 270, 80, 30));
}

TEST(Layout, VBoxStacksExpandsAndAligns) {
    VBoxContainer box;
    box.add_constant_override("separation", 10);
    auto* a = add<Box>(box, Vec2{50, 20});
    auto* b = add<Box>(box, Vec2{30, 40});
    auto* c = add<Box>(box, Vec2{10, 10});
    b->size_flags_vertical = kSizeExpandFill;
    c->size_flags_horizontal = kSizeShrinkCenter;
    // Across, the widest child counts: 50. Down, the needs and two gaps add up: 20 + 40 + 10 + 2 *
    // 10 = 90.
    EXPECT_EQ(box.combined_minimum_size(), Vec2(50, 90));
    // This fixes the box at 100 by 200, so the larger viewport size passed to layout does not
    // stretch it.
    box.set_rect(Rect2(0, 0, 100, 200));
    box.layout({1000, 1000});
    // Without a flag of its own a child fills the width of 100. Only b expands downwards: 40 + 110
    // = 150, from y 30 to 180, and after a gap c starts at 190.
    EXPECT_EQ(a->rect(), Rect2(0, 0, 100, 20));
    EXPECT_EQ(b->rect(), Rect2(0, 30, 100, 150));  // takes the 110 left over
    EXPECT_EQ(c->rect(), Rect2(45, 190, 10, 10));  // centred across
    // A hidden child takes no room.
    b->set_visible(false);
    // The gap beside the hidden child goes too: 20 + 10 + 10 = 40.
    EXPECT_EQ(box.combined_minimum_size(), Vec2(50, 40));
    box.alignment = BoxContainer::Alignment::Center;
    box.layout({1000, 1000});
    EXPECT_EQ(a->rect().pos.y, 80);  // (200 - 40) / 2
}

TEST(Layout, HBoxStretchRatiosRespectMinimums) {
    HBoxContainer box;
    box.add_constant_override("separation", 0);
    auto* a = add<Box>(box, Vec2{10, 10});
    auto* b = add<Box>(box, Vec2{150, 10});
    a->size_flags_horizontal = b->size_flags_horizontal = kSizeExpandFill;
    a->stretch_ratio = 3;  // would get 150 of 200, but b needs 150
    box.set_rect(Rect2(0, 0, 200, 10));
    box.layout({1000, 1000});
    // Shares of 3 to 1 would leave b only 50, below its need. It therefore keeps its minimum of
    // 150, and a gets the remaining 50 despite the larger ratio.
    EXPECT_EQ(b->rect().size.x, 150);
    EXPECT_EQ(a->rect().size.x, 50);
    EXPECT_EQ(b->rect().pos.x, 50);
}

TEST(Layout, MarginPanelAndCenterContainers) {
    CenterContainer center;
    center.set_anchors_preset(LayoutPreset::FullRect);
    auto* panel = add<PanelContainer>(center);
    auto box = std::make_shared<StyleBoxFlat>();
    // The order is left, top, right, bottom; the sums below depend on it.
    box->set_margins(30, 28, 30, 40);
    panel->add_stylebox_override("panel", box);
    auto* margin = add<MarginContainer>(*panel);
    margin->add_constant_override("margin_left", 5);
    margin->add_constant_override("margin_right", 5);
    margin->add_constant_override("margin_top", 2);
    margin->add_constant_override("margin_bottom", 2);
    auto* inner = add<Box>(*margin, Vec2{100, 50});
    // Each layer adds its margins to the inner box: 100 + 10 + 60 = 170 wide and 50 + 4 + 68 = 122
    // high.
    EXPECT_EQ(panel->combined_minimum_size(), Vec2(170, 122));
    center.layout({1000, 500});
    // Half of the spare room goes before the panel: (1000 - 170) / 2 = 415 and (500 - 122) / 2 =
    // 189. The inner box then starts at 415 + 30 + 5 = 450 and 189 + 28 + 2 = 219.
    EXPECT_EQ(panel->rect(), Rect2(415, 189, 170, 122));
    EXPECT_EQ(inner->global_rect(), Rect2(450, 219, 100, 50));
    // The minimum follows the content margins of the box.
    box->margin_bottom = 10;
    EXPECT_EQ(panel->combined_minimum_size(), Vec2(170, 92));
}

TEST(Layout, DrawTransformAndOpacityLeaveLayoutAlone) {
    VBoxContainer box;
    auto* a = add<Box>(box, Vec2{40, 20});
    auto* b = add<Box>(box, Vec2{40, 20});
    box.set_rect(Rect2(10, 10, 40, 100));
    box.layout({500, 500});
    Rect2 before = b->global_rect();
    a->draw_scale = {3, 3};
    a->draw_rotation = 0.5f;
    a->draw_translation = {14, 0};
    a->opacity = 0.2f;
    box.layout({500, 500});
    // The sibling below would move if the scale or the translation of a counted as size or
    // position.
    EXPECT_EQ(b->global_rect(), before);
    EXPECT_EQ(a->global_rect(), Rect2(10, 10, 40, 20));
    EXPECT_TRUE(a->has_point({15, 15}));
    EXPECT_FALSE(a->has_point({80, 15}));  // drawn there when scaled, but not its input area
}

TEST(Layout, LabelSizesFromTextWrapsAndThemeVariations) {
    auto theme = std::make_shared<Theme>();
    theme->default_font = gfx::Font::default_font();
    ASSERT_TRUE(theme->default_font);
    theme->set_font_size("Label", "font_size", 32);
    theme->set_type_variation("SmallLabel", "Label");
    theme->set_font_size("SmallLabel", "font_size", 16);
    theme->set_color("Label", "font_color", Color(1, 1, 1));
    Control root;
    root.theme = theme;
    auto* big = add<Label>(root, "Yum yum!");
    auto* small = add<Label>(root, "Yum yum!");
    small->theme_type_variation = "SmallLabel";
    // The theme is set on the root alone; both labels find it through their parent.
    EXPECT_EQ(big->get_theme_font_size(), 32);
    EXPECT_EQ(small->get_theme_font_size(), 16);
    EXPECT_EQ(small->get_theme_color("font_color"), Color(1, 1, 1));  // from the base type
    Vec2 bm = big->combined_minimum_size(), sm = small->combined_minimum_size();
    EXPECT_NEAR(bm.x, theme->default_font->measure("Yum yum!", 32), 0.01f);
    // Half the font size gives about half the width; the tolerance leaves room for rounding in the
    // glyph widths.
    EXPECT_NEAR(sm.x * 2, bm.x, 0.5f);
    // Wrapped text keeps the width it is given and grows in height.
    auto* wrap = add<Label>(root, "a quip that is much too long for one line of text");
    wrap->autowrap = true;
    // Only the width is asked for. The zero height leaves it to the wrapped lines to decide how
    // tall the label gets.
    wrap->custom_minimum_size = {200, 0};
    root.layout({1000, 1000});
    EXPECT_EQ(wrap->size().x, 200);
    EXPECT_GE(wrap->lines().size(), 3u);
    // Three lines or more must pass 2.5 line heights, while a label sized for one or two lines
    // would fail.
    EXPECT_GT(wrap->size().y, 2.5f * theme->default_font->line_height(32));
    // An override on the control beats every theme.
    small->add_font_size_override("font_size", 50);
    EXPECT_EQ(small->get_theme_font_size(), 50);
}

TEST(Layout, ButtonMinimumSizeIncludesStyleBoxMargins) {
    auto theme = std::make_shared<Theme>();
    theme->default_font = gfx::Font::default_font();
    ASSERT_TRUE(theme->default_font);
    theme->set_font_size("Button", "font_size", 40);
    auto normal = std::make_shared<StyleBoxFlat>();
    normal->set_margins(26, 14, 26, 24);
    auto pressed = std::make_shared<StyleBoxFlat>();
    pressed->set_margins(26, 21, 26, 17);  // sunk by 7: same total
    theme->set_stylebox("Button", "normal", normal);
    theme->set_stylebox("Button", "pressed", pressed);
    Control root;
    root.theme = theme;
    auto* b = add<Button>(root, "PLAY");
    Vec2 m = b->combined_minimum_size();
    // The sides add 26 + 26 = 52 to the text width, and top and bottom add 14 + 24 = 38 to the
    // line height.
    EXPECT_NEAR(m.x, theme->default_font->measure("PLAY", 40) + 52, 0.01f);
    EXPECT_NEAR(m.y, theme->default_font->line_height(40) + 38, 0.01f);
    // Equal totals, since 21 + 17 is also 38, keep the button from changing size when its style
    // switches to pressed.
    EXPECT_EQ(normal->minimum_size(), pressed->minimum_size());
}

}  // namespace
}  // namespace zibble::controls
