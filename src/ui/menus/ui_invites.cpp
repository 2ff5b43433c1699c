/*
 * Shows room invites and short notes on a layer over the running scene, and carries the player
 * into rooms. Invites arrive from PlayerService signals, wait in a queue and appear one at a time
 * as a toast, whose JOIN ends in join(). While a session view exists, join() parks the code and
 * leaves; take_pending_join() then hands that code out once. A challenge to a friend is stored in
 * the same way, and process() polls it until the player has a room to invite them to. The nodes
 * are built in on_ready, so the layer must be in the tree before a toast, note or panel can show.
 */
#include "ui/menus/ui_invites.h"

#include <algorithm>

#include "core/ascii_text.h"
#include "core/game_config.h"
#include "platform/engine/scene_tree.h"
#include "platform/sys/clock.h"
#include "services/player_service.h"
#include "services/session_api.h"
#include "ui/kit/haptics.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_fx.h"
#include "ui/kit/ui_safe_area.h"
#include "ui/kit/ui_theme.h"
#include "ui/menus/menu_parts.h"
#include "ui/menus/menu_texts.h"
#include "ui/menus/ui_friends_panel.h"

namespace zibble::ui {

using controls::Control;
using controls::MouseFilter;

namespace {

// The scene tree owns the layer; this keeps a reference to it, and get() has to be checked for
// null.
NodeRef<UiInvites>& the_layer() {
    static NodeRef<UiInvites> layer;
    return layer;
}

// Challenge times are both stamped and compared through this, so replacing the clock shifts both
// sides together.
double now() {
    return UiInvites::clock ? UiInvites::clock() : monotonic_seconds();
}

// Empty when there is no player service, which callers read as not being in a room.
std::string current_room() {
    PlayerService* ps = PlayerService::existing();
    return ps ? ps->current_room() : std::string();
}

bool match_running() {
    SessionApi* s = UiAssets::session();
    return s && s->view();
}

// The scale of a card in the layout area.
float top_scale(const Control& c, const Rect2& area) {
    // Fits the width only: a card 800 wide in an area 600 wide gets 576 / 800 = 0.72. It is never
    // enlarged, and below 0.45 it stops shrinking, so a very narrow area can be overrun. The inner
    // max avoids dividing by zero.
    const Vec2 need = c.combined_minimum_size();
    return std::clamp(area.size.x * 0.96f / std::max(need.x, 1.0f), 0.45f, 1.0f);
}

// A card scaled by its frame (input follows), centred across the area with
// its top edge at `top`.
void place_top(Control& frame, Control& c, const Rect2& area, float s, float top) {
    // The rect is in the frame's unscaled units, so the screen position is divided by s while the
    // size stays as it is. With an area at x 24, 600 wide, and a card 800 wide at s 0.5, the
    // screen x is 24 + (600 - 400) / 2 = 124, stored as 248.
    const Vec2 need = c.combined_minimum_size();
    frame.content_scale = s;
    c.set_rect(Rect2(Vec2{area.pos.x + (area.size.x - need.x * s) * 0.5f, top} / s, need));
}

}  // namespace

UiInvites* UiInvites::ensure() {
    if (UiInvites* layer = the_layer().get()) return layer;
    SceneTree* tree = SceneTree::main();
    if (!tree || !tree->root()) return nullptr;
    auto layer = std::make_unique<UiInvites>();
    UiInvites* raw = layer.get();
    // Recorded before the deferred add, so a second call ahead of that add finds this layer
    // instead of making another.
    the_layer() = raw->ref_as<UiInvites>();
    tree->add_child_deferred(tree->root(), std::move(layer));
    return raw;
}

UiInvites* UiInvites::instance() {
    return the_layer().get();
}

bool UiInvites::open_invite_panel(const std::string& room) {
    UiInvites* layer = ensure();
    // A layer that ensure() has just created is not in the tree yet and has no root_ to hold the
    // panel, so that call returns false.
    if (!layer || !layer->is_inside_tree() || room.empty()) return false;
    layer->open_panel(room);
    return true;
}

std::string UiInvites::take_pending_join() {
    std::string code = std::move(pending_join);
    // A moved-from string has no guaranteed content; clearing it makes the next call return empty.
    pending_join.clear();
    return code;
}

void UiInvites::set_pending_challenge(const Json& friend_entry) {
    // Replaces an earlier challenge that is still waiting. The time lets check_challenge() give up
    // on it.
    pending_challenge = Json{{"player_id", json_string(friend_entry, "player_id")},
                             {"name", json_string(friend_entry, "name")},
                             {"t", now()}};
}

// Codes of the wrong length and the room the player is already in are ignored without a message.
void UiInvites::join(const std::string& raw) {
    const std::string code = trimmed_upper(raw);
    if (code.size() != static_cast<std::size_t>(GameConfig::ROOM_CODE_LEN)) return;
    if (code == current_room()) return;
    SessionApi* s = UiAssets::session();
    if (!s) return;
    if (s->view()) {
        // Parked before leave(), so the code is already in place for anything that leaving sets
        // off.
        pending_join = code;
        s->leave();
        return;
    }
    UiInvites* layer = instance();
    // A connected listener takes over the join; the session is called directly only when nobody
    // listens, so one request is not carried out twice.
    if (layer && layer->join_requested.connection_count() > 0) {
        layer->join_requested.emit(code);
    } else {
        s->join_room(code);
    }
}

void UiInvites::reset() {
    pending_join.clear();
    pending_challenge = nullptr;
    clock = nullptr;
    the_layer().reset();
}

UiInvites::UiInvites() : ScreenLayer(std::string(NAME), LAYER) {
    set_process_mode(ProcessMode::Always);
}

UiInvites::~UiInvites() {
    // The service's slots capture this and must not outlive the layer. The ids are valid only if
    // on_ready found a service.
    if (connected_) {
        if (PlayerService* ps = PlayerService::existing()) {
            ps->invite_received.disconnect(invite_id_);
            ps->launch_room.disconnect(launch_id_);
        }
    }
}

void UiInvites::on_enter_tree() {
    set_order(LAYER);
}

void UiInvites::on_ready() {
    // Built before connecting, because the handlers use the toast nodes straight away.
    build();
    if (PlayerService* ps = PlayerService::get_service()) {
        connected_ = true;
        invite_id_ = ps->invite_received.connect([this](const Json& inv) { on_invite(inv); });
        launch_id_ = ps->launch_room.connect([this](const std::string& c) { on_launch_room(c); });
    }
    size_id_ = tree()->viewport().size_changed.connect([this] { relayout(); });
    relayout();
}

void UiInvites::on_exit_tree() {
    // The viewport outlives the layer's stay in the tree, and its slot captures this.
    if (SceneTree* t = tree()) t->viewport().size_changed.disconnect(size_id_);
    size_id_ = 0;
}

void UiInvites::build() {
    auto root = std::make_unique<Control>("Root");
    root->theme = UiTheme::get_theme();
    root->set_anchors_preset(controls::LayoutPreset::FullRect);
    // The root covers the whole screen, so it has to let the mouse through to the scene beneath.
    root->mouse_filter = MouseFilter::Ignore;
    root_ = add_child(std::move(root));

    auto card = std::make_unique<controls::PanelContainer>("InviteToast");
    card->theme_type_variation = "CardPanel";
    auto row = menu::hbox(16);
    auto pic = std::make_unique<Control>("Picture");
    pic->custom_minimum_size = {96, 96};
    pic->mouse_filter = MouseFilter::Ignore;
    pic->size_flags_vertical = controls::kSizeShrinkCenter;
    auto face = std::make_unique<controls::TextureRect>();
    face->expand = true;
    face->stretch_mode = controls::TextureRect::Stretch::KeepAspectCentered;
    face->set_rect(Rect2(0, 8, 88, 88));
    toast_pic_ = pic->add_child(std::move(face));
    auto bell = std::make_unique<controls::TextureRect>(UiAssets::item("bell"), "Bell");
    bell->expand = true;
    bell->stretch_mode = controls::TextureRect::Stretch::KeepAspectCentered;
    bell->set_rect(Rect2(52, -4, 48, 48));
    bell->draw_rotation = 0.25f;
    pic->add_child(std::move(bell));
    row->add_child(std::move(pic));
    auto col = menu::vbox(2);
    col->custom_minimum_size.x = 360;
    toast_title_ = col->add_child(menu::label("", "DarkBigLabel", 38));
    toast_text_ = col->add_child(menu::label("", "DarkLabel", 27));
    row->add_child(std::move(col));
    join_btn_ = row->add_child(menu::button("JOIN", "GreenButton", {160, 88}, 40));
    UiFx::juice(join_btn_, 1.06f);
    join_btn_->pressed.connect([this] { on_toast_join(); });
    later_btn_ = row->add_child(menu::button("LATER", "WhiteButton", {130, 88}, 30));
    UiFx::juice(later_btn_, 1.06f);
    later_btn_->pressed.connect([this] { dismiss(); });
    card->add_child(std::move(row));
    toast_frame_ = root_->add_child(std::make_unique<menu::FitFrame>());
    toast_ = toast_frame_->add_child(std::move(card));
    toast_->set_visible(false);

    auto note = std::make_unique<controls::PanelContainer>("Note");
    note->theme_type_variation = "PillPanel";
    note->mouse_filter = MouseFilter::Ignore;
    auto nl = menu::label("", "BigLabel", 32);
    nl->add_color_override("font_color", Color::from_rgba8(0x8f, 0xf0, 0xc4));
    note_label_ = note->add_child(std::move(nl));
    note_frame_ = root_->add_child(std::make_unique<menu::FitFrame>());
    note_ = note_frame_->add_child(std::move(note));
    note_->set_visible(false);
}

bool UiInvites::toast_shown() const {
    return toast_ && toast_->visible();
}
// Unlike the shown checks, the text getters need build() to have run.
const std::string& UiInvites::toast_title() const {
    return toast_title_->text();
}
const std::string& UiInvites::toast_text() const {
    return toast_text_->text();
}
bool UiInvites::note_shown() const {
    return note_ && note_->visible();
}
const std::string& UiInvites::note_text() const {
    return note_label_->text();
}

void UiInvites::process(double delta) {
    if (toast_shown()) {
        toast_left_ -= delta;
        if (toast_left_ <= 0.0) dismiss();
    }
    if (note_shown()) {
        note_left_ -= delta;
        if (note_left_ <= 0.0) {
            note_->set_visible(false);
            relayout();
        }
    }
    if (!pending_challenge.is_null()) check_challenge();
    // Also closes the panel when the player leaves the room, since the current room is then empty.
    if (panel_ && panel_->visible() && current_room() != panel_room_) panel_->close();
}

// A room gets one toast at a time: two friends inviting to the same room, shown or still queued,
// count as one invite.
void UiInvites::on_invite(const Json& invite) {
    const std::string room = json_string(invite, "room");
    if (room.empty() || room == current_room()) return;
    if (toast_shown() && toast_room_ == room) return;
    for (const Json& q : queue_)
        if (json_string(q, "room") == room) return;
    queue_.push_back(invite);
    if (!toast_shown()) next_toast();
}

void UiInvites::next_toast() {
    while (!queue_.empty()) {
        Json invite = std::move(queue_.front());
        queue_.pop_front();
        // The player may have entered this room while the invite was waiting.
        if (json_string(invite, "room") == current_room()) continue;
        show_toast(invite);
        return;
    }
    toast_->set_visible(false);
    toast_room_.clear();
    relayout();
}

void UiInvites::show_toast(const Json& invite) {
    toast_room_ = json_string(invite, "room");
    const Json from = invite.is_object() && invite.contains("from") ? invite["from"] : Json();
    const std::string name = json_string(from, "name");
    if (!name.empty()) {
        int skin = 0;
        if (from.contains("skin") && from["skin"].is_number_integer())
            skin = from["skin"].get<int>();
        toast_title_->set_text(name);
        toast_text_->set_text("invited you to room " + toast_room_ + "!");
        toast_pic_->texture = UiAssets::head(skin);
    } else {
        toast_title_->set_text("Join room " + toast_room_ + "?");
        toast_text_->set_text("A friend invited you!");
        toast_pic_->texture = UiAssets::item("invite");
    }
    // Chosen once, when the toast appears; a match starting or ending later does not change the
    // time left.
    toast_left_ = match_running() ? TOAST_SECONDS_MATCH : TOAST_SECONDS;
    // Made visible before relayout(), which skips a hidden toast.
    toast_->set_visible(true);
    relayout();
    UiFx::pop_in(toast_, 0.0, 0.6f, 0.35);
    Sfx::play("power_pick", -4.0, 1.2);
    Haptics::tap();
}

// Serves both LATER and the timeout. The room is forgotten as well, so a later invite to it shows
// again.
void UiInvites::dismiss() {
    toast_->set_visible(false);
    next_toast();
}

void UiInvites::on_toast_join() {
    toast_->set_visible(false);
    // Accepting one invite drops the others that are waiting.
    queue_.clear();
    // Copied because toast_room_ is cleared before join() runs.
    const std::string room = toast_room_;
    toast_room_.clear();
    relayout();
    join(room);
}

void UiInvites::on_launch_room(const std::string& code) {
    if (code == current_room()) return;
    if (match_running()) {
        // During a match the player is asked first. The code goes ahead of waiting invites and
        // takes over the toast at once; having no sender name, it gets the "Join room" wording.
        queue_.push_front(Json{{"room", code}});
        next_toast();
        return;
    }
    join(code);
}

void UiInvites::show_note(const std::string& text) {
    note_label_->set_text(text);
    note_left_ = NOTE_SECONDS;
    note_->set_visible(true);
    relayout();
    UiFx::pop_in(note_, 0.0, 0.7f, 0.3);
}

void UiInvites::check_challenge() {
    const std::string room = current_room();
    if (room.empty()) {
        // Without a room the challenge waits: stored at 100, it is dropped once the clock passes
        // 100 + CHALLENGE_WAIT. A missing time counts as now, so it does not expire.
        const double t = pending_challenge.contains("t") && pending_challenge["t"].is_number()
                             ? pending_challenge["t"].get<double>()
                             : now();
        if (now() - t > CHALLENGE_WAIT) pending_challenge = nullptr;
        return;
    }
    const std::string pid = json_string(pending_challenge, "player_id");
    std::string name = json_string(pending_challenge, "name");
    if (name.empty()) name = "your friend";
    // Cleared before the request: one challenge sends at most one invite.
    pending_challenge = nullptr;
    PlayerService* ps = PlayerService::get_service();
    if (!ps) return;
    // The reply can come after the layer is gone, so the callback holds a reference and checks it
    // rather than capturing this.
    const NodeRef<UiInvites> self = ref_as<UiInvites>();
    ps->send_invite(pid, room, [self, name, room](bool ok, const std::string& error) {
        UiInvites* layer = self.get();
        if (!layer) return;
        if (ok) {
            layer->show_note("Invite sent to " + name + "! Room " + room);
        } else if (error == "invites_off") {
            layer->show_note(name + " has invites off. Tap ROOM " + room + " to share the code!");
        } else {
            layer->show_note("Tap ROOM " + room + " to send the code to " + name + "!");
        }
    });
}

void UiInvites::open_panel(const std::string& room) {
    if (!panel_) panel_ = root_->add_child(std::make_unique<UiFriendsPanel>());
    // process() closes the panel as soon as this differs from the current room.
    panel_room_ = room;
    panel_->open_invite(room);
    relayout();
}

// Places only what is visible, so code that shows a toast or note calls this afterwards. With the
// area's top at 24, scale 1 and a toast 120 high, the toast spans 124 to 244 and the note starts
// at 256; without a toast the note moves up to 124.
void UiInvites::relayout() {
    if (!is_inside_tree() || !root_) return;
    const ScreenPoint vis = tree()->viewport().visible_size();
    const Insets in = UiSafeArea::insets(&tree()->viewport());
    const Rect2 area =
        Rect2(in.left, in.top, vis.x - in.left - in.right, vis.y - in.top - in.bottom)
            .shrunk(24, 24, 24, 24);
    float toast_bottom = -1.0f;
    if (toast_shown()) {
        const float s = top_scale(*toast_, area);
        place_top(*toast_frame_, *toast_, area, s, area.pos.y + 100.0f * s);
        toast_bottom = area.pos.y + 100.0f * s + toast_->combined_minimum_size().y * s;
    }
    if (note_shown()) {
        const float s = top_scale(*note_, area);
        place_top(*note_frame_, *note_, area, s,
                  toast_bottom >= 0 ? toast_bottom + 12.0f : area.pos.y + 100.0f * s);
    }
    if (panel_) panel_->relayout(area.shrunk(8, 8, 8, 8));
}

}  // namespace zibble::ui
