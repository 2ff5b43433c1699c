// Item images: the ten foods and the golden star the pellets show, the
// markers above snakes (crown, target, hunter), the power icons (shield,
// magnet, boost, punch), the nuke's "kaboom" burst, and the interface's
// trophy, timer, nuke, coin, bell, invite and share. 256 by 256 pixels,
// cartoon shapes with a dark outline.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "art/art.h"

namespace zibble::art {

namespace {

// An int here, as the items use it just for the canvas size; their shapes carry plain numbers on
// the same 256 grid.
constexpr int S = 256;
constexpr float OW = 8.0f;
constexpr float kPi = 3.14159265f;

const Rgba kOutline = Rgba::hex(0x1b2a7a);
const Rgba kWhite = Rgba::hex(0xffffff);
const Rgba kLeaf = Rgba::hex(0x3ddc6b);
const Rgba kStem = Rgba::hex(0x7a4a26);

// Fills a part and then darkens one rim of it. Parts that overlap need care with the order:
// whatever is filled later covers both the colour and the shading of what came before.
void shaded(Painter& p, const Shape& s, Rgba c) {
    p.fill(s, c);
    p.fill(crescent(s, -14.0f, -16.0f), c.darker(0.2f).with_alpha(0.85f));
}

// A translucent white spot. It isn't clipped to anything, so the caller has to choose a place and
// size that stay within the part.
void shine(Painter& p, P at, float rx, float ry, float angle = -0.6f) {
    p.fill(ellipse(at, rx, ry, angle), kWhite.with_alpha(0.6f));
}

// len and width are half axes, measured from the centre, and angle is in radians.
Shape leaf_at(P c, float len, float width, float angle) {
    return ellipse(c, len, width, angle);
}

void apple(Painter& p) {
    Shape body = unite(circle({98, 146}, 78), circle({158, 146}, 78));
    // The two circles give the apple its dips: at x 128 the top edge lies at about y 74, against
    // 68 above each circle's centre. This circle trims the sides slightly, from x 20 to about 24.
    body = intersect(body, circle({128, 150}, 104));
    Shape stem = capsule({128, 64}, {138, 26}, 8);
    Shape leaf = leaf_at({170, 44}, 34, 16, -0.5f);
    // The pattern that nearly all items follow: unite the outer parts, grow the union by OW and
    // fill it dark, then paint the parts over it from back to front. One union gives one unbroken
    // border, with no lines where parts meet.
    p.fill(grow(unite({body, stem, leaf}), OW), kOutline);
    p.fill(stem, kStem);
    shaded(p, leaf, kLeaf);
    shaded(p, body, Rgba::hex(0xf2303d));
    shine(p, {86, 110}, 22, 13);
}

void strawberry(Painter& p) {
    // The circle cuts off the sharp upper corners of the triangle, which lie about 117 from its
    // centre against a radius of 110. The lower tip is 90 away and stays. The ellipse added next
    // gives the rounded shoulders.
    Shape body = intersect(polygon({{28, 90}, {228, 90}, {128, 240}}), circle({128, 150}, 110));
    body = unite(body, ellipse({128, 100}, 100, 44));
    Shape top = star({128, 70}, 58, 24, 6, -kPi / 2);
    p.fill(grow(unite(body, top), OW), kOutline);
    shaded(p, body, Rgba::hex(0xff3b55));
    for (P s : {P{90, 110}, P{128, 104}, P{166, 110}, P{104, 146}, P{152, 146}, P{128, 182},
                P{78, 140}, P{178, 140}, P{116, 208}, P{140, 208}})
        p.fill(ellipse(s, 5, 8), Rgba::hex(0xffe27a));
    shaded(p, top, kLeaf);
    shine(p, {84, 118}, 16, 10);
}

void orange(Painter& p) {
    Shape body = circle({128, 144}, 100);
    Shape leaf = leaf_at({158, 40}, 32, 15, -0.4f);
    p.fill(grow(unite(body, leaf), OW), kOutline);
    shaded(p, leaf, kLeaf);
    shaded(p, body, Rgba::hex(0xff9a1f));
    for (P s : {P{170, 170}, P{150, 200}, P{186, 130}, P{100, 196}})
        p.fill(circle(s, 4), Rgba::hex(0xe07a10));
    // The body's top edge is at y 44, so this dot, from 44 to 60, sits just inside it as the stalk
    // end.
    p.fill(circle({128, 52}, 8), Rgba::hex(0x5a8a1a));
    shine(p, {88, 104}, 26, 15);
}

void grape(Painter& p) {
    std::vector<P> at = {{80, 92},  {128, 88},  {176, 92},  {104, 134}, {152, 134},
                         {80, 176}, {176, 176}, {128, 176}, {104, 214}, {152, 214}};
    std::vector<Shape> berries;
    // Keeps the order of at, because the loop below uses one index for both lists.
    for (P c : at)
        berries.push_back(circle(c, 30));
    Shape stem = capsule({128, 56}, {120, 20}, 7);
    Shape leaf = leaf_at({164, 40}, 32, 14, -0.3f);
    p.fill(grow(unite(unite(berries), unite(stem, leaf)), OW), kOutline);
    p.fill(stem, kStem);
    shaded(p, leaf, kLeaf);
    // Counts down so that the lower berries are painted first and the upper ones overlap them. The
    // test comes before the decrement, so the body sees 9 down to 0 and stops correctly although
    // size_t can't go negative.
    for (size_t i = at.size(); i-- > 0;) {
        // Neighbours in a row are about 48 apart with radius 30, so they overlap. The thin border
        // around each one keeps them apart to the eye; the big outline surrounds just the whole
        // bunch.
        p.fill(grow(berries[i], 3.0f), kOutline);
        shaded(p, berries[i], Rgba::hex(0x9b48e0));
        p.fill(circle({at[i].x - 10, at[i].y - 10}, 7), kWhite.with_alpha(0.55f));
    }
}

void cherry(Painter& p) {
    Shape l = circle({82, 180}, 52), r = circle({176, 176}, 52);
    // Both stems meet at (138, 30). Their lower ends lie just inside the cherries, which are
    // painted later and hide them.
    Shape stems = unite(capsule({86, 130}, {138, 30}, 5), capsule({170, 126}, {138, 30}, 5));
    Shape leaf = leaf_at({176, 42}, 34, 14, 0.3f);
    p.fill(grow(unite({l, r, stems, leaf}), OW), kOutline);
    p.fill(stems, Rgba::hex(0x4f8a1a));
    shaded(p, leaf, kLeaf);
    for (const Shape& c : {l, r})
        shaded(p, c, Rgba::hex(0xe0202a));
    shine(p, {64, 160}, 13, 8);
    shine(p, {158, 156}, 13, 8);
}

void donut(Painter& p) {
    Shape ring_shape = subtract(circle({128, 132}, 108), circle({128, 132}, 36));
    // The small circles are drips along the edge of the icing. Its hole has radius 44 against 36
    // in the dough, so a strip of dough shows around the middle.
    Shape icing =
        subtract(unite({circle({128, 124}, 88), circle({64, 150}, 26), circle({112, 200}, 24),
                        circle({178, 184}, 26), circle({200, 118}, 22)}),
                 circle({128, 128}, 44));
    // Holds the icing within radius 100, which leaves at least 8 of dough visible at the outer
    // edge.
    icing = intersect(icing, circle({128, 132}, 100));
    // Growing the ring also narrows its hole, so the dark border appears inside it too and the
    // open part has radius 28.
    p.fill(grow(ring_shape, OW), kOutline);
    shaded(p, ring_shape, Rgba::hex(0xe8a25a));
    p.fill(icing, Rgba::hex(0xff7fc0));
    p.fill(crescent(icing, -8, -10), Rgba::hex(0xe05a9e));
    const Rgba colours[] = {Rgba::hex(0xffd23f), Rgba::hex(0x3fa9ff), kWhite, Rgba::hex(0x3ee0a0)};
    int k = 0;
    // Steps of 0.55 radians give twelve sprinkles, k from 0 to 11. The last stands at 6.05, close
    // to the first, but odd ones sit at radius 64 and even ones at 80, so the two don't collide.
    for (float a = 0.0f; a < 2 * kPi; a += 0.55f, ++k) {
        float rr = k % 2 ? 64.0f : 80.0f;
        P c{128 + std::cos(a) * rr, 128 + std::sin(a) * rr};
        // A short bar through c, 12 long between its end points and turned 1.2 radians from the
        // outward direction, so the sprinkles look scattered.
        p.fill(capsule({c.x - 6 * std::cos(a + 1.2f), c.y - 6 * std::sin(a + 1.2f)},
                       {c.x + 6 * std::cos(a + 1.2f), c.y + 6 * std::sin(a + 1.2f)}, 3.5f),
               colours[k % 4]);
    }
    shine(p, {80, 82}, 20, 10);
}

void lollipop(Painter& p) {
    Shape stick = capsule({128, 150}, {128, 248}, 10);
    Shape disc = circle({128, 104}, 92);
    p.fill(grow(unite(stick, disc), OW), kOutline);
    p.fill(stick, kWhite);
    p.fill(disc, Rgba::hex(0xff6fb5));
    // A swirl: a thick spiral band.
    Shape spiral = [](P q) {
        float dx = q.x - 128, dy = q.y - 104;
        float r = std::sqrt(dx * dx + dy * dy);
        float a = std::atan2(dy, dx);
        // Counts how many band widths of 26 the point lies from the centre, less its angle as a
        // part of a full turn. Where atan2 jumps from pi to -pi this changes by exactly 1, which
        // the next line removes, so the spiral has no seam.
        float turns = (r / 26.0f) - a / (2 * kPi);
        // Subtracting the floor gives a value from 0 up to 1 for negative turns too: -0.25 becomes
        // 0.75.
        float f = turns - std::floor(turns);
        // A Shape is a function of a point whose result is negative inside. Here f from 0.28 to
        // 0.72 is inside, a band about 11 wide in every 26. At 13 to the right of the centre f is
        // 0.5 and the result -5.72, inside; at 26 f is 0 and the result 7.28, outside. The factor
        // 26 turns the fraction back into drawing units.
        return (std::fabs(f - 0.5f) - 0.22f) * 26.0f;
    };
    // Clipped to radius 88, so 4 units of the pink disc remain as a rim around the swirl.
    p.fill(intersect(spiral, circle({128, 104}, 88)), Rgba::hex(0xfff1f8));
    p.fill(crescent(disc, -14, -16), Rgba::hex(0xb03a80).with_alpha(0.45f));
    shine(p, {90, 64}, 20, 11);
}

void candy(Painter& p) {
    Shape middle = ellipse({128, 128}, 70, 58);
    // The inner corners reach under the middle, which is painted after the wraps and hides them.
    Shape wraps = unite(polygon({{70, 128}, {10, 70}, {22, 128}, {10, 186}}),
                        polygon({{186, 128}, {246, 70}, {234, 128}, {246, 186}}));
    p.fill(grow(unite(middle, wraps), OW), kOutline);
    shaded(p, wraps, Rgba::hex(0x3fa9ff));
    shaded(p, middle, Rgba::hex(0xffd23f));
    // Slanted stripes with centres from x 68 to 188. They are 80 long to each side, far taller
    // than the sweet, and get their ends from the clip.
    for (int i = -2; i <= 2; ++i)
        p.fill(intersect(rounded_box({128.0f + i * 30, 128}, 8, 80, 0, 0.5f), middle),
               Rgba::hex(0xff4d5e));
    shine(p, {100, 98}, 18, 10);
}

void macaron(Painter& p) {
    // The corner radius equals the half height, so the ends are full half circles.
    Shape top = rounded_box({128, 92}, 100, 46, 46);
    Shape bottom = rounded_box({128, 176}, 100, 46, 46);
    Shape cream = rounded_box({128, 134}, 92, 20, 20);
    p.fill(grow(unite({top, bottom, cream}), OW), kOutline);
    // Bottom, cream, top is the stacking order. The top shell ends at y 138 and covers the upper
    // part of the cream, so a strip down to 154 stays visible.
    shaded(p, bottom, Rgba::hex(0x9fe8c8));
    p.fill(cream, Rgba::hex(0xfff6e0));
    shaded(p, top, Rgba::hex(0x9fe8c8));
    // Thirteen dots from x 44 to 212. These floats are exact whole numbers, so the last one is
    // reached by the <= test.
    for (float x = 44; x <= 212; x += 14)
        p.fill(circle({x, 122}, 5), Rgba::hex(0x7fd0b0));
    shine(p, {92, 72}, 26, 11, -0.2f);
}

void cookie(Painter& p) {
    Shape body = unite(circle({128, 130}, 104), circle({60, 190}, 34));
    // The bite is cut before the outline is made, so both the dark border and the shading follow
    // its edge.
    body = subtract(body, circle({232, 70}, 40));
    p.fill(grow(body, OW), kOutline);
    shaded(p, body, Rgba::hex(0xe0a860));
    // The tilt is taken from the chip's x position, which turns each chip a different way without
    // a table of angles.
    for (P c : {P{88, 90}, P{150, 76}, P{112, 136}, P{176, 130}, P{80, 176}, P{140, 190},
                P{196, 178}, P{62, 122}})
        p.fill(ellipse(c, 13, 10, c.x * 0.05f), Rgba::hex(0x5a2a14));
    shine(p, {78, 70}, 18, 9);
}

void star_item(Painter& p) {
    Shape s = star({128, 136}, 120, 56, 5);
    Shape round = intersect(grow(star({128, 136}, 112, 52, 5), 8.0f), circle({128, 136}, 124));
    (void)s;
    p.fill(grow(round, OW), kOutline);
    shaded(p, round, Rgba::hex(0xffcf33));
    p.fill(intersect(round, star({128, 136}, 80, 36, 5)), Rgba::hex(0xffe680));
    shine(p, {96, 104}, 14, 8);
}

void crown(Painter& p) {
    Shape body =
        polygon({{22, 92}, {72, 150}, {128, 54}, {184, 150}, {234, 92}, {210, 212}, {46, 212}});
    // The balls lie over the points of the crown and are filled after it, so they hide the sharp
    // ends.
    Shape tips = unite({circle({22, 84}, 16), circle({128, 48}, 18), circle({234, 84}, 16)});
    p.fill(grow(unite(body, tips), OW), kOutline);
    shaded(p, body, Rgba::hex(0xffcf33));
    p.fill(tips, Rgba::hex(0xffcf33));
    p.fill(rounded_box({128, 196}, 82, 12, 6), Rgba::hex(0xe0a010));
    for (P g : {P{80, 176}, P{176, 176}})
        p.fill(circle(g, 13), Rgba::hex(0x3fa9ff));
    // Turned by 45 degrees, the box stands on its corner as a gem.
    p.fill(rounded_box({128, 166}, 16, 20, 5, kPi / 4), Rgba::hex(0xff4d5e));
    shine(p, {80, 130}, 14, 8);
}

void target(Painter& p) {
    P c{128, 128};
    // Full discs from large to small, each covering the middle of the one before; in another order
    // the larger would hide the smaller. What stays visible is three bands of 28, one of 16 and
    // the centre.
    p.fill(circle(c, 116 + OW), kOutline);
    p.fill(circle(c, 116), Rgba::hex(0xff4d5e));
    p.fill(circle(c, 88), kWhite);
    p.fill(circle(c, 60), Rgba::hex(0xff4d5e));
    p.fill(circle(c, 32), kWhite);
    p.fill(circle(c, 16), Rgba::hex(0xff4d5e));
    // Thin black, laid on last, so it darkens all the rings it crosses alike.
    p.fill(crescent(circle(c, 116), -12, -14), Rgba::hex(0x000000, 0.15f));
}

void hunter(Painter& p) {
    P c{128, 128};
    Shape scope = ring(c, 84, 24);
    // The marks cross the ring, and two of them begin at -6, outside the canvas square;
    // write_items sets the frame to make room for them.
    Shape ticks = unite({rounded_box({128, 24}, 12, 30, 6), rounded_box({128, 232}, 12, 30, 6),
                         rounded_box({24, 128}, 30, 12, 6), rounded_box({232, 128}, 30, 12, 6)});
    Shape dot = circle(c, 20);
    p.fill(grow(unite({scope, ticks, dot}), OW), kOutline);
    p.fill(scope, Rgba::hex(0xff8a1c));
    p.fill(ticks, Rgba::hex(0xff8a1c));
    p.fill(dot, Rgba::hex(0xff4d5e));
    p.fill(crescent(grow(scope, 0), -6, -8), Rgba::hex(0x000000, 0.15f));
}

void shield(Painter& p) {
    Shape body = polygon({{128, 16}, {226, 54}, {216, 150}, {128, 242}, {40, 150}, {30, 54}});
    body = intersect(grow(body, -4.0f), grow(body, 0.0f));
    p.fill(grow(body, OW + 2), kOutline);
    shaded(p, body, Rgba::hex(0x3fd8ff));
    // A flat panel that leaves the shaded body visible as a border. It has to be filled before the
    // star.
    Shape inner = polygon({{128, 46}, {196, 72}, {188, 144}, {128, 208}, {68, 144}, {60, 72}});
    p.fill(inner, Rgba::hex(0x1fa8e0));
    p.fill(star({128, 124}, 52, 22, 5), kWhite);
    shine(p, {86, 72}, 18, 9);
}

void magnet(Painter& p) {
    // A filled U with a smaller U taken out, which leaves arms 54 wide, from x 28 to 82 and from
    // 174 to 228.
    Shape u = subtract(unite(circle({128, 132}, 100), rounded_box({128, 60}, 100, 60, 0)),
                       unite(circle({128, 132}, 46), rounded_box({128, 60}, 46, 72, 0)));
    // Cuts the arms straight at y 30. The tips cover y 24 to 68 and so hide the cut.
    u = intersect(u, rounded_box({128, 140}, 110, 110, 0));
    Shape tips = unite(rounded_box({54, 46}, 28, 22, 4), rounded_box({202, 46}, 28, 22, 4));
    p.fill(grow(unite(u, tips), OW), kOutline);
    shaded(p, u, Rgba::hex(0xaa5aff));
    p.fill(tips, Rgba::hex(0xe8ecf5));
    p.fill(crescent(tips, -6, -8), Rgba::hex(0xa8b0c8));
    shine(p, {62, 140}, 10, 22, 0.2f);
}

void boost(Painter& p) {
    Shape bolt =
        polygon({{150, 10}, {46, 146}, {118, 146}, {96, 246}, {212, 100}, {140, 100}, {176, 10}});
    p.fill(grow(bolt, OW), kOutline);
    shaded(p, bolt, Rgba::hex(0xffcd14));
    // Not clipped, so its corners must stay within the bolt when either polygon changes.
    p.fill(polygon({{150, 24}, {70, 132}, {100, 132}, {160, 30}}), Rgba::hex(0xfff1a0));
}

void punch(Painter& p) {
    // A boxing glove pointing to the right.
    Shape fist = rounded_box({150, 120}, 86, 76, 64);
    Shape thumb = ellipse({138, 186}, 56, 30, -0.1f);
    Shape cuff = rounded_box({44, 128}, 34, 62, 18);
    p.fill(grow(unite({fist, thumb, cuff}), OW), kOutline);
    shaded(p, cuff, kWhite);
    p.fill(rounded_box({44, 128}, 6, 56, 3), Rgba::hex(0xd0d6e6));
    shaded(p, fist, Rgba::hex(0xff4d3a));
    // Thumb and fist have the same red, so the thumb needs a thin border of its own to be seen. It
    // must come after the fist.
    p.fill(grow(thumb, 3.0f), kOutline);
    shaded(p, thumb, Rgba::hex(0xff4d3a));
    shine(p, {140, 74}, 36, 14, -0.1f);
}

void kaboom(Painter& p) {
    Shape burst = star({128, 128}, 124, 72, 12, -kPi / 2);
    // Twelve points are about 0.52 radians apart; the turn of 0.26 puts the inner points midway
    // between the outer ones.
    Shape inner = star({128, 128}, 84, 50, 12, -kPi / 2 + 0.26f);
    p.fill(grow(burst, OW), kOutline);
    p.fill(burst, Rgba::hex(0xff6a1c));
    p.fill(inner, Rgba::hex(0xffd23f));
    p.fill(circle({128, 128}, 36), Rgba::hex(0xfff6d0));
}

void trophy(Painter& p) {
    // A golden cup with two handles on a stem and a two-step base.
    Shape cup = intersect(circle({128, 40}, 118), rounded_box({128, 92}, 84, 68, 8));
    // Adds the lip, from y 14 to 38, across the flat top of the bowl.
    cup = unite(cup, rounded_box({128, 26}, 84, 12, 8));
    Shape handles = unite(subtract(circle({52, 92}, 36), circle({52, 92}, 18)),
                          subtract(circle({204, 92}, 36), circle({204, 92}, 18)));
    // Removes the half of each ring that would lie behind the cup. The cut is at x 58 and the
    // cup's side at about 44, so the cup, painted last of the large parts, covers the cut ends.
    handles = subtract(handles, rounded_box({128, 92}, 70, 60, 0));
    Shape stem = polygon({{112, 152}, {144, 152}, {156, 196}, {100, 196}});
    Shape base = unite(rounded_box({128, 206}, 66, 14, 6), rounded_box({128, 234}, 84, 14, 6));
    p.fill(grow(unite({cup, handles, stem, base}), OW), kOutline);
    const Rgba gold = Rgba::hex(0xffcf33);
    shaded(p, handles, gold);
    shaded(p, stem, Rgba::hex(0xe0a010));
    shaded(p, base, Rgba::hex(0xe0a010));
    p.fill(rounded_box({128, 234}, 44, 6, 3), Rgba::hex(0xffe680));
    shaded(p, cup, gold);
    p.fill(star({128, 92}, 34, 15, 5), Rgba::hex(0xfff1a0));
    shine(p, {84, 60}, 12, 26, 0.1f);
}

void timer(Painter& p) {
    // A stopwatch: a round face under a crown button, hands at ten to two.
    P c{128, 140};
    Shape button = unite(rounded_box({128, 26}, 26, 14, 6), rounded_box({128, 42}, 12, 12, 2));
    Shape lug = rounded_box({206, 52}, 14, 10, 4, 0.8f);
    Shape body = circle(c, 104);
    p.fill(grow(unite({button, lug, body}), OW), kOutline);
    shaded(p, button, Rgba::hex(0xff4d5e));
    shaded(p, lug, Rgba::hex(0xff4d5e));
    shaded(p, body, Rgba::hex(0x3fa9ff));
    Shape face = circle(c, 80);
    p.fill(grow(face, 4.0f), kOutline);
    p.fill(face, kWhite);
    // The offsets are positive, opposite to those in shaded, so the shadow falls on the upper left
    // rim and the dial looks sunk into the case.
    p.fill(crescent(face, 8, 10), Rgba::hex(0xd0d6e6));
    for (int k = 0; k < 12; ++k) {
        const float a = k * kPi / 6.0f;
        // Every third mark starts further in, at 56 instead of 62, while all end at 70. The marks
        // at 12, 3, 6 and 9 are therefore longer.
        const float r0 = k % 3 == 0 ? 56.0f : 62.0f;
        p.fill(capsule({c.x + std::cos(a) * r0, c.y + std::sin(a) * r0},
                       {c.x + std::cos(a) * 70.0f, c.y + std::sin(a) * 70.0f}, 4.0f),
               kOutline);
    }
    p.fill(capsule(c, {c.x + 34, c.y - 40}, 7.0f), kOutline);
    p.fill(capsule(c, {c.x - 28, c.y - 24}, 7.0f), kOutline);
    // The hub goes on last and covers the place where the two hands meet.
    p.fill(circle(c, 11), Rgba::hex(0xff4d5e));
    shine(p, {82, 86}, 16, 9);
}

void nuke(Painter& p) {
    // A round bomb with a burning fuse and a radiation sign.
    P c{120, 150};
    Shape bomb = circle(c, 92);
    Shape cap = rounded_box({174, 70}, 22, 16, 5, 0.8f);
    Shape fuse = unite(capsule({184, 60}, {204, 40}, 7), capsule({204, 40}, {224, 34}, 7));
    Shape spark = star({232, 26}, 26, 10, 8);
    // The spark is left out of the union on purpose of colour: it gets an orange border below
    // instead of the dark one.
    p.fill(grow(unite({bomb, cap, fuse}), OW), kOutline);
    p.fill(fuse, Rgba::hex(0xe0a860));
    shaded(p, cap, Rgba::hex(0x8a94b0));
    shaded(p, bomb, Rgba::hex(0x2b3566));
    // The sign: a yellow disc with three dark blades around a dark hub.
    p.fill(circle(c, 52), Rgba::hex(0xffd23f));
    // Copies c into the function, so the shape doesn't depend on the local variable.
    Shape blades = [c](P q) {
        float dx = q.x - c.x, dy = q.y - c.y;
        float r = std::sqrt(dx * dx + dy * dy);
        // The quarter turn sets where the blades point: one straight down and two up to the sides.
        float a = std::atan2(dy, dx) + kPi / 2.0f;
        // Folds the full circle into three equal sectors, each running from -60 to 60 degrees with
        // a blade in its middle. Adding a full turn first keeps the argument of fmod positive, as
        // a can be as low as -90 degrees.
        float sector = std::fmod(a + 2.0f * kPi, 2.0f * kPi / 3.0f) - kPi / 3.0f;
        // Multiplying by r turns the angle beyond the wedge into a length along the arc, the same
        // unit as radial.
        float ang = std::fabs(sector) * r - kPi / 6.0f * r;  // outside the 60-degree wedge
        float radial = std::max(14.0f - r, r - 44.0f);
        // The larger value decides, so a point must pass both tests. At 30 below the centre ang is
        // about -15.7 and radial -14: inside. At 30 above it ang is about 15.7: outside.
        return std::max(ang, radial);
    };
    p.fill(blades, Rgba::hex(0x1b2a7a));
    // Radius 9, while the blades start at 14, so a yellow ring of 5 separates them.
    p.fill(circle(c, 9), Rgba::hex(0x1b2a7a));
    p.fill(grow(spark, 4.0f), Rgba::hex(0xff6a1c));
    p.fill(spark, Rgba::hex(0xffd23f));
    shine(p, {78, 104}, 20, 11);
}

void coin(Painter& p) {
    // A gold coin, seen a little from the side, with a star on its face.
    P c{128, 128};
    // The same ellipse as the face but 12 lower. The face is painted over it, and the sliver left
    // at the bottom reads as the coin's thickness.
    Shape edge = ellipse({128, 140}, 104, 110);
    Shape face = ellipse(c, 104, 110);
    p.fill(grow(unite(edge, face), OW), kOutline);
    p.fill(edge, Rgba::hex(0xd08a10));
    shaded(p, face, Rgba::hex(0xffcf33));
    Shape rim = subtract(ellipse(c, 82, 88), ellipse(c, 72, 78));
    p.fill(rim, Rgba::hex(0xe0a010));
    Shape s = star(c, 54, 24, 5);
    // The star's border takes the colour of the rim, so it looks stamped into the coin.
    p.fill(grow(s, 4.0f), Rgba::hex(0xe0a010));
    p.fill(s, Rgba::hex(0xffe680));
    shine(p, {78, 72}, 16, 28, 0.4f);
}

void bell(Painter& p) {
    Shape body = unite(intersect(circle({128, 118}, 82), rounded_box({128, 110}, 90, 80, 0)),
                       rounded_box({128, 170}, 98, 26, 20));
    Shape top = circle({128, 34}, 16);
    Shape clapper = circle({128, 214}, 22);
    p.fill(grow(unite({body, top, clapper}), OW), kOutline);
    // Clapper and knob go first. The body then covers their inner ends, and the clapper shows from
    // y 196 down.
    shaded(p, clapper, Rgba::hex(0xe0a800));
    shaded(p, top, Rgba::hex(0xffd23f));
    shaded(p, body, Rgba::hex(0xffd23f));
    p.fill(rounded_box({128, 176}, 86, 6, 3), Rgba::hex(0xe0a800));
    shine(p, {94, 96}, 14, 30, 0.2f);
}

void invite(Painter& p) {
    // An envelope with a heart seal.
    Shape body = rounded_box({128, 140}, 110, 76, 18);
    p.fill(grow(body, OW), kOutline);
    shaded(p, body, kWhite);
    // The upper corners of the triangle match the square corners of the envelope's box, so the
    // clip is needed to give the flap the same rounded corners.
    Shape flap = intersect(polygon({{18, 64}, {238, 64}, {128, 150}}), body);
    p.fill(grow(flap, 4), kOutline);
    p.fill(flap, Rgba::hex(0xe8f0ff));
    Shape heart = unite({circle({114, 144}, 18), circle({142, 144}, 18),
                         polygon({{97, 152}, {159, 152}, {128, 186}})});
    p.fill(grow(heart, 5), kOutline);
    p.fill(heart, Rgba::hex(0xff4d5e));
}

void share(Painter& p) {
    // An arrow leaving an open box.
    Shape box = subtract(rounded_box({128, 170}, 92, 66, 22), rounded_box({128, 140}, 56, 70, 10));
    Shape arrow = unite(
        polygon({{128, 14}, {194, 84}, {150, 84}, {150, 164}, {106, 164}, {106, 84}, {62, 84}}),
        circle({128, 164}, 0.1f));
    p.fill(grow(unite(box, arrow), OW), kOutline);
    shaded(p, box, Rgba::hex(0x3b82ff));
    shaded(p, arrow, Rgba::hex(0x38d27a));
    shine(p, {104, 60}, 12, 8);
}

// Links a picture's file name, without folder or ending, to the function that draws it.
struct Item {
    const char* name;
    void (*paint)(Painter&);
};

// Each entry here becomes one file, so a new drawing must be added to be written. The name needn't
// match the function: star_item is saved as star, since star is already the shape function.
constexpr Item kItems[] = {
    {"apple", apple},       {"strawberry", strawberry},
    {"orange", orange},     {"grape", grape},
    {"cherry", cherry},     {"donut", donut},
    {"lollipop", lollipop}, {"candy", candy},
    {"macaron", macaron},   {"cookie", cookie},
    {"star", star_item},    {"crown", crown},
    {"target", target},     {"hunter", hunter},
    {"shield", shield},     {"magnet", magnet},
    {"boost", boost},       {"punch", punch},
    {"kaboom", kaboom},     {"trophy", trophy},
    {"timer", timer},       {"nuke", nuke},
    {"coin", coin},         {"bell", bell},
    {"invite", invite},     {"share", share},
};

}  // namespace

// Runs through the table, drawing each item on a new Painter so nothing carries over from the last
// one. A file that can't be saved is reported and counted, and the rest are still tried; zero
// means that all were written.
int write_items(const std::string& dir) {
    int failures = 0;
    for (const Item& item : kItems) {
        Painter p(S, S);
        // Set before paint is called, as the shapes and their outlines use nearly the whole square
        // and some go past it.
        p.set_frame(0.88f, 0.0f);  // room for the outline on every side
        item.paint(p);
        std::string path = dir + "/" + item.name + ".png";
        if (!p.save_png(path)) {
            std::fprintf(stderr, "zibble_art: cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures;
}

}  // namespace zibble::art
