// The snakes' heads, one per skin: round cartoon faces seen from the front in
// the skin's two colours, with a dark outline. The renderer turns a head so
// that its chin leads, so faces look the way the snake goes.
#include <cmath>
#include <map>
#include <string>

#include "art/art.h"
#include "core/palette.h"

namespace zibble::art {

namespace {

// Side of the square canvas. The drawings place their points in these units, with y growing
// downward; write_heads casts it to int for Painter.
constexpr float S = 256.0f;
constexpr float OW = 7.0f;  // outline width
// Centre of the face, 12 below the middle of the canvas. With R of 94 the circle covers x 34 to
// 222 and y 46 to 234, so more space is left above for ears, horns and hats than below the chin.
constexpr P C{128.0f, 140.0f};
constexpr float R = 94.0f;  // face radius

// Copies the four channels across unscaled, so that palette colours can be handed to Painter.
Rgba rgba(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

const Rgba kOutline = Rgba::hex(0x1b2a7a);
const Rgba kInk = Rgba::hex(0x1a1d3a);
const Rgba kWhite = Rgba::hex(0xffffff);
// Partly transparent, so the skin colour shows through the cheeks and they suit any skin.
const Rgba kBlush = Rgba::hex(0xff6f9a, 0.45f);

// The brush set that every head painter works with. It refers to the caller's Painter and doesn't
// own it, so the Painter must outlive it. The members a and b are the two skin colours; each
// painter decides which part takes which. Fills cover what lies under them, so calls run from back
// to front: outline, parts behind the face, face, then features.
struct Face {
    Painter& p;
    Rgba a, b;

    // A shaded fill: the colour with a darker lower-right rim and a soft
    // light spot at the upper left.
    void body(const Shape& s, Rgba c) {
        p.fill(s, c);
        // At 0.8 alpha the rim still lets some of the plain fill through, so the fill has to come
        // first. Passing a union shades the joined shape along its common edge, as cloud does with
        // its six circles.
        p.fill(crescent(s, -10.0f, -12.0f), c.darker(0.16f).with_alpha(0.8f));
    }
    // The light spot is a call of its own, not part of body, so a painter can place it or leave it
    // out. Call it after the fill it sits on, or that fill hides it.
    void shine(P at, float rx, float ry) {
        p.fill(ellipse(at, rx, ry, -0.6f), kWhite.with_alpha(0.45f));
    }
    // Must be the first fill of a head: it paints the whole silhouette, widened by OW, in the dark
    // colour, and later fills leave just the border showing. Pass the union of all outer parts,
    // because a part left out gets no border, and separate outlines would draw lines across the
    // joints.
    void outline(const Shape& silhouette) { p.fill(grow(silhouette, OW), kOutline); }

    // spacing is half the distance between the eyes: 36 puts them at x 92 and 164. size is the
    // vertical radius, and the width is 0.78 of it.
    void eyes(float y, float spacing, float size, float look = 0.0f) {
        for (float side : {-1.0f, 1.0f}) {
            P e{C.x + side * spacing, y};
            p.fill(ellipse(e, size * 0.78f, size, 0.0f), kInk);
            // Both highlights are shifted the same way in each eye instead of being mirrored, so
            // the light seems to come from one side. For size 16 the big one sits 4 left of and
            // 6.4 above the eye's centre.
            p.fill(circle({e.x - size * 0.25f + look, e.y - size * 0.4f}, size * 0.34f), kWhite);
            p.fill(circle({e.x + size * 0.3f + look, e.y + size * 0.35f}, size * 0.14f), kWhite);
        }
    }
    // As in eyes, spacing is measured from the middle of the face to one cheek. The colour is
    // translucent, so it needs the face painted under it.
    void cheeks(float y, float spacing, float size = 15.0f) {
        for (float side : {-1.0f, 1.0f})
            p.fill(ellipse({C.x + side * spacing, y}, size, size * 0.62f), kBlush);
    }
    // A smile: the lower part of a ring.
    void smile(float y, float half_width, float width = 6.0f, Rgba c = kInk) {
        // The ring's radius is a little more than half the wanted width, and its centre lies above
        // y. For y 170 and half_width 20, r is 22 and the centre is at about 158, so the bottom of
        // the curve comes near 180.
        float r = half_width * 1.1f;
        // The box keeps the part of the ring that forms the smile. Its half height is r * 0.5
        // around y + r * 0.2, so with the numbers above it spans about 163 to 185 and everything
        // higher on the ring is cut away.
        Shape arc = intersect(ring({C.x, y - r * 0.55f}, r, width),
                              rounded_box({C.x, y + r * 0.2f}, half_width + width, r * 0.5f, 0));
        p.fill(arc, c);
    }
    // A simple open mouth.
    void mouth(float y, float w, float h) {
        Shape m = intersect(ellipse({C.x, y}, w, h), rounded_box({C.x, y + h}, w + 2, h, 0));
        p.fill(grow(m, 4.0f), kInk);
        p.fill(m, Rgba::hex(0xd94a68));
        p.fill(intersect(m, circle({C.x, y + h * 1.1f}, w * 0.55f)), Rgba::hex(0xff8fa6));
    }
};

// Used for the fill, for the silhouette and as a clip for stripes and bellies, so these share
// exactly the same edge.
Shape face_circle() {
    return circle(C, R);
}

void chick(Face& f) {
    // The three tuft feathers reach down into the face. They are filled before it, so the face
    // hides their lower ends.
    Shape tuft = unite({ellipse({112, 46}, 12, 24, -0.5f), ellipse({130, 40}, 11, 27, 0.1f),
                        ellipse({146, 50}, 10, 20, 0.6f)});
    f.outline(unite(face_circle(), tuft));
    f.p.fill(tuft, f.a.darker(0.05f));
    f.body(face_circle(), f.a);
    f.shine({88, 92}, 26, 16);
    f.eyes(130, 36, 16);
    f.cheeks(160, 60);
    Shape beak = polygon({{104, 156}, {152, 156}, {128, 186}});
    // A feature inside the silhouette gets nothing from outline, so it brings its own dark border:
    // the same shape, grown, filled just before the coloured one.
    f.p.fill(grow(beak, 5.0f), kOutline);
    f.p.fill(beak, f.b);
    // Shares the top corners of the beak but ends at y 164 instead of 186, which leaves a light
    // strip along the upper edge.
    f.p.fill(polygon({{104, 156}, {152, 156}, {128, 164}}), f.b.lighter(0.3f));
}

void bunny(Face& f) {
    // The ears mirror each other about x 128: centres 36 to either side and opposite tilts.
    Shape ears = unite(ellipse({92, 50}, 24, 56, -0.2f), ellipse({164, 50}, 24, 56, 0.2f));
    f.outline(unite(face_circle(), ears));
    f.body(ears, f.a);
    // The inner ears go between the outer ears and the face, so the face covers their lower ends
    // too.
    f.p.fill(ellipse({92, 56}, 12, 40, -0.2f), f.b);
    f.p.fill(ellipse({164, 56}, 12, 40, 0.2f), f.b);
    f.body(face_circle(), f.a);
    f.shine({90, 100}, 24, 14);
    f.eyes(134, 36, 15);
    f.cheeks(162, 58);
    f.p.fill(ellipse({128, 156}, 10, 7), Rgba::hex(0xd94a68));
    f.smile(172, 14, 5);
    Shape teeth = rounded_box({128, 184}, 11, 9, 3);
    f.p.fill(grow(teeth, 3.5f), kOutline);
    f.p.fill(teeth, kWhite);
    // A thin bar as tall as the white block splits it into two teeth.
    f.p.fill(rounded_box({128, 184}, 1.2f, 9, 0), kOutline);
}

void frog(Face& f) {
    Shape head = ellipse({128, 150}, 106, 82);
    Shape bumps = unite(circle({80, 84}, 36), circle({176, 84}, 36));
    f.outline(unite(head, bumps));
    f.body(bumps, f.a);
    f.body(head, f.a);
    // The eyes are built by hand because Face::eyes draws dark ovals without a white eyeball. The
    // pupils are shifted 3 right and 4 down in both eyes, so they look the same way.
    for (float x : {80.0f, 176.0f}) {
        f.p.fill(circle({x, 84}, 25), kWhite);
        f.p.fill(circle({x + 3, 88}, 14), kInk);
        f.p.fill(circle({x - 2, 82}, 5), kWhite);
    }
    // A translucent patch around the mouth; it has to come before the smile, or it would tint it.
    f.p.fill(ellipse({128, 178}, 70, 34), f.b.with_alpha(0.75f));
    f.smile(166, 54, 7);
    f.cheeks(160, 78, 14);
}

void cloud(Face& f) {
    Shape puff = unite({circle({128, 150}, 86), circle({72, 128}, 50), circle({184, 128}, 50),
                        circle({104, 86}, 50), circle({156, 84}, 46), circle({128, 194}, 54)});
    f.outline(puff);
    f.body(puff, f.a);
    f.p.fill(unite(circle({100, 80}, 26), circle({70, 118}, 20)), f.b.with_alpha(0.85f));
    f.eyes(138, 34, 15);
    f.cheeks(166, 62);
    f.smile(172, 16, 6);
}

void imp(Face& f) {
    // Horns and ears overlap the face circle and are painted before it, so their cut ends stay
    // hidden.
    Shape horns =
        unite(polygon({{64, 92}, {84, 16}, {104, 70}}), polygon({{192, 92}, {172, 16}, {152, 70}}));
    Shape ears = unite(polygon({{44, 122}, {4, 96}, {48, 170}}),
                       polygon({{212, 122}, {252, 96}, {208, 170}}));
    f.outline(unite({face_circle(), horns, ears}));
    f.body(horns, f.b);
    f.body(ears, f.a);
    f.body(face_circle(), f.a);
    f.shine({88, 92}, 24, 14);
    f.eyes(132, 34, 15);
    f.cheeks(160, 60);
    f.smile(170, 26, 6);
    for (float side : {-1.0f, 1.0f}) {
        // side mirrors the fang about x 128: for 1 the corners lie at x 138, 150 and 144, for -1
        // at 118, 106 and 112. The fangs come after the smile so that they overlap it.
        Shape fang =
            polygon({{128 + side * 10, 178}, {128 + side * 22, 176}, {128 + side * 16, 194}});
        f.p.fill(grow(fang, 2.5f), kOutline);
        f.p.fill(fang, kWhite);
    }
}

void fox(Face& f) {
    Shape ears = unite(polygon({{48, 110}, {56, 14}, {116, 64}}),
                       polygon({{208, 110}, {200, 14}, {140, 64}}));
    Shape head = polygon(
        {{30, 130}, {60, 64}, {128, 50}, {196, 64}, {226, 130}, {180, 206}, {128, 232}, {76, 206}});
    // Growing the polygon by 6 widens the head, and the circle then trims what sticks out too far.
    // The corner at (60, 64) is about 102 from C and would reach 108, but is cut at 104. The chin,
    // 92 away, keeps its full length.
    Shape face = intersect(grow(head, 6.0f), circle(C, 104));
    f.outline(unite(face, ears));
    f.body(ears, f.a);
    f.p.fill(polygon({{64, 96}, {66, 38}, {104, 70}}), Rgba::hex(0x5a2a14));
    f.p.fill(polygon({{192, 96}, {190, 38}, {152, 70}}), Rgba::hex(0x5a2a14));
    f.body(face, f.a);
    Shape muzzle = unite(ellipse({96, 186}, 52, 40, 0.35f), ellipse({160, 186}, 52, 40, -0.35f));
    // The two muzzle ellipses are wider than the narrow jaw, so they are clipped to the face;
    // otherwise white would spill over the outline.
    f.p.fill(intersect(muzzle, face), f.b);
    f.shine({90, 96}, 22, 12);
    f.eyes(134, 38, 14);
    f.p.fill(ellipse({128, 178}, 13, 9), kInk);
    f.smile(196, 14, 5);
}

void toadstool(Face& f) {
    // The first part is the top of an ellipse, cut flat at y 150 by the box. The rounded bar from
    // y 126 to 154 covers that cut and forms the brim.
    Shape cap = unite(intersect(ellipse({128, 118}, 120, 96), rounded_box({128, 70}, 130, 80, 0)),
                      rounded_box({128, 140}, 118, 14, 14));
    Shape face = ellipse({128, 186}, 70, 58);
    f.outline(unite(cap, face));
    // The face begins at y 128, under the brim, and is painted first so the cap sits on it like a
    // hat. It has a fixed colour; the skin's colours go to the cap and its spots.
    f.body(face, Rgba::hex(0xffe9cf));
    f.body(cap, f.a);
    // Just the spot at y 56 passes the test d.y < 70 and gets radius 18; the others get 13.
    for (P d :
         {P{128, 56}, P{70, 98}, P{186, 98}, P{100, 118}, P{158, 120}, P{40, 130}, P{216, 130}})
        f.p.fill(circle(d, d.y < 70 ? 18.0f : 13.0f), f.b);
    f.eyes(182, 28, 12);
    f.cheeks(204, 46, 11);
    f.smile(210, 12, 5);
}

void sprout(Face& f) {
    // The stem runs down to y 66 while the face starts at 46. The overlap is hidden by the face
    // and keeps a gap from showing between them.
    Shape stem = capsule({128, 60}, {128, 30}, 6);
    Shape leaves = unite(ellipse({98, 28}, 30, 14, 0.4f), ellipse({158, 28}, 30, 14, -0.4f));
    f.outline(unite({face_circle(), stem, leaves}));
    f.p.fill(stem, f.a.darker(0.25f));
    f.body(leaves, f.b);
    f.p.fill(capsule({76, 20}, {118, 36}, 2), f.a.darker(0.3f));
    f.p.fill(capsule({180, 20}, {138, 36}, 2), f.a.darker(0.3f));
    f.body(face_circle(), f.a);
    f.shine({88, 94}, 24, 14);
    f.eyes(134, 36, 15);
    f.cheeks(162, 60);
    f.smile(172, 20, 6);
}

void shark(Face& f) {
    Shape fin = polygon({{92, 70}, {144, 4}, {168, 70}});
    f.outline(unite(face_circle(), fin));
    f.body(fin, f.a);
    f.body(face_circle(), f.a);
    Shape belly = intersect(ellipse({128, 200}, 80, 56), face_circle());
    f.p.fill(belly, f.b);
    f.shine({90, 92}, 22, 12);
    f.eyes(124, 44, 13);
    // The box starts at y 182, the middle of the ellipse, so the lower half is left: a mouth with
    // a straight upper edge for the teeth to hang from.
    Shape mouth = intersect(ellipse({128, 182}, 50, 22), rounded_box({128, 194}, 52, 12, 0));
    f.p.fill(grow(mouth, 4.0f), kOutline);
    f.p.fill(mouth, Rgba::hex(0xd94a68));
    for (int i = 0; i < 5; ++i) {
        // Tooth centres run from 96 to 160. Each tooth is 14 wide at a step of 16, which leaves
        // gaps of 2.
        float x = 96.0f + i * 16.0f;
        f.p.fill(polygon({{x - 7, 182}, {x + 7, 182}, {x, 193}}), kWhite);
    }
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i < 3; ++i)
            f.p.fill(capsule({128 + side * (70 + i * 8.0f), 140},
                             {128 + side * (66 + i * 8.0f), 160}, 2.2f),
                     f.a.darker(0.3f));
}

void sunset(Face& f) {
    std::vector<Shape> rays;
    for (int i = 0; i < 12; ++i) {
        float a = static_cast<float>(i) * 3.14159265f / 6.0f;
        // Twelve rays, 30 degrees apart. Both base corners lie on radius 88, the radius of the
        // face, 0.2 radians to either side of the tip. The straight base between them dips to
        // about 86 from the centre, so the face painted on top covers it without a gap.
        P tip{C.x + std::cos(a) * 124, C.y + std::sin(a) * 118};
        P l{C.x + std::cos(a - 0.2f) * 88, C.y + std::sin(a - 0.2f) * 88};
        P r{C.x + std::cos(a + 0.2f) * 88, C.y + std::sin(a + 0.2f) * 88};
        rays.push_back(polygon({l, tip, r}));
    }
    Shape rayset = unite(rays);
    Shape face = circle(C, 88);
    f.outline(unite(face, rayset));
    f.p.fill(rayset, f.b);
    // body takes a single colour, so for a gradient the fill and the darker rim are written out
    // here. galaxy does the same.
    f.p.fill(face, vertical(f.b, f.a, 60, 220));
    f.p.fill(crescent(face, -10, -12), f.a.darker(0.15f).with_alpha(0.7f));
    f.shine({96, 98}, 22, 12);
    f.eyes(134, 32, 14);
    f.cheeks(160, 56);
    f.smile(170, 20, 6);
}

void galaxy(Face& f) {
    f.outline(face_circle());
    f.p.fill(face_circle(), vertical(f.a, f.b, 50, 230));
    f.p.fill(crescent(face_circle(), -10, -12), f.a.darker(0.3f).with_alpha(0.6f));
    // The band is 110 long to each side of its centre, more than the face radius of 94, so it must
    // be clipped to the face.
    Shape band = intersect(ellipse({128, 150}, 110, 22, -0.35f), face_circle());
    f.p.fill(band, f.b.lighter(0.35f).with_alpha(0.5f));
    for (P s : {P{80, 86}, P{170, 76}, P{196, 160}, P{64, 170}, P{150, 210}})
        f.p.fill(star(s, 9, 3.5f, 4, 0), kWhite.with_alpha(0.9f));
    for (P s : {P{110, 70}, P{200, 118}, P{98, 206}, P{176, 196}})
        f.p.fill(circle(s, 2.5f), kWhite.with_alpha(0.9f));
    f.eyes(132, 34, 15);
    f.cheeks(160, 60);
    // White replaces the default ink of the smile.
    f.smile(172, 18, 6, kWhite);
}

void snowy(Face& f) {
    // The box cuts the hat off at y 110, exactly where the brim ends, so the brim hides the
    // straight cut. Move both together.
    Shape hat = unite(intersect(ellipse({128, 96}, 92, 70), rounded_box({128, 60}, 100, 50, 0)),
                      circle({128, 18}, 16));
    Shape brim = rounded_box({128, 96}, 96, 14, 14);
    f.outline(unite({face_circle(), hat, brim}));
    f.body(face_circle(), f.a);
    f.body(hat, f.b);
    // The bobble belongs to the hat's shape, and filling the hat gives it the hat's colour; this
    // fill must follow to turn it white.
    f.p.fill(circle({128, 18}, 16), kWhite);
    f.body(brim, f.b.darker(0.15f));
    f.eyes(140, 34, 14);
    f.cheeks(166, 60);
    Shape nose = polygon({{124, 158}, {124, 172}, {168, 168}});
    f.p.fill(grow(nose, 3.5f), kOutline);
    f.p.fill(nose, Rgba::hex(0xff8a1c));
    // Five dots in place of a smile: their y values are 188, 192, 196, 192 and 188, lowest in the
    // middle.
    for (int i = 0; i < 5; ++i)
        f.p.fill(circle({96.0f + i * 16.0f, 196.0f + std::abs(i - 2) * -4.0f}, 5.0f), kInk);
}

void dragon(Face& f) {
    Shape horns =
        unite(polygon({{70, 82}, {48, 6}, {104, 62}}), polygon({{186, 82}, {208, 6}, {152, 62}}));
    std::vector<Shape> spikes;
    // Each spike starts where the last one ends: the bases run from x 106 to 128, 128 to 150 and
    // 150 to 172.
    for (int i = 0; i < 3; ++i)
        spikes.push_back(
            polygon({{106.0f + i * 22, 52}, {117.0f + i * 22, 20}, {128.0f + i * 22, 52}}));
    Shape crest = unite(spikes);
    f.outline(unite({face_circle(), horns, crest}));
    f.body(horns, Rgba::hex(0xfff1c9));
    f.body(crest, f.b);
    f.body(face_circle(), f.a);
    f.p.fill(intersect(ellipse({128, 196}, 70, 42), face_circle()), f.b);
    f.shine({90, 94}, 22, 12);
    f.eyes(126, 38, 14);
    for (float side : {-1.0f, 1.0f})
        f.p.fill(ellipse({128 + side * 18, 182}, 6, 8), f.a.darker(0.5f));
    f.smile(204, 22, 5);
}

void panda(Face& f) {
    Shape ears = unite(circle({62, 66}, 32), circle({194, 66}, 32));
    f.outline(unite(face_circle(), ears));
    f.body(ears, f.b);
    f.body(face_circle(), f.a);
    for (float side : {-1.0f, 1.0f})
        f.p.fill(ellipse({128 + side * 40, 134}, 27, 33, side * -0.5f), f.b);
    for (float side : {-1.0f, 1.0f}) {
        // The white disc goes on top of the patch and the pupil on top of the disc, so the eye
        // stands out from the patch.
        P e{128 + side * 40, 134};
        f.p.fill(circle(e, 11), kWhite);
        f.p.fill(circle({e.x + 2, e.y + 2}, 6), kInk);
    }
    f.p.fill(ellipse({128, 168}, 13, 9), f.b);
    f.cheeks(174, 66, 12);
    f.smile(186, 14, 5);
}

void tiger(Face& f) {
    Shape ears = unite(circle({62, 70}, 30), circle({194, 70}, 30));
    f.outline(unite(face_circle(), ears));
    f.body(ears, f.a);
    f.p.fill(circle({62, 70}, 15), Rgba::hex(0xffe2c2));
    f.p.fill(circle({194, 70}, 15), Rgba::hex(0xffe2c2));
    f.body(face_circle(), f.a);
    Shape stripes = unite(
        {polygon({{114, 48}, {142, 48}, {128, 86}}), polygon({{92, 56}, {108, 52}, {104, 80}}),
         polygon({{164, 56}, {148, 52}, {152, 80}}), polygon({{34, 124}, {74, 134}, {36, 144}}),
         polygon({{222, 124}, {182, 134}, {220, 144}}), polygon({{40, 162}, {70, 164}, {44, 176}}),
         polygon({{216, 162}, {186, 164}, {212, 176}})});
    // Some stripe corners lie just outside the face, such as (34, 124), about 95 from C, so the
    // stripes are clipped to it.
    f.p.fill(intersect(stripes, face_circle()), f.b);
    f.p.fill(unite(ellipse({106, 184}, 32, 26), ellipse({150, 184}, 32, 26)), kWhite);
    f.eyes(128, 38, 14);
    f.p.fill(polygon({{114, 164}, {142, 164}, {128, 178}}), kInk);
    f.smile(196, 16, 5);
}

void robot(Face& f) {
    Shape head = rounded_box({128, 146}, 96, 84, 26);
    Shape antenna = unite(capsule({128, 62}, {128, 26}, 5), circle({128, 22}, 14));
    Shape bolts = unite(rounded_box({28, 146}, 14, 24, 6), rounded_box({228, 146}, 14, 24, 6));
    f.outline(unite({head, antenna, bolts}));
    // Rod and knob are painted apart because their colours differ. Their numbers repeat those in
    // antenna above; change them in both places, or the outline no longer fits.
    f.p.fill(capsule({128, 62}, {128, 26}, 5), Rgba::hex(0xb8c4d6));
    f.p.fill(circle({128, 22}, 14), Rgba::hex(0xff4d5e));
    f.body(bolts, Rgba::hex(0xb8c4d6));
    f.body(head, f.a);
    Shape visor = rounded_box({128, 130}, 72, 34, 16);
    f.p.fill(grow(visor, 4.0f), kOutline);
    f.p.fill(visor, Rgba::hex(0x14204d));
    for (float side : {-1.0f, 1.0f})
        f.p.fill(rounded_box({128 + side * 34, 130}, 14, 16, 5), f.b);
    Shape grill = rounded_box({128, 192}, 36, 10, 5);
    f.p.fill(grow(grill, 3.0f), kOutline);
    f.p.fill(grill, f.b);
    for (int i = -2; i <= 2; ++i)
        f.p.fill(rounded_box({128.0f + i * 14.0f, 192}, 1.5f, 9, 0), kOutline);
}

void kitty(Face& f) {
    Shape ears = unite(polygon({{46, 112}, {50, 20}, {118, 62}}),
                       polygon({{210, 112}, {206, 20}, {138, 62}}));
    f.outline(unite(face_circle(), ears));
    f.body(ears, f.a);
    f.p.fill(polygon({{62, 92}, {64, 44}, {100, 66}}), f.b);
    f.p.fill(polygon({{194, 92}, {192, 44}, {156, 66}}), f.b);
    f.body(face_circle(), f.a);
    f.shine({90, 96}, 22, 12);
    f.eyes(134, 38, 15);
    f.cheeks(162, 62);
    f.p.fill(polygon({{118, 160}, {138, 160}, {128, 170}}), Rgba::hex(0xff6f9a));
    f.smile(180, 12, 5);
    // The whiskers are drawn last and run past the face edge at x 222 to 232, across the outline.
    // The upper one rises from y 168 to 160 and the lower one sinks from 180 to 182, so they fan
    // out.
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i < 2; ++i)
            f.p.fill(capsule({128 + side * 56, 168.0f + i * 12},
                             {128 + side * 104, 160.0f + i * 22}, 2.4f),
                     kOutline);
}

void unicorn(Face& f) {
    Shape horn = polygon({{108, 62}, {128, -4}, {148, 62}});
    Shape mane = unite({circle({60, 78}, 30), circle({86, 52}, 28), circle({196, 78}, 30),
                        circle({170, 52}, 28), circle({42, 118}, 24), circle({214, 118}, 24)});
    f.outline(unite({face_circle(), horn, mane}));
    f.body(mane, f.b);
    f.body(face_circle(), f.a);
    // Unlike the mane, the horn is painted after the face, so its base stands on the forehead.
    f.body(horn, Rgba::hex(0xffd23f));
    // Each band is 16 higher and 8 shorter than the last, following the taper of the horn: x 114
    // to 142, 118 to 138, then 122 to 134.
    for (int i = 0; i < 3; ++i)
        f.p.fill(capsule({114.0f + i * 4, 46.0f - i * 16}, {142.0f - i * 4, 38.0f - i * 16}, 2.5f),
                 Rgba::hex(0xff9a1f));
    f.shine({92, 100}, 22, 12);
    f.eyes(136, 36, 15);
    f.cheeks(164, 60);
    f.smile(176, 18, 6);
}

void melon(Face& f) {
    f.outline(face_circle());
    f.p.fill(face_circle(), f.a);
    // Rind stripes from angle -1.2 to 1.2 in steps of 0.48. The pale disc and the flesh cover the
    // middle afterwards, so the stripes remain visible just in the outer 10 units.
    for (int i = 0; i < 6; ++i) {
        float a = -1.2f + i * 0.48f;
        f.p.fill(intersect(ellipse({128 + std::sin(a) * 60, 140}, 10, 94, a * 0.5f), face_circle()),
                 f.a.darker(0.25f));
    }
    // Radius 78 inside a pale disc of 84 inside the face of 94: a rind of 10 and a pale layer of
    // 6.
    Shape flesh = circle(C, R - 16);
    f.p.fill(circle(C, R - 10), Rgba::hex(0xeaffd8));
    f.p.fill(flesh, f.b);
    f.p.fill(crescent(flesh, -8, -10), f.b.darker(0.12f).with_alpha(0.7f));
    for (P s : {P{84, 96}, P{172, 96}, P{70, 176}, P{186, 176}, P{128, 206}})
        f.p.fill(ellipse(s, 4, 7, 0.3f), kInk);
    f.eyes(130, 34, 14);
    f.cheeks(158, 58);
    f.smile(170, 18, 6);
}

void cocoa(Face& f) {
    Shape ears = unite(circle({60, 70}, 30), circle({196, 70}, 30));
    f.outline(unite(face_circle(), ears));
    f.body(ears, f.a);
    f.p.fill(circle({60, 70}, 15), f.b);
    f.p.fill(circle({196, 70}, 15), f.b);
    f.body(face_circle(), f.a);
    f.shine({90, 96}, 22, 12);
    // The lighter muzzle goes under the nose and the smile, so it is filled before both.
    f.p.fill(ellipse({128, 176}, 42, 32), f.a.lighter(0.35f));
    f.eyes(128, 38, 14);
    f.p.fill(ellipse({128, 164}, 14, 10), kInk);
    f.cheeks(160, 66);
    f.smile(182, 12, 5);
}

using HeadFn = void (*)(Face&);

// Built once, on the first call, and then shared. The keys must match the head names in Palette: a
// skin whose head isn't listed here gets no picture and counts as a failure in write_heads.
const std::map<std::string, HeadFn>& head_painters() {
    static const std::map<std::string, HeadFn> m = {
        {"chick", chick},   {"bunny", bunny},     {"frog", frog},           {"cloud", cloud},
        {"imp", imp},       {"fox", fox},         {"toadstool", toadstool}, {"sprout", sprout},
        {"shark", shark},   {"sunset", sunset},   {"galaxy", galaxy},       {"snowy", snowy},
        {"dragon", dragon}, {"panda", panda},     {"tiger", tiger},         {"robot", robot},
        {"kitty", kitty},   {"unicorn", unicorn}, {"melon", melon},         {"cocoa", cocoa}};
    return m;
}

}  // namespace

// Makes one picture per skin: it looks up the painter by the skin's head name, runs it on a fresh
// canvas and saves the result as the name plus .png. A failure is reported on stderr and counted,
// and the loop goes on, so one run shows every problem. Zero means that each skin was drawn and
// saved. Skins that share a head name would save to the same path.
int write_heads(const std::string& dir) {
    int failures = 0;
    for (int i = 0; i < Palette::skin_count(); ++i) {
        const Palette::Skin& skin = Palette::skin(i);
        std::string name(skin.head);
        auto it = head_painters().find(name);
        if (it == head_painters().end()) {
            std::fprintf(stderr, "zibble_art: no drawing for the head \"%s\"\n", name.c_str());
            ++failures;
            // Skips the save as well, so an unknown head doesn't leave an empty picture behind.
            continue;
        }
        Painter p(static_cast<int>(S), static_cast<int>(S));
        // Set before the painter runs, since some shapes lie outside the canvas square, such as
        // the tip of the unicorn's horn at y -4.
        p.set_frame(0.9f, 6.0f);  // room for ears and horns above the face
        Face face{p, rgba(skin.a), rgba(skin.b)};
        it->second(face);
        if (!p.save_png(dir + "/" + name + ".png")) {
            std::fprintf(stderr, "zibble_art: cannot write %s/%s.png\n", dir.c_str(), name.c_str());
            ++failures;
        }
    }
    return failures;
}

}  // namespace zibble::art
