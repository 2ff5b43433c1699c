#include <gtest/gtest.h>

#include <memory>

#include "platform/controls/button.h"
#include "platform/controls/containers.h"
#include "platform/controls/label.h"
#include "platform/controls/line_edit.h"
#include "platform/engine/headless_backend.h"
#include "platform/engine/scene_tree.h"
#include "platform/engine/screen_layer.h"
#include "platform/gfx/offscreen_view.h"

namespace zibble::controls {
namespace {

// A tree with one screen layer; events are delivered at once.
class Ui : public ::testing::Test {
  protected:
    void SetUp() override {
        auto l = std::make_unique<ScreenLayer>("Hud", 10);
        layer = tree.root()->add_child(std::move(l));
        root = layer->add_child(std::make_unique<Control>("Root"));
        root->set_anchors_preset(LayoutPreset::FullRect);
        root->mouse_filter = MouseFilter::Ignore;
    }
    void layout() { root->layout({800, 600}); }
    void click(float x, float y) {
        InputEvent down = InputEvent::mouse_button(MouseButton::Left, true, {x, y});
        tree.dispatch_input(down);
        InputEvent up = InputEvent::mouse_button(MouseButton::Left, false, {x, y});
        tree.dispatch_input(up);
    }
    void move(float x, float y) {
        InputEvent m = InputEvent::mouse_motion({x, y}, {0, 0});
        tree.dispatch_input(m);
    }
    void type(const std::string& text) {
        InputEvent e;
        e.type = InputEvent::Type::Text;
        e.text = text;
        tree.dispatch_input(e);
    }
    void key(Key k, uint16_t mods = 0) {
        InputEvent e = InputEvent::key_event(k, PhysicalKey::Unknown, true);
        e.mods = mods;
        tree.dispatch_input(e);
    }
    Button* button(Rect2 r, const std::string& text = "OK") {
        auto* b = root->add_child(std::make_unique<Button>(text));
        b->set_rect(r);
        return b;
    }

    HeadlessWindow window;  // outlives the tree, whose controls may talk to it
    SceneTree tree;
    ScreenLayer* layer = nullptr;
    Control* root = nullptr;
};

TEST_F(Ui, ButtonPressesOnlyWhenReleasedOnIt) {
    Button* b = button(Rect2(100, 100, 200, 80));
    layout();
    int pressed = 0, downs = 0;
    b->pressed.connect([&] { ++pressed; });
    b->button_down.connect([&] { ++downs; });
    click(150, 120);
    EXPECT_EQ(pressed, 1);
    // Pressed on it, released elsewhere: down but not activated.
    InputEvent down = InputEvent::mouse_button(MouseButton::Left, true, {150, 120});
    tree.dispatch_input(down);
    EXPECT_TRUE(down.handled);
    EXPECT_TRUE(b->is_held());
    InputEvent up = InputEvent::mouse_button(MouseButton::Left, false, {700, 500});
    tree.dispatch_input(up);
    EXPECT_FALSE(b->is_held());
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(downs, 2);
    // Disabled buttons take the press (nothing behind sees it) but do nothing.
    b->disabled = true;
    click(150, 120);
    EXPECT_EQ(pressed, 1);
}

TEST_F(Ui, ToggleButtonAndHoverStates) {
    Button* a = button(Rect2(0, 0, 100, 50));
    Button* b = button(Rect2(200, 0, 100, 50));
    b->toggle_mode = true;
    layout();
    bool last = false;
    b->toggled.connect([&](bool on) { last = on; });
    int entered = 0, exited = 0;
    a->mouse_entered.connect([&] { ++entered; });
    a->mouse_exited.connect([&] { ++exited; });
    move(50, 25);
    EXPECT_TRUE(a->is_hovered());
    EXPECT_EQ(a->draw_state(), Button::DrawState::Hover);
    move(250, 25);  // straight onto the other button
    EXPECT_FALSE(a->is_hovered());
    EXPECT_TRUE(b->is_hovered());
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(exited, 1);
    click(250, 25);
    EXPECT_TRUE(b->button_pressed());
    EXPECT_TRUE(last);
    EXPECT_EQ(b->draw_state(), Button::DrawState::HoverPressed);
    move(500, 500);
    EXPECT_EQ(b->draw_state(), Button::DrawState::Pressed);
    click(250, 25);
    EXPECT_FALSE(b->button_pressed());
}

TEST_F(Ui, TopmostControlTakesThePressAndIgnoredOnesPassIt) {
    Button* below = button(Rect2(0, 0, 300, 300), "below");
    auto* panel = root->add_child(std::make_unique<Panel>());
    panel->set_rect(Rect2(0, 0, 200, 200));
    auto* label = panel->add_child(std::make_unique<Label>("over the button"));
    label->set_rect(Rect2(0, 0, 300, 300));
    layout();
    int pressed = 0;
    below->pressed.connect([&] { ++pressed; });
    click(100, 100);  // the panel (drawn later, so on top) stops it
    EXPECT_EQ(pressed, 0);
    click(250, 250);  // only the label covers this point, and labels ignore the pointer
    EXPECT_EQ(pressed, 1);
    panel->mouse_filter = MouseFilter::Ignore;
    click(100, 100);
    EXPECT_EQ(pressed, 2);
}

TEST_F(Ui, DrawScaleDoesNotChangeTheInputArea) {
    Button* b = button(Rect2(100, 100, 100, 100));
    b->draw_scale = {2, 2};  // drawn from (50, 50) to (250, 250)
    b->opacity = 0.5f;
    layout();
    int pressed = 0;
    b->pressed.connect([&] { ++pressed; });
    click(60, 60);
    EXPECT_EQ(pressed, 0);
    click(150, 150);
    EXPECT_EQ(pressed, 1);
}

TEST_F(Ui, ContentScaleMovesTheInputAreaWithTheDrawing) {
    // A card fitted at half size: its button is hit where it is drawn.
    auto* holder = root->add_child(std::make_unique<Control>("Holder"));
    holder->set_rect(Rect2(100, 100, 400, 400));
    holder->content_scale = 0.5f;
    holder->mouse_filter = MouseFilter::Ignore;
    auto* b = holder->add_child(std::make_unique<Button>("OK"));
    b->set_rect(Rect2(200, 200, 100, 100));  // shown from (200, 200) to (250, 250)
    layout();
    EXPECT_EQ(b->global_rect(), Rect2(200, 200, 50, 50));
    int pressed = 0;
    b->pressed.connect([&] { ++pressed; });
    click(280, 280);  // inside the unscaled rectangle, outside the drawing
    EXPECT_EQ(pressed, 0);
    click(240, 240);
    EXPECT_EQ(pressed, 1);
    // Grown alike.
    holder->content_scale = 2.0f;
    layout();
    EXPECT_EQ(b->global_rect(), Rect2(500, 500, 200, 200));
    click(650, 650);
    EXPECT_EQ(pressed, 2);
}

TEST_F(Ui, ClippingParentKeepsPointerInputInsideItsRectangle) {
    auto* clip = root->add_child(std::make_unique<Control>("Clip"));
    clip->set_rect(Rect2(100, 100, 100, 100));
    clip->clip_contents = true;
    clip->mouse_filter = MouseFilter::Pass;
    auto* b = clip->add_child(std::make_unique<Button>("wide"));
    b->set_rect(Rect2(50, 0, 200, 50));  // (150, 100) to (350, 150): half outside
    layout();
    int pressed = 0;
    b->pressed.connect([&] { ++pressed; });
    click(250, 120);  // on the button, outside the clip
    EXPECT_EQ(pressed, 0);
    move(250, 120);
    EXPECT_FALSE(b->is_hovered());
    click(180, 120);
    EXPECT_EQ(pressed, 1);
    clip->clip_contents = false;
    click(250, 120);
    EXPECT_EQ(pressed, 2);
}

TEST_F(Ui, ControlsInAnOffscreenViewTakeNoPointerInput) {
    auto* view = tree.root()->add_child(std::make_unique<gfx::OffscreenView>(400, 200));
    auto* b = view->add_child(std::make_unique<Button>("card"));
    b->set_rect(Rect2(0, 0, 400, 200));
    b->layout({400, 200});
    Button* below = button(Rect2(0, 0, 100, 100));
    layout();
    int card = 0, screen = 0;
    b->pressed.connect([&] { ++card; });
    below->pressed.connect([&] { ++screen; });
    click(50, 50);
    EXPECT_EQ(card, 0);
    EXPECT_EQ(screen, 1);
}

TEST_F(Ui, TooltipShowsAfterTheDelayAndGoesOnLeaveOrPress) {
    Button* b = button(Rect2(100, 100, 100, 50));
    b->tooltip_text = "Invites & notifications";
    tree.viewport().set_window_size(800, 600);
    Button* plain = button(Rect2(300, 100, 100, 50));
    layout();
    move(150, 120);
    tree.iteration(Control::kTooltipDelay * 0.6);
    EXPECT_EQ(Control::tooltip_panel(&tree), nullptr);
    tree.iteration(Control::kTooltipDelay * 0.6);
    Control* tip = Control::tooltip_panel(&tree);
    ASSERT_NE(tip, nullptr);
    ASSERT_EQ(tip->child_count(), 1u);
    auto* text = dynamic_cast<Label*>(tip->child(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Invites & notifications");
    // Below and right of the pointer, on top of everything, never taking the pointer.
    EXPECT_GT(tip->rect().pos.x, 150);
    EXPECT_GT(tip->rect().pos.y, 120);
    EXPECT_EQ(tip->mouse_filter, MouseFilter::Ignore);
    // Moving within the button keeps it; a press removes it.
    move(160, 125);
    EXPECT_NE(Control::tooltip_panel(&tree), nullptr);
    click(160, 125);
    EXPECT_EQ(Control::tooltip_panel(&tree), nullptr);
    tree.iteration(0.01);  // the layer goes at the end of the frame
    // Leaving before the delay shows nothing; a control without a text shows nothing.
    move(190, 140);
    move(350, 120);
    EXPECT_TRUE(plain->is_hovered());
    tree.iteration(Control::kTooltipDelay * 2);
    EXPECT_EQ(Control::tooltip_panel(&tree), nullptr);
    // Near the far corner it stays inside the visible area.
    Button* corner = button(Rect2(700, 550, 100, 50));
    corner->tooltip_text = "a long tooltip text near the corner";
    layout();
    move(795, 595);
    tree.iteration(Control::kTooltipDelay * 1.2);
    tip = Control::tooltip_panel(&tree);
    ASSERT_NE(tip, nullptr);
    const ScreenPoint vis = tree.viewport().visible_size();
    EXPECT_LE(tip->rect().right(), vis.x + 0.01f);
    EXPECT_LE(tip->rect().bottom(), vis.y + 0.01f);
    // A control leaving the tree takes its tooltip with it.
    root->remove_child(corner);
    EXPECT_EQ(Control::tooltip_panel(&tree), nullptr);
}

TEST_F(Ui, LineEditFocusTypingLimitAndSelection) {
    auto* edit = root->add_child(std::make_unique<LineEdit>());
    edit->set_rect(Rect2(10, 10, 300, 60));
    edit->max_length = 5;
    layout();
    std::string changed, submitted, rejected;
    edit->text_changed.connect([&](const std::string& t) { changed = t; });
    edit->text_submitted.connect([&](const std::string& t) { submitted = t; });
    edit->text_change_rejected.connect([&](const std::string& t) { rejected = t; });
    type("ignored");  // not focused yet
    EXPECT_EQ(edit->text(), "");
    click(50, 30);
    ASSERT_TRUE(edit->has_focus());
    type("Ab\xC3\xA9");  // three characters, four bytes
    EXPECT_EQ(edit->text(), "Ab\xC3\xA9");
    type("xyz");  // only two more fit
    EXPECT_EQ(edit->text(), "Ab\xC3\xA9xy");
    EXPECT_EQ(rejected, "z");
    key(Key::Backspace);
    key(Key::Left);
    key(Key::Backspace);  // removes the two-byte character whole
    EXPECT_EQ(edit->text(), "Abx");
    EXPECT_EQ(changed, "Abx");
    type("\n\t");  // control characters are dropped
    EXPECT_EQ(edit->text(), "Abx");
    key(Key::A, kModCtrl);
    EXPECT_EQ(edit->selected_text(), "Abx");
    type("Q");
    EXPECT_EQ(edit->text(), "Q");
    key(Key::Return);
    EXPECT_EQ(submitted, "Q");
    // A press elsewhere takes the focus away.
    click(700, 500);
    EXPECT_FALSE(edit->has_focus());
    type("more");
    EXPECT_EQ(edit->text(), "Q");
    edit->set_text("toolongtext");
    EXPECT_EQ(edit->text(), "toolo");
}

// A centred text takes the caret where it is drawn: a click left of the
// text puts it at the start, one right of it at the end, one in its middle
// inside it.
TEST_F(Ui, ACentredFieldPlacesTheCaretWhereItsTextIsDrawn) {
    auto* edit = root->add_child(std::make_unique<LineEdit>());
    edit->set_rect(Rect2(0, 0, 600, 60));
    edit->center_text = true;
    layout();
    edit->set_text("abcdef");
    click(300, 30);
    ASSERT_TRUE(edit->has_focus());
    const int middle = edit->caret();
    EXPECT_GT(middle, 0);
    EXPECT_LT(middle, 6);
    click(40, 30);  // left of the centred text (would be inside it if drawn from the left)
    EXPECT_EQ(edit->caret(), 0);
    click(560, 30);
    EXPECT_EQ(edit->caret(), 6);
}

// The on-screen keyboard and the platform's text entry follow the focus of
// an editable field, through the tree's window.
TEST_F(Ui, LineEditTurnsTheWindowsTextEntryOnWhileItHasTheFocus) {
    tree.set_window(&window);
    auto* edit = root->add_child(std::make_unique<LineEdit>());
    edit->set_rect(Rect2(10, 10, 300, 60));
    auto* fixed = root->add_child(std::make_unique<LineEdit>());
    fixed->set_rect(Rect2(10, 100, 300, 60));
    fixed->editable = false;
    layout();
    click(50, 30);
    EXPECT_TRUE(window.text_input_active());
    click(50, 120);  // the focus moves to a field that cannot be edited
    ASSERT_TRUE(fixed->has_focus());
    EXPECT_FALSE(window.text_input_active());
    click(50, 30);
    EXPECT_TRUE(window.text_input_active());
    root->remove_child(edit);  // a focused field leaving the tree ends text entry
    EXPECT_FALSE(window.text_input_active());
}

TEST_F(Ui, FreedControlLeavesNoDanglingFocusOrHover) {
    auto* edit = root->add_child(std::make_unique<LineEdit>());
    edit->set_rect(Rect2(0, 0, 100, 40));
    layout();
    click(10, 10);
    move(10, 10);
    ASSERT_TRUE(edit->has_focus());
    root->remove_child(edit);  // leaves the tree and is destroyed
    EXPECT_EQ(Control::focused(&tree), nullptr);
    move(20, 20);
    click(20, 20);
}

// A finger on a control that stops pointer input is the control's: the
// unhandled stage (where the game steers) does not see it. Elsewhere, or on a
// control that lets input pass, it goes on; a release anywhere reaches a
// control that was touched.
TEST_F(Ui, TouchesStopAtControlsThatStopPointerInput) {
    struct Seen : Node {
        std::vector<InputEvent> unhandled;
        void on_unhandled_input(InputEvent& e) override { unhandled.push_back(e); }
    };
    auto* seen = tree.root()->add_child(std::make_unique<Seen>());
    struct Pad : Control {
        std::vector<InputEvent> got;
        void gui_input(InputEvent& e, Vec2) override { got.push_back(e); }
    };
    auto* stop = root->add_child(std::make_unique<Pad>());
    stop->set_rect(Rect2(0, 0, 100, 100));
    auto* pass = root->add_child(std::make_unique<Pad>());
    pass->set_rect(Rect2(200, 0, 100, 100));
    pass->mouse_filter = MouseFilter::Pass;
    layout();
    auto send = [&](InputEvent e) { tree.dispatch_input(e); };

    send(InputEvent::touch(0, true, {50, 50}));
    send(InputEvent::drag(0, {60, 50}, {10, 0}));
    send(InputEvent::touch(0, false, {500, 500}));  // let go far away
    ASSERT_EQ(stop->got.size(), 3u);
    EXPECT_EQ(stop->got[2].type, InputEvent::Type::TouchPress);
    EXPECT_FALSE(stop->got[2].pressed);
    ASSERT_EQ(seen->unhandled.size(), 1u);  // only the release out there
    EXPECT_FALSE(seen->unhandled[0].pressed);

    seen->unhandled.clear();
    pass->got.clear();
    send(InputEvent::touch(1, true, {250, 50}));   // on the passing control
    send(InputEvent::touch(2, true, {500, 300}));  // on nothing
    EXPECT_EQ(pass->got.size(), 1u);
    EXPECT_EQ(seen->unhandled.size(), 2u);
    stop->mouse_filter = MouseFilter::Ignore;
    send(InputEvent::touch(3, true, {50, 50}));
    EXPECT_EQ(seen->unhandled.size(), 3u);
}

}  // namespace
}  // namespace zibble::controls
