/*
 * Builds the texts and links for brags and room invites, renders the brag card to PNG off screen,
 * and hands them to whichever share channel accepts them. prepare_card() records the current card
 * and queues a render on a helper node, which stores the PNG some frames later. share_card() takes
 * whatever is ready at that moment and never waits for a picture. The current card and its PNG are
 * static state shared by these steps, so prepare_card() has to come first for a brag to carry the
 * right name and score.
 */
#include "ui/widgets/ui_share.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>

#include "platform/engine/scene_tree.h"
#include "platform/gfx/offscreen_view.h"
#include "platform/sys/bridges.h"
#include "platform/sys/files.h"
#include "platform/sys/hash.h"
#include "platform/sys/json.h"
#include "services/native.h"
#include "services/player_service.h"
#include "services/url_text.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_draw.h"
#include "ui/kit/ui_theme.h"

namespace zibble::ui {
namespace {

// Shares through the page: the share sheet when it takes the record (with
// the picture when it can share files), else the page's clipboard. The sheet
// is opened without waiting for its outcome; should it refuse for any reason
// but the player cancelling, the text goes to the clipboard after all.
constexpr const char* PAGE_SHARE = R"JS((function(t,u,b){try{
var rec={title:'Zibble Room',text:t};if(u)rec.url=u;
var line=t+(u?' '+u:'');
if(b&&typeof File!=='undefined'&&typeof atob==='function'){try{
var bin=atob(b),arr=new Uint8Array(bin.length);for(var i=0;i<bin.length;i++)arr[i]=bin.charCodeAt(i);
var f=new File([arr],'zibble-room-best.png',{type:'image/png'});
if(navigator.canShare&&navigator.canShare({files:[f]}))rec.files=[f];}catch(e){}}
var clip=function(){if(navigator.clipboard&&navigator.clipboard.writeText){navigator.clipboard.writeText(line).catch(function(){});return true;}return false;};
if(navigator.share&&(!navigator.canShare||navigator.canShare(rec))){
navigator.share(rec).catch(function(e){if(!e||e.name!=='AbortError')clip();});return 'shared';}
if(clip())return 'copied';
return 'none';}catch(e){return 'error';}}))JS";

bool is_web() {
    return platform_services().features->has("web");
}

// The arguments are written as JSON text, which puts quotes and line breaks in a name inside a
// script literal instead of ending it. An empty `b64` makes the page skip the picture. An answer
// that is not a string counts as "none", which sends the callers to their clipboard fallback.
std::string web_share(const std::string& text, const std::string& url, const std::string& b64) {
    const std::string script = std::string(PAGE_SHARE) + "(" + to_json_text(text) + "," +
                               to_json_text(url) + "," + to_json_text(b64) + ")";
    const Json answer = platform_services().web->eval(script);
    return answer.is_string() ? answer.get<std::string>() : "none";
}

std::string trimmed(std::string s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    const auto b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

void copy(const std::string& text, const std::string& url) {
    // Trimming the joined line removes the space left over when the text or the link is empty:
    // "Hi" with no link is copied as "Hi", not "Hi ".
    platform_services().clipboard->set_text(trimmed(text + " " + url));
}

// The node that renders cards off screen; it runs while the game is paused.
class ShareNode : public Node {
  public:
    ShareNode() : Node("UiShare") { set_process_mode(ProcessMode::Always); }

    // The view has the exact size of the card because the art is drawn in fixed card pixels. The
    // node owns the view; the list keeps only a reference, with the info it was rendered for, so
    // that process() can tell later whether the picture is still wanted.
    void start(const BragInfo& info) {
        auto view =
            std::make_unique<gfx::OffscreenView>(UiShare::CARD_W, UiShare::CARD_H, "CardView");
        view->background = Color(0.18f, 0.42f, 1.0f, 1.0f);
        auto art = std::make_unique<UiCardArt>(info);
        art->set_rect(Rect2(0, 0, UiShare::CARD_W, UiShare::CARD_H));
        view->add_child(std::move(art));
        gfx::OffscreenView* v = add_child(std::move(view));
        renders_.push_back({v->ref_as<gfx::OffscreenView>(), info});
    }

    void process(double) override {
        for (auto it = renders_.begin(); it != renders_.end();) {
            gfx::OffscreenView* v = it->view.get();
            // The view can vanish before its picture is read; its entry is then dropped without a
            // result.
            if (!v) {
                it = renders_.erase(it);
                continue;
            }
            // The picture is read only after two drawn frames. Until then the entry stays in the
            // list and is looked at again on the next frame.
            if (v->frames_drawn() < 2) {
                ++it;
                continue;
            }
            gfx::Image image = v->read_image();
            // The player may have moved on to another card while this one was rendering, so the
            // picture counts only if its info is still the current one. An empty image or a failed
            // encoding leaves card_png empty, and the entry is removed all the same: there is no
            // retry until prepare_card() is called again.
            if (!image.empty() && it->info == UiShare::card_info) {
                std::vector<uint8_t> png = image.encode_png();
                if (!png.empty()) UiShare::card_png = std::move(png);
            }
            v->queue_free();
            it = renders_.erase(it);
        }
    }

  private:
    struct Render {
        NodeRef<gfx::OffscreenView> view;
        BragInfo info;
    };
    std::list<Render> renders_;
};

NodeRef<ShareNode>& node_slot() {
    static NodeRef<ShareNode> ref;
    return ref;
}

ShareNode* obtain_node(SceneTree& tree) {
    // The slot is filled at once although the node joins the tree later, so that further calls use
    // the same node instead of making a second one. The raw pointer is taken before ownership
    // moves to the tree.
    if (ShareNode* n = node_slot().get()) return n;
    auto node = std::make_unique<ShareNode>();
    ShareNode* raw = node.get();
    node_slot() = raw->ref_as<ShareNode>();
    tree.add_child_deferred(tree.root(), std::move(node));
    return raw;
}

}  // namespace

void UiShare::prepare_card(const BragInfo& info) {
    // A matching card whose PNG is still empty does not stop here; it is queued for another
    // render.
    if (info == card_info && !card_png.empty()) return;
    // Set before the tree is looked up, so the brag text and link are right even when there is no
    // tree to render in. The old PNG goes at the same time, since it shows another card.
    card_info = info;
    card_png.clear();
    SceneTree* tree = SceneTree::main();
    if (!tree || !tree->root()) return;
    // The node's deferred adding is queued before the deferred start below. The callback holds a
    // reference and its own copy of `info`: it does nothing if the node has gone, and later
    // changes to card_info do not reach it.
    obtain_node(*tree);
    const NodeRef<ShareNode> ref = node_slot();
    tree->call_deferred([ref, info] {
        if (ShareNode* n = ref.get()) n->start(info);
    });
}

std::string UiShare::brag_text(const BragInfo& info) {
    // Any mode other than "rush" reads as Endless, as it does on the card's pill.
    return "I reached " + std::to_string(info.best) + " in Zibble Room (" +
           (info.mode == "rush" ? "Rush" : "Endless") + "). Can you beat me?";
}

std::string UiShare::brag_link() {
    PlayerService* service = PlayerService::get_service();
    if (!service) return "";
    // The name and score come from card_info, not from an argument. For Ann with 120 the link ends
    // in "?n=Ann&b=120", which needs a brag address without a query of its own. With no brag
    // address the plain challenge link is used.
    const std::string brag = service->brag_url();
    if (brag.empty()) return service->challenge_url();
    return brag + "?n=" + uri_encode(card_info.name) + "&b=" + std::to_string(card_info.best);
}

std::string UiShare::invite_text(const std::string& code) {
    return "Come zibble with me in Zibble Room! Room code: " + code;
}

std::string UiShare::invite_url(const std::string& code) {
    PlayerService* service = PlayerService::get_service();
    if (!service) return "";
    std::string base = service->challenge_url();
    // The query is cut first, which can bare a trailing slash for the next step to remove. A base
    // ending in "play/?x=1" becomes "play", and the invite then ends in "play/?join=AB12". Without
    // a '?' the whole base is kept.
    base = base.substr(0, base.find('?'));
    if (!base.empty() && base.back() == '/') base.pop_back();
    if (base.empty()) return "";
    // The code comes from a room server or a LAN host: it is encoded, so it
    // cannot change what the link says.
    return base + "/?join=" + uri_encode(code);
}

std::string UiShare::share_text(const std::string& text, const std::string& url) {
    if (is_web()) {
        // Any other answer from the page, even its own "copied", falls through to the clipboard
        // here.
        if (web_share(text, url, "") == "shared") return "shared";
    } else if (Native::share(SHARE_TITLE, text, url)) {
        return "shared";
    }
    copy(text, url);
    return "copied";
}

std::string UiShare::share_invite(const std::string& code) {
    return share_text(invite_text(code), invite_url(code));
}

std::string UiShare::share_card() {
    const std::string text = brag_text(card_info);
    const std::string link = brag_link();
    if (is_web()) {
        // With no finished picture the string stays empty and the page shares text and link alone.
        const std::string b64 =
            card_png.empty()
                ? std::string()
                : base64_encode(std::string_view(reinterpret_cast<const char*>(card_png.data()),
                                                 card_png.size()));
        if (web_share(text, link, b64) == "shared") return "shared";
        copy(text, link);
        return "copied";
    }
    if (Native::share(SHARE_TITLE, text, link)) return "shared";
    copy(text, link);
    // The native sheet is given no picture. Only when it declines is the PNG written to the user
    // data folder; if there is no PNG or the write fails, the answer is plain "copied".
    if (!card_png.empty() &&
        write_file_atomic(
            user_data_path(CARD_FILE),
            std::string_view(reinterpret_cast<const char*>(card_png.data()), card_png.size())))
        return "saved+copied";
    return "copied";
}

void UiShare::reset() {
    // A render still under way finds card_info changed when it ends, so its picture is dropped
    // unless it was made for a default BragInfo.
    card_png.clear();
    card_info = BragInfo{};
    pending_invite = PendingInvite{};
}

// ----- the card's picture --------------------------------------------------------

UiCardArt::UiCardArt(BragInfo info) : Control("CardArt"), info_(std::move(info)) {
    mouse_filter = controls::MouseFilter::Ignore;
}

namespace {

// Three passes from back to front: a soft shade 6% of the text size lower, the navy outline, then
// the bare fill on top. At size 170 the shade sits 10.2 pixels down. The order matters, as each
// pass covers part of the one before.
void outlined(Canvas& c, const std::string& text, Vec2 at, float size, const Color& fill,
              float outline) {
    const Color shade(0.04f, 0.07f, 0.3f, 0.35f);
    draw_text(c, text, at + Vec2(0, 0.06f * size), size, shade, outline + 4.0f, shade);
    draw_text(c, text, at, size, UiTheme::NAVY, outline, UiTheme::NAVY);
    draw_text(c, text, at, size, fill);
}

}  // namespace

void UiCardArt::on_draw(Canvas& c) {
    const float W = UiShare::CARD_W, H = UiShare::CARD_H;
    const Color top = Color::rgb(0x2f6bff), bottom = Color::rgb(0x4fd2ff);
    c.draw_rect_gradient(Rect2(0, 0, W, H), top, top, bottom, bottom);
    // Faint circles zigzag across the background. For i = 3 the centre is (732, 472.5) and the
    // radius 120.
    for (int i = 0; i < 6; ++i)
        c.draw_circle({W * (0.1f + 0.17f * i), H * (0.25f + 0.5f * (i % 2))},
                      120.0f + 30.0f * (i % 3), Color(1, 1, 1, 0.06f));
    struct Food {
        const char* item;
        Vec2 at;
    };
    const Food foods[] = {{"apple", {1120, 70}},      {"donut", {1080, 560}},
                          {"cherry", {560, 590}},     {"star", {70, 590}},
                          {"cookie", {700, 60}},      {"candy", {40, 60}},
                          {"strawberry", {1150, 330}}};
    // The bound has to match the table above. The tilt runs from -0.9 to 0.9 radians, with the
    // fourth item upright, and an item whose texture is missing is skipped.
    for (int i = 0; i < 7; ++i) {
        auto tex = UiAssets::item(foods[i].item);
        if (!tex) continue;
        with_transform(c, foods[i].at, 0.3f * (i - 3), {1, 1}, [&] {
            c.draw_texture_rect(*tex, Rect2(-40, -40, 80, 80), Color(1, 1, 1, 0.85f));
        });
    }
    // The portrait is built from nested discs: a shadow 14 pixels lower, then navy, white and pale
    // blue, each 14 pixels smaller than the last. The head is centred on the same point, (300,
    // 330).
    c.draw_circle({300, 344}, 214, Color(0.04f, 0.08f, 0.3f, 0.25f));
    c.draw_circle({300, 330}, 214, UiTheme::NAVY);
    c.draw_circle({300, 330}, 200, Color::white());
    c.draw_circle({300, 330}, 186, Color::rgb(0xe8f6ff));
    if (auto head = UiAssets::head(info_.skin))
        c.draw_texture_rect(*head, Rect2(300 - 190, 330 - 190, 380, 380));

    outlined(c, "Zibble Room", {560, 110}, 64, UiTheme::YELLOW, 18);
    outlined(c, info_.name.empty() ? "Player" : info_.name, {560, 200}, 70, Color::white(), 18);
    outlined(c, "BEST", {560, 285}, 46, Color::rgb(0xbfe6ff), 12);
    outlined(c, std::to_string(info_.best), {556, 440}, 170, UiTheme::GOLD, 30);
    outlined(c, "Can you beat me?", {560, 598}, 58, Color::white(), 16);

    // The mode: a Rush round lasts three minutes, which the pill says as it is.
    const std::string mode = info_.mode == "rush" ? "RUSH 3:00" : "ENDLESS";
    // The pill follows the measured text: 48 extra pixels leave 24 on either side, which is why
    // the text starts at 588.
    c.draw_rounded_rect(Rect2(564, 470, text_width(mode, 40) + 48.0f, 62), CornerRadii(30),
                        UiTheme::NAVY);
    draw_text(c, mode, {588, 515}, 40, Color::white());
}

}  // namespace zibble::ui
