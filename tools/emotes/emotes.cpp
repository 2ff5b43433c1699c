// The kill emotes' sprite sheets: round cartoon faces and trophies in the
// look of the heads, each a short loop of six frames.
#include "emotes/emotes.h"

#include <cmath>
#include <string>

namespace zibble::emotes {
namespace {

using art::P;
using art::Painter;
using art::Rgba;
using art::Shape;

constexpr float PI = 3.14159265358979323846f;
// Outline width in design units, shared by body() and the emotes that draw their main outline
// themselves.
constexpr float OW = 7.0f;
const Rgba kOutline = Rgba::hex(0x1b2a7a);
const Rgba kInk = Rgba::hex(0x1a1d3a);
const Rgba kWhite = Rgba::hex(0xffffff);
const Rgba kYellow = Rgba::hex(0xffd23f);
const Rgba kGold = Rgba::hex(0xffcf33);
const Rgba kPink = Rgba::hex(0xff8ac8);
const Rgba kMouth = Rgba::hex(0xd94a68);
const Rgba kBlush = Rgba::hex(0xff6f9a, 0.45f);

// Where a frame is in its loop, 0 to 1.
float phase(int k, int frames) {
    // With k below frames the result never reaches 1. Six frames give 0, 1/6 up to 5/6, and the
    // next step is frame 0 again, so motions with a whole period in u loop without a repeated
    // frame.
    return static_cast<float>(k) / static_cast<float>(frames);
}

// A shaded, outlined body with a light spot at its upper left.
void body(Painter& p, const Shape& s, Rgba c, P shine_at, float shine_r) {
    // The outline is the whole silhouette grown at once, so parts joined with unite() share one
    // contour and show no seams between them.
    p.fill(art::grow(s, OW), kOutline);
    p.fill(s, c);
    // The copy is shifted up and left, so the rim it leaves uncovered, and therefore the shade,
    // lies at the lower right, opposite the light spot.
    p.fill(art::crescent(s, -10.0f, -12.0f), c.darker(0.16f).with_alpha(0.8f));
    p.fill(art::ellipse(shine_at, shine_r, shine_r * 0.6f, -0.6f), kWhite.with_alpha(0.45f));
}

void eye(Painter& p, P at, float size) {
    // size is the half height of the eye, and the glint's offset and radius scale with it.
    p.fill(art::ellipse(at, size * 0.78f, size), kInk);
    p.fill(art::circle({at.x - size * 0.25f, at.y - size * 0.4f}, size * 0.34f), kWhite);
}

// A closed, happy eye: an upward arc.
void happy_eye(Painter& p, P at, float w) {
    // The box ends level with the ring's centre, so only the upper half of the ring survives. For
    // w = 16 at y 118 the ring is centred at 126 and the box spans 103.6 to 126.
    p.fill(art::intersect(art::ring({at.x, at.y + w * 0.5f}, w, 6.0f),
                          art::rounded_box({at.x, at.y - w * 0.2f}, w + 6, w * 0.7f, 0)),
           kInk);
}

void mouth(Painter& p, P at, float w, float h) {
    // ellipse() divides by its radii, so a mouth that closes completely must keep some height.
    if (h < 1.0f) h = 1.0f;
    Shape m = art::ellipse(at, w, h);
    p.fill(art::grow(m, 4.0f), kInk);
    p.fill(m, kMouth);
    // The tongue is a circle clipped to the mouth. Its centre sinks with h, so a wide open mouth
    // shows it only at the bottom, while a nearly shut one is mostly filled by it.
    p.fill(art::intersect(m, art::circle({at.x, at.y + h * 1.1f}, w * 0.6f)),
           Rgba::hex(0xff8fa6));
}

void cheeks(Painter& p, float y, float spacing, float cx = 128.0f) {
    for (float side : {-1.0f, 1.0f})
        p.fill(art::ellipse({cx + side * spacing, y}, 15.0f, 9.0f), kBlush);
}

void sparkle(Painter& p, P at, float size, Rgba c) {
    p.fill(art::star(at, size, size * 0.3f, 4, 0.0f), c);
}

// ----- the emotes --------------------------------------------------------------

void nom(Painter& p, int k, int n) {
    const float u = phase(k, n);
    // The absolute value gives two bites per loop: with six frames the mouth is shut in frames 0
    // and 3 and equally open in the other four.
    const float open = std::fabs(std::sin(2.0f * PI * u));
    // The width is multiplied and the height divided by the same factor, which keeps the face's
    // area constant. At open = 0.87 the radii are about 101 and 91.
    const float squash = 1.0f + 0.06f * open;
    body(p, art::ellipse({128, 140}, 96 * squash, 96 / squash), kYellow, {96, 100}, 22);
    happy_eye(p, {96, 118}, 16);
    happy_eye(p, {160, 118}, 16);
    cheeks(p, 146, 58);
    mouth(p, {128, 170}, 34, 4 + 26 * open);
    // Crumbs fly as the mouth shuts.
    for (int i = 0; i < 3; ++i) {
        // The three crumbs start 0.9 radians apart and turn further as u grows. Subtracting the
        // sine below sends them upward, because y grows downward.
        const float a = 0.6f + i * 0.9f + u * 2.0f;
        const float r = 100 + 30 * u;
        p.fill(art::circle({128 + r * std::cos(a), 150 - r * 0.6f * std::sin(a)}, 6 - 1.5f * u),
               Rgba::hex(0xc98a4b));
    }
}

void raspberry(Painter& p, int k, int n) {
    const float u = phase(k, n);
    const float wag = std::sin(2.0f * PI * u);
    body(p, art::circle({128, 136}, 94), Rgba::hex(0x8fe388), {96, 96}, 22);
    // Squinting eyes: short strokes.
    for (float side : {-1.0f, 1.0f})
        p.fill(art::capsule({128 + side * 26, 112}, {128 + side * 52, 104}, 6),
               kInk);
    cheeks(p, 142, 60);
    p.fill(art::capsule({100, 162}, {156, 162}, 6), kInk);
    // The tongue's top edge, 190 - 28 = 162, lies on the mouth line, which is drawn first so that
    // the tongue covers its middle. The same wag drives both offset and tilt.
    Shape tongue = art::rounded_box({128 + 10 * wag, 190}, 20, 28, 18, 0.25f * wag);
    p.fill(art::grow(tongue, 5.0f), kOutline);
    p.fill(tongue, kPink);
    p.fill(art::capsule({128 + 10 * wag, 176}, {128 + 12 * wag, 200}, 2.5f),
           Rgba::hex(0xd9569a));
    for (int i = 0; i < 3; ++i) {
        const float t = u + i / 3.0f;
        // Keeps the fractional part, so the droplets run a third of a loop apart and each restarts
        // on its own. For i = 2 at u = 0.5, t is 1.17 and f is 0.17. Below, a droplet rises until
        // f = 1/3, then falls while shrinking from radius 6 to 1.
        const float f = t - std::floor(t);
        p.fill(art::circle({150 + 80 * f, 175 - 40 * f + 60 * f * f}, 5 * (1 - f) + 1),
               Rgba::hex(0x9fd8ff));
    }
}

void trombone(Painter& p, int k, int n) {
    const float u = phase(k, n);
    // Half a sine wave: the face sinks by up to 4 units at mid loop and comes back. Each feature
    // adds droop to its y, or it would slide across the face.
    const float droop = 4.0f * std::sin(PI * u);
    body(p, art::circle({128, 140 + droop}, 94), Rgba::hex(0x8fb8ff), {96, 100}, 22);
    for (float side : {-1.0f, 1.0f}) {
        eye(p, {128 + side * 34, 126 + droop}, 13);
        // Brows sloping down at the sides: sad.
        p.fill(art::capsule({128 + side * 18, 96 + droop}, {128 + side * 52, 106 + droop}, 5),
               kInk);
    }
    // A frown: the upper half of a ring.
    p.fill(art::intersect(art::ring({128, 192 + droop}, 28, 6),
                          art::rounded_box({128, 176 + droop}, 36, 16, 0)),
           kInk);
    const float f = u;
    // A circle with a triangle on top makes the drop. The triangle's base, 14 wide and 2 above the
    // circle's centre, fits inside the circle, so no corners stick out.
    Shape tear = art::unite(art::circle({94, 150 + 60 * f + droop}, 8),
                            art::polygon({{87, 148 + 60 * f + droop},
                                          {101, 148 + 60 * f + droop},
                                          {94, 132 + 60 * f + droop}}));
    p.fill(art::grow(tear, 3.0f), kOutline);
    p.fill(tear, Rgba::hex(0x6fd0ff));
}

void laugh(Painter& p, int k, int n) {
    const float u = phase(k, n);
    const float hop = 8.0f * std::fabs(std::sin(2.0f * PI * u));
    // The hop is subtracted because y grows downward. The features are placed relative to cy so
    // that they jump with the face.
    const float cy = 140 - hop;
    body(p, art::circle({128, cy}, 94), kYellow, {96, cy - 40}, 22);
    happy_eye(p, {94, cy - 18}, 16);
    happy_eye(p, {162, cy - 18}, 16);
    // Swings twice per loop around a half height of 26, reaching about 31 and 21 in the six
    // frames.
    mouth(p, {128, cy + 30}, 44, 26 + 6 * std::sin(4.0f * PI * u));
    for (float side : {-1.0f, 1.0f}) {
        const float drop = 10.0f * u;
        Shape tear = art::ellipse({128 + side * 92, cy - 6 + drop}, 8, 12);
        p.fill(art::grow(tear, 3.0f), kOutline);
        p.fill(tear, Rgba::hex(0x6fd0ff));
    }
}

void crown(Painter& p, int k, int n) {
    const float u = phase(k, n);
    const float hop = 14.0f * std::fabs(std::sin(2.0f * PI * u));
    const float cy = 150 - hop;
    Shape c = art::polygon({{52, cy + 40},
                            {44, cy - 40},
                            {88, cy - 6},
                            {128, cy - 64},
                            {168, cy - 6},
                            {212, cy - 40},
                            {204, cy + 40}});
    // The band starts at cy + 32, above the crown's lower edge at cy + 40. This overlap lets
    // body() outline both as one piece.
    Shape band = art::rounded_box({128, cy + 46}, 78, 14, 8);
    body(p, art::unite(c, band), kGold, {96, cy - 10}, 18);
    for (float x : {88.0f, 128.0f, 168.0f})
        p.fill(art::circle({x, cy + 46}, 7), x == 128.0f ? Rgba::hex(0xff4d5e) : Rgba::hex(0x3fd8ff));
    // These points repeat the three upper corners of the polygon above, so a change to one must be
    // made to the other.
    for (P tip : {P{44, cy - 40}, P{128, cy - 64}, P{212, cy - 40}})
        p.fill(art::circle(tip, 9), Rgba::hex(0xfff1b0));
    // Twinkles twice per loop between 0 and 1. The two sparkles use it with opposite signs, so one
    // grows while the other shrinks.
    const float tw = 0.5f + 0.5f * std::sin(2.0f * PI * u * 2.0f);
    sparkle(p, {206, 60}, 10 + 10 * tw, kWhite);
    sparkle(p, {48, 84}, 14 - 8 * tw, kWhite);
}

void coin(Painter& p, int k, int n) {
    const float u = phase(k, n);
    // Half a turn per loop is enough because both sides look the same. The half width goes from 96
    // at u = 0 to 8 at u = 0.5, where the coin is edge on and at the top of its hop; the added 8
    // keeps it from vanishing.
    const float w = std::fabs(std::cos(PI * u)) * 88.0f + 8.0f;
    const float hop = 20.0f * std::sin(PI * u);
    Shape face = art::ellipse({128, 136 - hop}, w, 88);
    p.fill(art::grow(face, OW), kOutline);
    p.fill(face, kGold);
    p.fill(art::ellipse({128, 136 - hop}, w * 0.74f, 64), Rgba::hex(0xffe27a));
    // With six frames only frame 3, at w = 8, drops the star; the narrowest frames that keep it
    // have w = 52.
    if (w > 40.0f) {
        // A star stamped on the coin, squeezed with it.
        const float sx = w / 96.0f;
        // Squeezes the star by stretching the sample point's x around 128 instead. The distance is
        // multiplied by sx in return, since the stretch makes it change faster across the coin.
        Shape s = [=](P q) {
            return art::star({128, 136 - hop}, 40, 17, 5)({128 + (q.x - 128) / sx, q.y}) * sx;
        };
        p.fill(s, Rgba::hex(0xe0a800));
    }
    sparkle(p, {196, 56}, 12 * (1 - u) + 4, kWhite);
}

void trophy(Painter& p, int k, int n) {
    const float u = phase(k, n);
    // Clipping the negative half of the sine gives one lift in the first half of the loop and a
    // rest in the second.
    const float pump = std::max(0.0f, std::sin(2.0f * PI * u));
    const float cy = 132 - 14 * pump;
    const float s = 1.0f + 0.06f * pump;
    // The box cuts the circle flat 20 units above its centre (at s = 1), which leaves a bowl with
    // an open rim. Only the cup grows with s; the handles, stem and base just move with cy.
    Shape cup = art::intersect(art::circle({128, cy - 40}, 74 * s),
                               art::rounded_box({128, cy - 10}, 80 * s, 50 * s, 0));
    Shape handles = art::unite(art::ring({56, cy - 22}, 22, 10), art::ring({200, cy - 22}, 22, 10));
    Shape stem = art::rounded_box({128, cy + 52}, 14, 18, 4);
    Shape base = art::rounded_box({128, cy + 82}, 50, 14, 6);
    body(p, art::unite({cup, handles, stem, base}), kGold, {100, cy - 44}, 16);
    // A shine sweeps across.
    const float x = 70 + 120 * u;
    p.fill(art::intersect(cup, art::rounded_box({x, cy - 20}, 8, 60, 4, 0.35f)),
           kWhite.with_alpha(0.5f));
    sparkle(p, {200, 50}, 12 * pump + 4, kWhite);
}

void slow(Painter& p, int k, int n) {
    const float u = phase(k, n);
    // The whole snail is placed relative to x, so it creeps forward as one and jumps back when the
    // loop restarts.
    const float x = 108 + 16 * u;
    // A snail: a soft body, a spiral shell and eyes on stalks.
    Shape bodyshape = art::unite(art::capsule({x - 70, 196}, {x + 76, 196}, 22),
                                 art::circle({x + 80, 170}, 28));
    p.fill(art::grow(bodyshape, OW), kOutline);
    p.fill(bodyshape, Rgba::hex(0x9be37a));
    const float sway = 6.0f * std::sin(2.0f * PI * u);
    for (float dx : {-12.0f, 14.0f}) {
        // Only the upper end of the stalk includes sway, so the foot stays on the head while the
        // eye swings. The three circles below must use the same offset to stay on the tip.
        p.fill(art::capsule({x + 82 + dx * 0.4f, 150}, {x + 86 + dx + sway, 104}, 4), kOutline);
        p.fill(art::circle({x + 86 + dx + sway, 102}, 10), kOutline);
        p.fill(art::circle({x + 86 + dx + sway, 102}, 6), kWhite);
        p.fill(art::circle({x + 88 + dx + sway, 103}, 3), kInk);
    }
    // Drawn after the soft body so that the shell hides the middle of its back.
    Shape shell = art::circle({x - 6, 142}, 62);
    body(p, shell, Rgba::hex(0xffad66), {x - 30, 110}, 14);
    // Separate rings pass for a spiral because each smaller one is shifted right and down: the
    // ring of radius 12 is off by 9.6 and 6.4.
    for (float r : {44.0f, 28.0f, 12.0f})
        p.fill(art::ring({x - 6 + (44 - r) * 0.3f, 142 + (44 - r) * 0.2f}, r, 5), Rgba::hex(0xd9670f));
    p.fill(art::capsule({x + 70, 178}, {x + 90, 178}, 3), kInk);  // a smug mouth
}

void zoom(Painter& p, int k, int n) {
    const float u = phase(k, n);
    const float lean = 0.18f;
    const float x = 150 + 6 * std::sin(2.0f * PI * u);
    // Speed lines trailing behind, in the outline colour so they show on any ground.
    for (int i = 0; i < 3; ++i) {
        const float y = 100 + 40 * i;
        // The offset of 0.3 per line puts the three lengths out of step. Only the left end moves;
        // the right end keeps its distance behind the face.
        const float len = 30 + 20 * std::fabs(std::sin(2.0f * PI * (u + i * 0.3f)));
        p.fill(art::capsule({x - 100 - len, y}, {x - 100, y}, 5), kOutline.with_alpha(0.8f));
    }
    Shape face = art::ellipse({x, 136}, 84, 78, lean);
    body(p, face, Rgba::hex(0xff9431), {x - 30, 100}, 20);
    // Goggles and a grin.
    p.fill(art::capsule({x - 60, 116}, {x + 70, 106}, 10), kOutline);
    // The right lens sits higher, at y 107.5 against 116.2, to follow the slope of the strap drawn
    // before it.
    for (float dx : {-28.0f, 30.0f}) {
        p.fill(art::circle({x + dx, 112 - dx * 0.15f}, 22), kOutline);
        p.fill(art::circle({x + dx, 112 - dx * 0.15f}, 16), Rgba::hex(0x9fd8ff));
        p.fill(art::circle({x + dx - 5, 106 - dx * 0.15f}, 5), kWhite);
    }
    // The box keeps y 156 to 188, the lower arc of the ring, which makes a grin; trombone() keeps
    // the upper half for its frown.
    p.fill(art::intersect(art::ring({x + 6, 140}, 40, 7),
                          art::rounded_box({x + 6, 172}, 44, 16, 0)),
           kInk);
}

void bullseye(Painter& p, int k, int n) {
    const float u = phase(k, n);
    const P c{120, 136};
    const Rgba rings[] = {Rgba::hex(0xff4d5e), kWhite, Rgba::hex(0xff4d5e), kWhite,
                          Rgba::hex(0xff4d5e)};
    p.fill(art::circle(c, 96 + OW), kOutline);
    // The radii run 96, 77, 58, 39, 20. The largest must come first, as each disc paints over the
    // middle of the one before.
    for (int i = 0; i < 5; ++i)
        p.fill(art::circle(c, 96 - i * 19.0f), rings[i]);
    // The arrow flies in over the first half, then quivers in the middle.
    const float fly = std::min(1.0f, u * 2.0f);
    // The sine starts from zero at u = 0.5, so the arrow does not jump on landing. Frames 4 and 5
    // then tilt it by about 0.07 radians either way.
    const float quiver = u < 0.5f ? 0.0f : 0.08f * std::sin(2.0f * PI * (u - 0.5f) * 4.0f);
    const float a = -0.6f + quiver;
    // The tip starts 140 right of and 100 above the centre and ends exactly on it. The quiver
    // changes only the angle, so the tail swings around a fixed tip.
    const P tip{c.x + (1 - fly) * 140, c.y - (1 - fly) * 100};
    const P tail{tip.x + 110 * std::cos(a), tip.y + 110 * std::sin(a)};
    p.fill(art::capsule(tip, tail, 6), kOutline);
    p.fill(art::capsule(tip, tail, 3), Rgba::hex(0x8a5a2b));
    const P back{tail.x - 10 * std::cos(a), tail.y - 10 * std::sin(a)};
    for (float side : {-1.0f, 1.0f}) {
        // Each feather leaves the shaft 10 units before its end and points away from the tip, 0.9
        // radians to either side.
        const P f{back.x + 18 * std::cos(a + side * 0.9f), back.y + 18 * std::sin(a + side * 0.9f)};
        p.fill(art::capsule(back, f, 6), Rgba::hex(0x3b82ff));
    }
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the reference may be
// kept. Its order is also the order of the entries in catalogue_json().
const std::vector<Emote>& all() {
    static const std::vector<Emote> list = {
        {"nom", "Nom Nom", "donut", "chomp", "assets/sfx/taunt_nom.wav", nom},
        {"raspberry", "Pbbbt!", "lollipop", "wobble", "assets/sfx/taunt_raspberry.wav", raspberry},
        {"trombone", "Wah Wah", "hunter", "droop", "assets/sfx/taunt_trombone.wav", trombone},
        {"laugh", "Hehehe", "star", "laugh", "assets/sfx/taunt_laugh.wav", laugh},
        {"crown", "Crown Dance", "crown", "dance", "assets/sfx/taunt_fanfare.wav", crown},
        {"coin", "Ka-ching", "coin", "flip", "assets/sfx/taunt_kaching.wav", coin},
        {"trophy", "Trophy Flex", "trophy", "pump", "assets/sfx/taunt_fanfare.wav", trophy},
        {"slow", "Too Slow", "timer", "shake", "assets/sfx/taunt_tick.wav", slow},
        {"zoom", "Zoom Zoom", "boost", "zoom", "assets/sfx/taunt_zoom.wav", zoom},
        {"bullseye", "Bullseye", "target", "boing", "assets/sfx/taunt_boing.wav", bullseye},
    };
    return list;
}

// Builds the JSON by joining strings without escaping, so the texts in the table must not contain
// quotes or backslashes. The sheet name is derived from the key, and the frame rate is cut to a
// whole number.
std::string catalogue_json() {
    std::string out = "{\n  \"emotes\": [\n";
    const auto& list = all();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Emote& e = list[i];
        out += "    {\"key\": \"" + std::string(e.key) + "\", \"name\": \"" + e.name +
               "\", \"item\": \"" + e.item + "\", \"anim\": \"" + e.anim + "\", \"sheet\": \"" +
               e.key + ".png\", \"sound\": \"" + e.sound + "\", \"frame_size\": " +
               std::to_string(FRAME) + ", \"frames\": " + std::to_string(FRAMES) +
               ", \"cols\": " + std::to_string(COLS) + ", \"fps\": " +
               std::to_string(static_cast<int>(FPS)) + ", \"icon_frame\": 0}" +
               (i + 1 < list.size() ? ",\n" : "\n");
    }
    out += "  ]\n}\n";
    return out;
}

}  // namespace zibble::emotes
