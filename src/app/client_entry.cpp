/*
 * Polls the updater until the boot check no longer holds things up, then moves on exactly once.
 * on_ready starts the run and builds the label, process repeats the test on each call, and go_on
 * makes the final choice of scene. went_on_ links them: once set, it turns later process calls
 * into no-ops.
 */
#include "app/client_entry.h"

#include "app/session.h"
#include "platform/controls/label.h"
#include "platform/engine/scene_tree.h"
#include "platform/engine/screen_layer.h"
#include "platform/sys/run_flags.h"
#include "services/session_api.h"
#include "services/updater.h"

namespace zibble {

ClientEntry::ClientEntry() : Node(std::string(NAME)) {}

SessionApi* ClientEntry::own_session() const {
    return Session::of(tree());
}

void ClientEntry::on_ready() {
    if (Updater* updater = Updater::current()) {
        SessionApi* session = own_session();
        updater->run(session ? session->api_base() : std::string());
        make_label();
    }
    // Tests at once, so with nothing to wait for the move is queued now and not a frame later. The
    // label must be made before this.
    process(0.0);
}

void ClientEntry::process(double /*delta*/) {
    if (went_on_) return;
    Updater* updater = Updater::current();
    if (label_layer_) label_layer_->set_visible(updater && updater->label_visible());
    // Waits only for a run that has begun and is not done; an updater that never ran holds nothing
    // up.
    if (updater && updater->ran() && !updater->done()) return;
    // Set before the deferred call runs, so another process call in between cannot queue a second
    // one.
    went_on_ = true;
    if (label_layer_) label_layer_->set_visible(false);
    // Deferred so that the scene is not replaced while this node is still inside on_ready or
    // process.
    call_deferred([this] { go_on(); });
}

void ClientEntry::go_on() {
    if (bench_requested()) {
        if (SessionApi* session = own_session()) session->start_bench();
        return;
    }
    if (SceneTree* t = tree()) t->change_scene(Session::MENU_SCENE);
}

void ClientEntry::make_label() {
    auto layer = std::make_unique<ScreenLayer>("Updating", LABEL_LAYER_ORDER);
    auto label = std::make_unique<controls::Label>(Updater::LABEL_TEXT, "UpdatingLabel");
    // The screen's width, from 64 to 28 units above the bottom edge, centred.
    label->set_anchors_preset(controls::LayoutPreset::BottomWide);
    label->offset_top = -64.0f;
    label->offset_bottom = -28.0f;
    label->horizontal_alignment = controls::HAlign::Center;
    label->vertical_alignment = controls::VAlign::Center;
    label->add_font_size_override("font_size", 22.0f);
    label->add_color_override("font_color", Color::white().with_alpha(0.92f));
    label->add_color_override("font_outline_color", Color(0.106f, 0.165f, 0.478f));
    label->add_constant_override("outline_size", 6.0f);
    layer->add_child(std::move(label));
    layer->set_visible(false);
    // The tree takes over the layer; label_layer_ only points to it.
    label_layer_ = add_child(std::move(layer));
}

}  // namespace zibble
