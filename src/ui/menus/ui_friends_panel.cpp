/*
 * Runs a modal board of friends that doubles as an invite list: an empty invite_room_ means the
 * board, a filled one the invite list for that room. Opening, switching period or mode, and
 * retrying go through load(), whose answer comes back by signal to on_loaded() or on_failed().
 * Those set the entries and the state, and fill() copies one page of entries into a fixed set of
 * rows. Presses act on the entry held by the row. Invite replies arrive later and are checked
 * against alive_ and the current room before they change what is shown.
 */
#include "ui/menus/ui_friends_panel.h"

#include <algorithm>
#include <cmath>

#include "services/player_service.h"
#include "ui/kit/haptics.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_fx.h"
#include "ui/kit/ui_theme.h"
#include "ui/menus/menu_texts.h"
#include "ui/widgets/ui_share.h"

namespace zibble::ui {

using controls::Button;
using controls::Control;
using controls::MouseFilter;
using menu::button;
using menu::centred_label;
using menu::hbox;
using menu::label;
using menu::vbox;

namespace {

constexpr const char* EMPTY_FRIENDS =
    "Play a Party Room with friends to see them here. Anyone you play with for a little while "
    "shows up on this board.";
constexpr const char* EMPTY_INVITE =
    "Anyone you play with for a little while shows up here. For now, send your friends the room "
    "code!";
constexpr const char* OFFLINE_TEXT =
    "Check your internet and try again. Your bests are still saved on this device.";

// The green dot of a friend who is online.
class OnlineDot final : public Control {
  public:
    OnlineDot() : Control("OnlineDot") { mouse_filter = MouseFilter::Ignore; }
    void on_draw(Canvas& canvas) override {
        // For the 24 x 24 dot r is 12: a white disc, a green one of radius 9 that leaves a ring of
        // 3, and a highlight set 3 up and 3 left of the centre.
        const float r = std::min(size().x, size().y) * 0.5f;
        const Vec2 c = size() * 0.5f;
        canvas.draw_circle(c, r, Color::white());
        canvas.draw_circle(c, r - 3, UiFriendsPanel::ONLINE_GREEN);
        canvas.draw_circle(c - Vec2{0.25f * r, 0.25f * r}, 0.22f * r,
                           Color::white().with_alpha(0.6f));
    }
};

// Three bouncing dots while the list loads; their clock runs only on screen.
class LoadingDots final : public Control {
  public:
    LoadingDots() : Control("LoadingDots") {
        mouse_filter = MouseFilter::Ignore;
        custom_minimum_size = {180, 60};
    }
    void process(double delta) override {
        if (is_visible_in_tree()) t_ += delta;
    }
    void on_draw(Canvas& canvas) override {
        static constexpr Color FILL[3] = {Color::from_rgba8(0xff, 0xd2, 0x3f),
                                          Color::from_rgba8(0x3b, 0x82, 0xff),
                                          Color::from_rgba8(0x38, 0xd2, 0x7a)};
        const Vec2 c = size() * 0.5f;
        for (int i = 0; i < 3; ++i) {
            // The absolute sine makes each dot bounce between 0 and 18 units; 0.7 of phase at
            // speed 5 puts each dot 0.14 seconds behind the one before.
            const float lift = std::abs(static_cast<float>(std::sin(5.0 * t_ - 0.7 * i))) * 18.0f;
            const Vec2 at = c + Vec2{(i - 1) * 46.0f, 8.0f - lift};
            canvas.draw_circle(at, 18.0f, UiTheme::NAVY);
            canvas.draw_circle(at, 13.0f, FILL[i]);
        }
    }

  private:
    double t_ = 0.0;
};

std::shared_ptr<UiChunkyBox> row_box(bool own) {
    auto b =
        own ? UiTheme::chunky(Color::from_rgba8(0xff, 0xf3, 0xc4), UiTheme::YELLOW, 22, 6.0f, 5)
            : UiTheme::chunky(UiTheme::WHITE, UiTheme::WHITE_LIP, 22, 6.0f, 5);
    b->gloss = 0.0f;
    b->set_margins(14, 6, 14, 12);
    b->refresh();
    return b;
}

// The mark is put on by on_loaded() when it adds the player's own entry to the list.
bool is_own(const Json& e) {
    return json_bool(e, "_own", false);
}

std::string name_or(const Json& e, const char* fallback) {
    const std::string n = json_string(e, "name");
    return n.empty() ? fallback : n;
}

}  // namespace

UiFriendsPanel::UiFriendsPanel() : Control("UiFriendsPanel") {
    set_anchors_preset(controls::LayoutPreset::FullRect);
    mouse_filter = MouseFilter::Ignore;
    set_process_mode(ProcessMode::Always);
    build();
    set_visible(false);
}

// *alive_ goes false before anything else, so an invite reply that arrives from here on returns
// without touching the panel. The signals are disconnected for the same reason: their handlers
// hold this.
UiFriendsPanel::~UiFriendsPanel() {
    *alive_ = false;
    if (PlayerService* ps = PlayerService::existing()) {
        if (loaded_id_) ps->friends_loaded.disconnect(loaded_id_);
        if (failed_id_) ps->friends_failed.disconnect(failed_id_);
    }
}

// Connects once: a second call finds loaded_id_ set and leaves the signals alone, so no answer is
// handled twice.
void UiFriendsPanel::on_ready() {
    if (PlayerService* ps = PlayerService::get_service(); ps && !loaded_id_) {
        loaded_id_ = ps->friends_loaded.connect(
            [this](const std::string& k, const Json& d) { on_loaded(k, d); });
        failed_id_ = ps->friends_failed.connect(
            [this](const std::string& k, const std::string& r) { on_failed(k, r); });
    }
}

// Reads "best" as a plain number or as an object with a "mass"; anything else, or a value that is
// not finite or lies beyond 1e15, counts as 0. So 250.5 gives 251, {"mass": 80} gives 80 and a
// string gives 0. The limit also keeps std::llround() in range.
long long UiFriendsPanel::best_of(const Json& e) {
    if (!e.is_object()) return 0;
    const auto it = e.find("best");
    if (it == e.end()) return 0;
    double v = 0.0;
    if (it->is_number()) {
        v = it->get<double>();
    } else if (it->is_object()) {
        const auto m = it->find("mass");
        if (m != it->end() && m->is_number()) v = m->get<double>();
    }
    if (!std::isfinite(v) || std::abs(v) > 1e15) return 0;
    return std::llround(v);  // halves away from zero
}

// Needs the flag and a room code together, so press_action() never emits join_room with an empty
// code.
bool UiFriendsPanel::in_room(const Json& e) const {
    return json_bool(e, "in_room", false) && !room_of(e).empty();
}

std::string UiFriendsPanel::room_of(const Json& e) const {
    return json_string(e, "room");
}

// ----- building

void UiFriendsPanel::build() {
    veil_ = add_child(std::make_unique<menu::Veil>(0.6f));
    frame_ = add_child(std::make_unique<menu::FitFrame>());
    auto card = std::make_unique<controls::PanelContainer>("FriendsCard");
    card->theme_type_variation = "CardPanel";
    auto col = vbox(14);

    auto head = hbox(12);
    auto t = label("FRIENDS", "BigLabel", 56);
    t->size_flags_horizontal = controls::kSizeExpandFill;
    title_ = head->add_child(std::move(t));
    auto toggles = hbox(8);
    const char* names[4] = {"ALL-TIME", "THIS WEEK", "ENDLESS", "RUSH"};
    // Buttons 0 and 1 choose the period, 2 and 3 the mode; toggles_ keeps them in this order,
    // which set_period() and set_mode() index by number.
    for (int i = 0; i < 4; ++i) {
        Button* b = toggles->add_child(button(names[i], "ToggleButton", {0, 70}, 26));
        b->toggle_mode = true;
        UiFx::juice(b, 1.04f);
        b->pressed.connect([this, i] {
            if (i < 2) {
                set_period(i == 0 ? "all" : "week");
            } else {
                set_mode(i == 2 ? "endless" : "rush");
            }
        });
        toggles_[static_cast<std::size_t>(i)] = b;
        if (i == 1)
            toggles->add_child(std::make_unique<Control>("Gap"))->custom_minimum_size.x = 10;
    }
    // Pressed directly, because set_period() and set_mode() would also start a load.
    toggles_[0]->set_pressed(true);
    toggles_[2]->set_pressed(true);
    toggles_box_ = head->add_child(std::move(toggles));
    auto close =
        menu::round_icon_button(*head, "RedButton", 76, UiIcon::Kind::CLOSE, 36, Color::white(), 5);
    UiFx::juice(close.button, 1.1f);
    // The local named close hides the method, hence this->close().
    close.button->pressed.connect([this] { this->close(); });
    col->add_child(std::move(head));

    auto bar = std::make_unique<controls::PanelContainer>("InviteBar");
    bar->theme_type_variation = "PillPanel";
    auto brow = hbox(16);
    auto pill = label("", "BigLabel", 42);
    pill->size_flags_horizontal = controls::kSizeExpandFill;
    pill_label_ = brow->add_child(std::move(pill));
    share_btn_ = brow->add_child(button("SHARE CODE", "PurpleButton", {280, 72}, 30));
    share_btn_->icon = UiAssets::item("share");
    share_btn_->add_constant_override("icon_max_width", 44);
    UiFx::juice(share_btn_, 1.05f);
    share_btn_->pressed.connect([this] { share_code(); });
    bar->add_child(std::move(brow));
    invite_bar_ = col->add_child(std::move(bar));

    auto list = vbox(8);
    list->custom_minimum_size.x = 1000;
    for (Row& r : rows_)
        build_row(*list, r);
    list_ = col->add_child(std::move(list));

    auto sbox = vbox(12);
    sbox->custom_minimum_size.x = 1000;
    dots_ = sbox->add_child(std::make_unique<LoadingDots>());
    dots_->size_flags_horizontal = controls::kSizeShrinkCenter;
    auto heads = std::make_unique<Control>("Heads");
    heads->mouse_filter = MouseFilter::Ignore;
    // Each head is 96 wide but the step is 76, so neighbours overlap by 20. After five, x is 380
    // and the last head ends at 304 + 96 = 400, which is the x + 20 set below.
    float x = 0;
    for (int skin : {2, 9, 1, 15, 5}) {
        auto h = std::make_unique<controls::TextureRect>(UiAssets::head(skin));
        h->expand = true;
        h->stretch_mode = controls::TextureRect::Stretch::KeepAspectCentered;
        h->set_rect(Rect2(x, 0, 96, 96));
        heads->add_child(std::move(h));
        x += 76;
    }
    heads->custom_minimum_size = {x + 20, 96};
    heads->size_flags_horizontal = controls::kSizeShrinkCenter;
    sbox->add_child(std::move(heads));
    auto st = centred_label("", "BigLabel", 46);
    state_title_ = sbox->add_child(std::move(st));
    auto stx = label("", "DarkLabel");
    stx->autowrap = true;
    stx->horizontal_alignment = controls::HAlign::Center;
    stx->custom_minimum_size.x = 760;
    stx->size_flags_horizontal = controls::kSizeShrinkCenter;
    state_text_ = sbox->add_child(std::move(stx));
    state_btn_ = sbox->add_child(button("", "PurpleButton", {360, 96}));
    state_btn_->size_flags_horizontal = controls::kSizeShrinkCenter;
    state_btn_->add_constant_override("icon_max_width", 44);
    UiFx::juice(state_btn_, 1.05f);
    state_btn_->pressed.connect([this] { state_action(); });
    state_box_ = col->add_child(std::move(sbox));

    auto bottom = hbox(14);
    auto note = label("", "DarkSmallLabel", 22);
    note->size_flags_horizontal = controls::kSizeExpandFill;
    note->vertical_alignment = controls::VAlign::Center;
    note_ = bottom->add_child(std::move(note));
    auto pager = hbox(10);
    auto prev = menu::round_icon_button(*pager, "BlueButton", 0, UiIcon::Kind::ARROW_LEFT, 32,
                                        Color::white(), 5);
    prev.button->custom_minimum_size = {76, 60};
    prev_btn_ = prev.button;
    UiFx::juice(prev_btn_, 1.1f);
    prev_btn_->pressed.connect([this] { turn_page(-1); });
    auto pl = label("1 / 1", "DarkLabel", 28);
    pl->vertical_alignment = controls::VAlign::Center;
    page_label_ = pager->add_child(std::move(pl));
    auto next = menu::round_icon_button(*pager, "BlueButton", 0, UiIcon::Kind::ARROW_RIGHT, 32,
                                        Color::white(), 5);
    next.button->custom_minimum_size = {76, 60};
    next_btn_ = next.button;
    UiFx::juice(next_btn_, 1.1f);
    next_btn_->pressed.connect([this] { turn_page(1); });
    pager_ = bottom->add_child(std::move(pager));
    col->add_child(std::move(bottom));

    card->add_child(std::move(col));
    card_ = frame_->add_child(std::move(card));
    // These come last: they write to the title, rows, note and pager, so those pointers must
    // already be set.
    apply_mode();
    show_state(State::Loading);
}

// Fills r with pointers to the row's controls, left blank until fill_row() writes an entry in. r
// must be an element of rows_, since its index is worked out below from its address.
void UiFriendsPanel::build_row(controls::VBoxContainer& list, Row& r) {
    auto box = std::make_unique<controls::PanelContainer>("Row");
    box->add_stylebox_override("panel", row_box(false));
    auto row = hbox(14, controls::BoxContainer::Alignment::Begin);
    auto rank = label("", "DarkBigLabel", 38);
    rank->custom_minimum_size.x = 60;
    rank->horizontal_alignment = controls::HAlign::Center;
    rank->vertical_alignment = controls::VAlign::Center;
    r.rank = row->add_child(std::move(rank));
    auto pic = std::make_unique<Control>("Picture");
    pic->custom_minimum_size = {62, 62};
    pic->mouse_filter = MouseFilter::Ignore;
    pic->size_flags_vertical = controls::kSizeShrinkCenter;
    auto head = std::make_unique<controls::TextureRect>();
    head->expand = true;
    head->stretch_mode = controls::TextureRect::Stretch::KeepAspectCentered;
    head->set_rect(Rect2(0, 0, 62, 62));
    r.head = pic->add_child(std::move(head));
    auto dot = std::make_unique<OnlineDot>();
    // Reaches 4 units past the 62 x 62 picture at the lower right (42 + 24 = 66), so the dot
    // overlaps the head's corner.
    dot->set_rect(Rect2(42, 42, 24, 24));
    r.dot = pic->add_child(std::move(dot));
    row->add_child(std::move(pic));
    auto names = vbox(0, controls::BoxContainer::Alignment::Center);
    names->size_flags_horizontal = controls::kSizeExpandFill;
    auto nm = label("", "DarkLabel", 34);
    nm->ellipsis = true;
    nm->custom_minimum_size.x = 200;
    r.name = names->add_child(std::move(nm));
    r.sub = names->add_child(label("", "DarkSmallLabel", 22));
    row->add_child(std::move(names));
    auto best = vbox(0, controls::BoxContainer::Alignment::Center);
    auto bl = centred_label("BEST", "DarkSmallLabel", 20);
    best->add_child(std::move(bl));
    auto bn = label("", "GoldLabel", 40);
    bn->add_constant_override("outline_size", 10);
    bn->horizontal_alignment = controls::HAlign::Center;
    bn->custom_minimum_size.x = 110;
    r.best = best->add_child(std::move(bn));
    row->add_child(std::move(best));
    r.action = row->add_child(button("", "GreenButton", {230, 60}, 30));
    r.action->size_flags_vertical = controls::kSizeShrinkCenter;
    r.action->add_constant_override("icon_max_width", 36);
    UiFx::juice(r.action, 1.05f);
    r.hide = row->add_child(button("", "WhiteButton", {64, 60}, 26));
    r.hide->size_flags_vertical = controls::kSizeShrinkCenter;
    r.hide->add_color_override("font_color", UiTheme::RED);
    UiIcon::attach_center(r.hide, UiIcon::Kind::CLOSE, 28, UiTheme::GREY, 0);
    UiFx::juice(r.hide, 1.08f);
    box->add_child(std::move(row));
    r.box = list.add_child(std::move(box));
    const int index = static_cast<int>(&r - rows_.data());
    // The handlers keep the index, not an entry, and look up what the row holds at the moment of
    // the press.
    r.action->pressed.connect([this, index] { press_action(index); });
    r.hide->pressed.connect([this, index] { press_hide(index); });
}

// ----- opening and modes

void UiFriendsPanel::apply_mode() {
    // Depends on invite_room_, so callers set or clear that first. The note is wiped even if its
    // hold time is still running.
    const bool invite = !invite_room_.empty();
    title_->set_text(invite ? "INVITE FRIENDS" : "FRIENDS");
    toggles_box_->set_visible(!invite);
    invite_bar_->set_visible(invite);
    note_->set_text("");
}

// The common path of both openings. load() restarts the list from nothing, and a half-finished
// hide question is dropped so that it can't be confirmed by the first press of a new visit.
void UiFriendsPanel::show_first_page() {
    apply_mode();
    set_visible(true);
    page_ = 0;
    confirm_hide_.clear();
    load();
    UiFx::pop_in(card_, 0.0, 0.7f, 0.35);
}

void UiFriendsPanel::open() {
    invite_room_.clear();
    show_first_page();
}

void UiFriendsPanel::open_invite(const std::string& room) {
    // Sent marks belong to one room. Reopening the same room keeps them, but open() clears
    // invite_room_, so coming back by way of the board starts them afresh. sending_ is left alone
    // because those replies are still due.
    if (room != invite_room_) sent_.clear();
    invite_room_ = room;
    pill_label_->set_text("ROOM " + room);
    show_first_page();
}

void UiFriendsPanel::close() {
    set_visible(false);
}

// Both buttons are set each time, so pressing the lit one leaves it lit instead of switching the
// pair off. A period other than "all" lights the week button.
void UiFriendsPanel::set_period(const std::string& period) {
    period_ = period;
    toggles_[0]->set_pressed(period == "all");
    toggles_[1]->set_pressed(period != "all");
    load();
}

void UiFriendsPanel::set_mode(const std::string& mode) {
    mode_ = mode;
    toggles_[2]->set_pressed(mode == "endless");
    toggles_[3]->set_pressed(mode != "endless");
    load();
}

// ----- loading

void UiFriendsPanel::load() {
    // Flags and state are set before the request, so an answer given during the call would not be
    // overwritten. With have_data_ false, a failure shows the Offline page instead of keeping old
    // rows.
    loading_ = true;
    have_data_ = false;
    refresh_in_ = REFRESH_EVERY;
    show_state(State::Loading);
    if (PlayerService* ps = PlayerService::existing()) ps->get_friends(period_, mode_, true);
}

void UiFriendsPanel::process(double delta) {
    // One fit at the end of the frame, however often the card's size changed.
    if (!fit_queued_ && card_ && card_->combined_minimum_size() != last_need_) {
        fit_queued_ = true;
        call_deferred([this] {
            fit_queued_ = false;
            relayout(area_);
        });
    }
    // The note and refresh timers stand still while the panel is hidden; the fit above doesn't.
    if (!visible()) return;
    note_hold_ -= delta;
    refresh_in_ -= delta;
    if (refresh_in_ <= 0.0) {
        refresh_in_ = REFRESH_EVERY;
        // A refresh keeps the current list on screen and is skipped while a full load is still
        // unanswered; the timer starts over either way.
        if (!loading_) {
            if (PlayerService* ps = PlayerService::existing())
                ps->get_friends(period_, mode_, false);
        }
    }
}

void UiFriendsPanel::on_loaded(const std::string& k, const Json& data) {
    // Drops an answer for a key that is no longer current, so a slow reply can't replace the list
    // chosen since.
    if (k != key()) return;
    loading_ = false;
    have_data_ = true;
    const bool invite = !invite_room_.empty();
    std::vector<Json> list;
    bool friends_empty = true;
    if (data.is_object()) {
        const auto f = data.find("friends");
        if (f != data.end() && f->is_array()) {
            for (const Json& e : *f)
                if (e.is_object()) list.push_back(e);
        }
        // Taken before the player's own entry joins the list, so a board holding just the player
        // still shows the Empty state.
        friends_empty = list.empty();
        const auto me = data.find("me");
        if (!invite && me != data.end() && me->is_object() && !me->empty()) {
            Json own = *me;
            own["_own"] = true;
            list.push_back(std::move(own));
        }
    }
    // Highest best first; for invites, online friends come before offline ones, so online with 200
    // precedes offline with 900. The sort is stable and the player's entry was added last, so on
    // equal bests it follows the friends.
    std::stable_sort(list.begin(), list.end(), [invite](const Json& a, const Json& b) {
        if (invite) {
            const bool oa = json_bool(a, "online", false), ob = json_bool(b, "online", false);
            if (oa != ob) return oa;
        }
        return best_of(a) > best_of(b);
    });
    entries_ = std::move(list);
    // A flashed note is left until its hold runs out; otherwise a refresh would wipe it early.
    if (note_hold_ <= 0.0) note_->set_text("");
    show_state(friends_empty ? State::Empty : State::List);
    // A refresh can shorten the list: when three pages shrink to two, a page_ of 2 becomes 1.
    // show_state() has already filled the rows from the old page number, so they are filled again.
    clamp_page();
    fill();
}

void UiFriendsPanel::on_failed(const std::string& k, const std::string& /*reason*/) {
    if (k != key()) return;
    loading_ = false;
    // With a list on screen the failure is just noted beneath it; no hold is started, so a later
    // good answer can clear the note.
    if (have_data_) {
        note_->set_text("Offline: showing your last list");
        return;
    }
    show_state(State::Offline);
}

int UiFriendsPanel::page_count() const {
    // Rounds up: if PER_PAGE were 5, 11 entries would give (11 + 4) / 5 = 3. The minimum of 1
    // gives turn_page() a divisor and clamp_page() a valid range when there are no entries.
    return std::max(static_cast<int>((entries_.size() + PER_PAGE - 1) / PER_PAGE), 1);
}

void UiFriendsPanel::clamp_page() {
    page_ = std::clamp(page_, 0, page_count() - 1);
}

void UiFriendsPanel::turn_page(int dir) {
    const int n = page_count();
    // Wraps both ways. Going back from page 0 of 3, -1 % 3 is -1, and adding 3 gives 2, the last
    // page; n is added because % keeps the sign.
    page_ = ((page_ + dir) % n + n) % n;
    confirm_hide_.clear();
    fill();
}

// ----- states and rows

void UiFriendsPanel::show_state(State s) {
    // state_ is stored first because the fill() at the end reads it. The button's icon and action
    // are reset here, so a case sets just what it needs and nothing carries over from the last
    // state.
    state_ = s;
    const bool list = s == State::List;
    list_->set_visible(list);
    state_box_->set_visible(!list);
    dots_->set_visible(s == State::Loading);
    state_btn_->icon = nullptr;
    state_action_.clear();
    state_btn_->set_visible(s != State::Loading && s != State::List);
    const bool invite = !invite_room_.empty();
    switch (s) {
        case State::Loading:
            state_title_->set_text("Loading…");
            state_text_->set_text("");
            break;
        case State::Empty:
            state_title_->set_text("No friends here yet!");
            state_text_->set_text(invite ? EMPTY_INVITE : EMPTY_FRIENDS);
            state_btn_->set_text(invite ? "SHARE CODE" : "PARTY ROOM");
            menu::restyle(*state_btn_, "PurpleButton");
            if (invite) state_btn_->icon = UiAssets::item("share");
            state_action_ = invite ? "share" : "party";
            break;
        case State::Offline:
            state_title_->set_text("Can't reach the server");
            state_text_->set_text(OFFLINE_TEXT);
            state_btn_->set_text("TRY AGAIN");
            menu::restyle(*state_btn_, "BlueButton");
            state_action_ = "retry";
            break;
        case State::List:
            break;
    }
    fill();
}

void UiFriendsPanel::state_action() {
    if (state_action_ == "party") {
        close();
        open_party.emit();
    } else if (state_action_ == "share") {
        share_code();
    } else {
        load();
    }
}

void UiFriendsPanel::fill() {
    // Row i of page_ shows entry page_ * PER_PAGE + i, and fill_row() blanks the rows past the
    // end.
    for (int i = 0; i < PER_PAGE; ++i)
        fill_row(rows_[static_cast<std::size_t>(i)], page_ * PER_PAGE + i);
    const bool pager = state_ == State::List && page_count() > 1;
    pager_->set_visible(pager);
    page_label_->set_text(std::to_string(page_ + 1) + " / " + std::to_string(page_count()));
}

void UiFriendsPanel::fill_row(Row& r, int index) {
    const bool friends_mode = invite_room_.empty();
    if (state_ != State::List || index >= static_cast<int>(entries_.size())) {
        // Past the end the row keeps its place, unseen, so the card keeps its size.
        r.box->set_visible(state_ == State::List);
        r.box->opacity = 0.0f;
        r.action->disabled = true;
        r.hide->disabled = true;
        // An empty entry makes press_action() and press_hide() return early.
        r.entry = Json::object();
        return;
    }
    const Json& e = entries_[static_cast<std::size_t>(index)];
    // Kept as a copy, so a press acts on the friend the row shows even after entries_ has changed.
    r.entry = e;
    const bool own = is_own(e);
    r.box->set_visible(true);
    r.box->opacity = 1.0f;
    r.box->add_stylebox_override("panel", row_box(own));
    r.rank->set_text(std::to_string(index + 1));
    r.head->texture = UiAssets::head(json_int(e, "skin", 0));
    r.name->set_text(own ? "You (" + name_or(e, "?") + ")" : name_or(e, "?"));
    const bool online = json_bool(e, "online", false);
    r.dot->set_visible(online && !own);
    r.sub->set_text(sub_text(e));
    r.sub->add_color_override("font_color", online ? Color::from_rgba8(0x1f, 0xa3, 0x56)
                                                   : UiTheme::NAVY.with_alpha(0.75f));
    r.best->set_text(std::to_string(best_of(e)));
    r.action->set_visible(!own);
    r.action->disabled = false;
    if (!own) style_action(*r.action, e);
    const bool hide = friends_mode && !own;
    r.hide->set_visible(hide);
    r.hide->disabled = !hide;
    // Compared by player_id rather than by row, so the question stays with the friend when a
    // refresh reorders the list.
    const bool confirming =
        hide && !confirm_hide_.empty() && json_string(e, "player_id") == confirm_hide_;
    r.hide->set_text(confirming ? "SURE?" : "");
    r.hide->custom_minimum_size = confirming ? Vec2{110, 60} : Vec2{64, 60};
    // Looks through the button's children for the cross that build_row() attached, and hides it
    // while "SURE?" takes its place.
    if (r.hide->child_count() > 0)
        for (std::size_t i = 0; i < r.hide->child_count(); ++i)
            if (auto* icon = dynamic_cast<UiIcon*>(r.hide->child(i)))
                icon->set_visible(!confirming);
}

// The first fitting line wins: own entry, in a room, online, then games played together. A friend
// online in a room therefore gets the room line, and a count of 0 leaves out the number.
std::string UiFriendsPanel::sub_text(const Json& e) const {
    if (is_own(e)) return "That's you!";
    if (in_room(e)) {
        if (invite_room_.empty()) return "In a room · Join";
        return room_of(e) == invite_room_ ? "In this room!" : "In another room";
    }
    if (json_bool(e, "online", false)) return "Online now";
    const long long games = json_int(e, "games_together", 0);
    if (games > 0) return "Played together " + std::to_string(games) + "×";
    return "Played together";
}

void UiFriendsPanel::style_action(Button& b, const Json& e) {
    b.icon = nullptr;
    b.disabled = false;
    const std::string pid = json_string(e, "player_id");
    if (invite_room_.empty()) {
        const bool room = in_room(e);
        b.set_text(room ? "JOIN" : "CHALLENGE");
        menu::restyle(b, room ? "OrangeButton" : "GreenButton");
        return;
    }
    struct Look {
        const char* text;
        const char* style;
        bool enabled;
    };
    // The order sets the priority: a friend already in this room shows "HERE!" even after an
    // invite was sent, and a sent mark outranks invites being off. A missing "invites" counts as
    // on.
    const Look look = in_room(e) && room_of(e) == invite_room_ ? Look{"HERE!", "GreenButton", false}
                      : sent_.count(pid)               ? Look{"SENT ✓", "GreenButton", false}
                      : !json_bool(e, "invites", true) ? Look{"INVITES OFF", "PurpleButton", false}
                      : sending_.count(pid)            ? Look{"…", "PurpleButton", false}
                                                       : Look{"INVITE", "PurpleButton", true};
    b.set_text(look.text);
    menu::restyle(b, look.style);
    b.disabled = !look.enabled;
    if (look.enabled) b.icon = UiAssets::item("invite");
}

// ----- actions

void UiFriendsPanel::press_action(int index) {
    Row& r = rows_[static_cast<std::size_t>(index)];
    if (!r.entry.is_object() || r.entry.empty()) return;
    // A copy, because fill() rewrites r.entry, and the handlers run below may lead there.
    const Json entry = r.entry;
    if (invite_room_.empty()) {
        close();
        if (in_room(entry)) {
            join_room.emit(room_of(entry));
        } else {
            Json shown = entry;
            shown.erase("_own");
            challenge.emit(shown, mode_ == "rush" ? Mode::RUSH : Mode::ENDLESS);
        }
        return;
    }
    const std::string pid = json_string(entry, "player_id");
    PlayerService* ps = PlayerService::existing();
    if (pid.empty() || !ps || sent_.count(pid) || sending_.count(pid)) return;
    // Marked before the call, so the redrawn button shows "…" and another press is turned away
    // until the reply.
    sending_.insert(pid);
    fill();
    // The reply can come later, so it carries its own copies: the room to compare with
    // invite_room_, and a weak pointer to notice that the panel is gone.
    const std::string room = invite_room_;
    const std::string name = name_or(entry, "your friend");
    const std::weak_ptr<bool> alive = alive_;
    ps->send_invite(pid, room,
                    [this, alive, pid, room, name, index](bool ok, const std::string& error) {
                        // The panel may be gone, or shown for another room by now.
                        if (alive.expired() || !*alive.lock()) return;
                        // Erased before the room check: sending_ is not split by room, so the
                        // friend's button would otherwise stay at "…" in the other room.
                        sending_.erase(pid);
                        if (invite_room_ != room) {
                            fill();  // no note and no mark: only the button is ready again
                            return;
                        }
                        if (ok) {
                            sent_.insert(pid);
                            flash_note("Invite sent to " + name + "!");
                            Haptics::light();
                        } else {
                            std::string text = "Couldn't send the invite. Share the code instead!";
                            if (error == "invites_off") {
                                text = name + " has invites turned off.";
                            } else if (error == "not_friends") {
                                text = "You can only invite friends you've played with.";
                            } else if (error == "rate_limited" || error == "inbox_full") {
                                text = "Whoa, lots of invites! Try again in a minute.";
                            } else if (error == "offline") {
                                text = "Can't reach the server. Share the code instead!";
                            }
                            flash_note(text);
                            UiFx::shake(rows_[static_cast<std::size_t>(index)].box, 8.0f);
                        }
                        fill();
                    });
}

// Takes two presses on the same friend: the first asks, the second hides. Pressing another
// friend's button moves the question there.
void UiFriendsPanel::press_hide(int index) {
    Row& r = rows_[static_cast<std::size_t>(index)];
    const std::string pid = json_string(r.entry, "player_id");
    if (pid.empty()) return;
    if (confirm_hide_ != pid) {
        confirm_hide_ = pid;
        fill();
        return;
    }
    confirm_hide_.clear();
    if (PlayerService* ps = PlayerService::existing()) ps->hide_friend(pid);
    // Removed here at once, without waiting for the next list. The own entry stays even if its id
    // matched.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Json& e) {
                                      return !is_own(e) && json_string(e, "player_id") == pid;
                                  }),
                   entries_.end());
    // Hiding the sole entry of the last page would leave page_ past the end.
    clamp_page();
    // True for an empty list as well, so the Empty state appears whether or not the own entry
    // remains, as in on_loaded().
    const bool only_own = std::all_of(entries_.begin(), entries_.end(), is_own);
    if (only_own) {
        show_state(State::Empty);
    } else {
        fill();
    }
}

void UiFriendsPanel::share_code() {
    if (invite_room_.empty()) return;
    if (UiShare::share_invite(invite_room_) != "shared")
        flash_note("Code " + invite_room_ + " copied! Paste it to a friend.");
}

void UiFriendsPanel::flash_note(const std::string& text) {
    note_->set_text(text);
    // Starts the hold that on_loaded() respects; process() counts it down while the panel is
    // visible.
    note_hold_ = NOTE_HOLD;
    UiFx::bump(note_, 1.12f);
}

const std::string& UiFriendsPanel::note() const {
    return note_->text();
}
const std::string& UiFriendsPanel::title() const {
    return title_->text();
}
const std::string& UiFriendsPanel::state_title() const {
    return state_title_->text();
}

// ----- fitting and keys

void UiFriendsPanel::relayout(const Rect2& area) {
    area_ = area;
    frame_->fit(*card_, area, 0.4f, 1.25f);
    // Measured after the fit, so process() queues another one just when the size changes from here
    // on.
    last_need_ = card_->combined_minimum_size();
}

void UiFriendsPanel::on_unhandled_input(InputEvent& e) {
    // A hidden panel leaves Escape to others; a visible one marks the key handled before it
    // closes.
    if (!visible() || !e.is_key_press(Key::Escape)) return;
    e.set_handled();
    close();
}

}  // namespace zibble::ui
