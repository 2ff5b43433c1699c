/*
 * Draws snakes through reused slots, each holding animation state, scene nodes and a record of
 * floats for the shaders. update() matches the view's snakes to slots by id, moves slots between
 * FREE, ALIVE and POPPING, and for those it draws copies the body points into the next row of
 * upload_ and fills the record. upload() then puts the records below the body rows and sends
 * everything as one texture, shared by the fill, outline and power materials. setup() comes first
 * because it makes the materials, slots and texture; upload() follows update(), which restarts the
 * row count.
 */
#include "render/snake_slots.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/palette.h"
#include "render/fx_layer.h"
#include "render/render_assets.h"
#include "render/render_math.h"

namespace zibble {

namespace {

// The shared_ptr passed in owns the material; the raw pointer returned is for setting uniforms
// straight away.
gfx::Material* make_material(std::shared_ptr<gfx::Material>& slot, const char* shader) {
    slot = std::make_shared<gfx::Material>(gfx::ShaderLibrary::shared().get(shader),
                                           gfx::BlendMode::Premultiplied);
    return slot.get();
}

// A power's colour and "shown" flag into four record floats (colour, 1), or
// only the flag (0) for no power. A kind without a colour shows white.
void write_power(float* at, PowerUp kind) {
    // The three colour floats keep their old values here, so the fourth float has to be tested
    // before they mean anything.
    if (kind == PowerUp::NONE) {
        at[3] = 0.0f;
        return;
    }
    const Color c = GameConfig::power_color(kind);
    at[0] = c.r;
    at[1] = c.g;
    at[2] = c.b;
    at[3] = 1.0f;
}

// Rounds up, for a >= 0 and b > 0: 9 floats in rows of 4 need (9 + 3) / 4 = 3 rows, while 8 need
// 11 / 4 = 2.
int ceil_div(int a, int b) {
    return (a + b - 1) / b;
}

}  // namespace

SnakeSlots::SnakeSlots() = default;
SnakeSlots::~SnakeSlots() = default;

// Depth of a dent t seconds after the hit, for t >= 0. It rises to 1 within 0.05 s, holds until
// 0.2 s, then swings out as a damped cosine that starts at 1, so there is no jump. It crosses zero
// near t = 0.29 and reaches about -0.36 near t = 0.38, a bulge the other way.
double SnakeSlots::dent_curve(double t) {
    if (t < 0.2) return std::min(t / 0.05, 1.0);
    const double u = t - 0.2;
    return std::exp(-5.5 * u) * std::cos(17.0 * u);
}

void SnakeSlots::setup(gfx::Node2D* snakes_parent, FxLayer* fx) {
    parent_ = snakes_parent;
    fx_ = fx;
    const auto tex = [](const RenderAssets::TexturePtr& t) {
        return std::static_pointer_cast<gfx::TextureBase>(t);
    };
    gfx::Material* fill = make_material(fill_mat_, "snake_fill");
    fill->set("skin_lut", tex(RenderAssets::skin_lut()));
    fill->set("sphere_lut", tex(RenderAssets::sphere_lut()));
    fill->set("lut_extent", static_cast<float>(RenderAssets::SPHERE_EXTENT));
    gfx::Material* outline = make_material(outline_mat_, "snake_under");
    outline->set("outline_color", Palette::UI_OUTLINE);
    gfx::Material* power = make_material(power_mat_, "snake_power");
    for (gfx::Material* m : {fill, outline, power}) {
        RenderAssets::apply_head_uniforms(*m);
        m->set("quality_high", quality_high_);
    }
    make_material(streak_mat_, "speed_streaks")
        ->set("streak_color", GameConfig::power_color(PowerUp::SPEED));
    gfx::Material* shield = make_material(shield_mat_, "bubble");
    shield->set("tint", GameConfig::power_color(PowerUp::SHIELD));
    shield->set("fill_alpha", 0.16f);
    shield->set("rim_alpha", 0.7f);
    gfx::Material* spawn = make_material(spawn_mat_, "bubble");
    spawn->set("tint", Color{0.92f, 0.96f, 1.0f, 1.0f});
    spawn->set("fill_alpha", 0.1f);
    spawn->set("rim_alpha", 0.6f);

    pop_points_.reserve(64);
    pop_colors_.reserve(64);
    // The materials have to exist by now: make_slot() hands them to the nodes, and
    // rebuild_texture() binds the texture only to those it finds.
    ensure_slots(INITIAL_POOL);
    ensure_body_rows(INITIAL_BODY_ROWS);
}

void SnakeSlots::apply_quality(bool high) {
    quality_high_ = high;
    // Null materials are skipped, so the tier may be chosen before setup(), which passes
    // quality_high_ on itself.
    for (auto& m : {fill_mat_, outline_mat_, power_mat_})
        if (m) m->set("quality_high", high);
    if (!high)
        for (auto& s : slots_)
            give_back_puff(*s);
}

// The clock goes to all six materials, since each slot's nodes share them; a slot has no clock
// uniform of its own.
void SnakeSlots::set_time(double time) {
    const auto t = static_cast<float>(time);
    for (auto& m : {fill_mat_, outline_mat_, power_mat_, streak_mat_, shield_mat_, spawn_mat_})
        if (m) m->set("time", t);
}

// --- growth ---------------------------------------------------------------------

void SnakeSlots::make_slot(int index) {
    auto s = std::make_unique<SnakeSlot>();
    s->index = index;
    // One instance more than the longest body, because a snake with n points shows n + 1 quads.
    s->mesh = std::make_shared<gfx::InstancedQuadMesh>(BODY_W + 1);
    // Each instance carries the slot's index, which never changes. The materials are shared by all
    // slots, so this is what tells one slot's quads from another's.
    for (int i = 0; i <= BODY_W; ++i)
        s->mesh->set_instance_custom(i, static_cast<float>(index), 0.0f, 0.0f, 0.0f);
    // The points live in the texture and not in the mesh, so the bounds are fixed at a million
    // units each way instead of following the body.
    s->mesh->set_bounds({-1e6f, -1e6f, 2e6f, 2e6f});
    s->mesh->set_visible_count(0);
    s->pop_body.reserve(BODY_W);  // a death copies the body without allocating

    auto group = std::make_unique<gfx::Node2D>("Snake" + std::to_string(index));
    group->set_visible(false);
    auto layer = [&](const std::shared_ptr<gfx::Material>& mat, const char* name) {
        auto n = std::make_unique<gfx::QuadMeshNode>(name);
        n->mesh = s->mesh;
        n->material = mat;
        return group->add_child(std::move(n));
    };
    // Children added later lie on top: power at the bottom, then outline, fill, streaks and
    // bubble. The first three nodes share one mesh, so a single visible count serves them all.
    s->power_layer = layer(power_mat_, "Power");
    s->power_layer->set_visible(false);
    s->outline_layer = layer(outline_mat_, "Outline");
    s->fill_layer = layer(fill_mat_, "Fill");
    s->streak = group->add_child(std::make_unique<gfx::MaterialQuad>(streak_mat_, "Streaks"));
    s->streak->set_visible(false);
    s->bubble = group->add_child(std::make_unique<gfx::MaterialQuad>(spawn_mat_, "Bubble"));
    s->bubble->set_visible(false);
    s->group = parent_ ? parent_->add_child(std::move(group)) : nullptr;
    // Slots are held by pointer and are not destroyed as the pool grows, so the raw pointers in
    // map_, order_ and drawn_ stay valid when this vector reallocates.
    slots_.push_back(std::move(s));
}

void SnakeSlots::ensure_slots(int n) {
    const int cap = capacity();
    if (n <= cap) return;
    for (int i = cap; i < n; ++i) {
        make_slot(i);
        free_.insert(free_.begin(), i);  // the lowest new number is taken first
    }
    drawn_.resize(static_cast<size_t>(n), nullptr);  // rows drawn this frame stay
    order_.reserve(static_cast<size_t>(n));
    // Records are packed end to end and may share a row. Growing appends zeros, so existing
    // records keep their place in params_.
    param_rows_ = ceil_div(n * PSTRIDE, PARAM_ROW_FLOATS);
    params_.resize(static_cast<size_t>(param_rows_) * PARAM_ROW_FLOATS, 0.0f);
    rebuild_texture();
}

void SnakeSlots::ensure_body_rows(int rows) {
    if (rows <= body_rows_) return;
    // Doubling keeps rebuilds rare when the number of drawn snakes creeps up.
    int r = std::max(body_rows_, INITIAL_BODY_ROWS);
    while (r < rows)
        r *= 2;
    body_rows_ = r;
    rebuild_texture();
}

void SnakeSlots::rebuild_texture() {
    // Body rows come first and are kept by the resize, so this may run in the middle of a frame,
    // after some snakes have written theirs. The records are copied in by upload(), so their
    // shifted position needs no move here.
    upload_.resize(static_cast<size_t>(body_rows_ + param_rows_) * PARAM_ROW_FLOATS, 0.0f);
    // There is nothing to create until both parts of the table have rows; in setup() the slots
    // grow before the body rows do.
    if (body_rows_ <= 0 || param_rows_ <= 0) return;
    auto tex = gfx::DataTexture::create(BODY_W, body_rows_ + param_rows_, 2);
    if (!tex) return;  // the driver refused the size: the old texture stays
    tex_ = std::move(tex);
    // Both uniforms have to change together: the records start right after the body rows, so
    // param_row0 moves whenever body_rows_ grows.
    for (auto& m : {fill_mat_, outline_mat_, power_mat_}) {
        if (!m) continue;
        m->set("body_tex", std::static_pointer_cast<gfx::TextureBase>(tex_));
        m->set("param_row0", body_rows_);
    }
}

// --- allocation -------------------------------------------------------------------

SnakeSlot& SnakeSlots::alloc(int64_t id, const SlotFrame& frame) {
    // May reallocate params_ and upload_, so no pointer into either may be held across a call to
    // alloc().
    if (free_.empty()) ensure_slots(capacity() * 2);
    const int index = free_.back();
    free_.pop_back();
    SnakeSlot& s = *slots_[static_cast<size_t>(index)];
    s.id = id;
    s.state = SnakeSlot::ALIVE;
    s.pop = 0.0;
    s.skin = 0;
    s.power = PowerUp::NONE;
    s.power_on = false;
    s.power_age = 0.0;
    s.power2 = PowerUp::NONE;
    s.power2_age = 0.0;
    // Clears the second power's shown flag. update_powers() writes those floats only when the
    // second power changes, so a reused slot would otherwise go on showing its last owner's.
    rec(s)[19] = 0.0f;
    s.side1 = 0.0;
    s.side2 = 1.0;
    s.hits = 0;
    s.dent_t = -1.0;
    s.jab_t = -1.0;
    s.boost = 0.0;
    s.chomp = 1.0;
    s.count = 0;
    // Matches no real count, so the next set_visible_count() is sure to reach the mesh.
    s.shown = -1;
    // Lets the first update_slot() run the culling test at once instead of sitting out a wait left
    // by the slot's last owner.
    s.cull_until = 0.0;
    s.drawn = false;
    s.on_screen = false;
    if (s.group) s.group->set_visible(false);
    s.power_layer->set_visible(false);
    // Snakes present when a match is first drawn neither scale in nor ring.
    s.age = frame.first_frame ? 10.0 : 0.0;
    s.fresh = !frame.first_frame;
    map_.set(id, &s);
    ++alive_n_;
    order_dirty_ = true;
    return s;
}

// Returns a slot to the pool from either live state and keeps the matching counter right; a slot
// that is already free is left alone, so it cannot enter free_ twice.
void SnakeSlots::release(SnakeSlot& s) {
    if (s.state == SnakeSlot::FREE) return;
    if (map_.get(s.id) == &s) map_.erase(s.id);
    if (s.state == SnakeSlot::ALIVE) --alive_n_;
    if (s.state == SnakeSlot::POPPING) --popping_n_;
    s.state = SnakeSlot::FREE;
    s.id = -1;
    // Drops the slot's share of the view's snake, which would otherwise be kept alive until the
    // slot is reused.
    s.sv.reset();
    s.drawn = false;
    if (s.group) s.group->set_visible(false);
    give_back_puff(s);
    // Goes to the end that alloc() takes from, so the slot freed last is reused first.
    free_.push_back(s.index);
}

void SnakeSlots::release_all() {
    for (auto& s : slots_)
        if (s->state != SnakeSlot::FREE) release(*s);
    local_ = nullptr;
    leader_ = -1;
    drawn_n_ = 0;
}

// The pointer is cleared along with the return, so repeated calls do nothing and a puff is never
// released twice.
void SnakeSlots::give_back_puff(SnakeSlot& s) {
    if (!s.puff) return;
    if (fx_) fx_->puff_release(s.puff);
    s.puff = nullptr;
}

// --- the snakes step ----------------------------------------------------------------

void SnakeSlots::update(WorldView& view, const SlotFrame& f) {
    // Both are found anew every frame, so no pointer to a slot released since then survives.
    local_ = nullptr;
    leader_ = -1;
    double best_mass = -1.0;
    drawn_n_ = 0;

    int alive_listed = 0;
    const WorldView::SnakeList& snakes = view.get_snakes();
    for (const auto& sv : snakes) {
        if (!sv) continue;
        SnakeSlot* s = map_.get(sv->id);
        if (sv->alive) {
            ++alive_listed;
            if (s && s->state == SnakeSlot::POPPING) {
                // It has to go before alloc(): both use the same id in map_, and the slot must not
                // be drawn as a pop and as a living snake.
                release(*s);  // the snake lives again: it gets a new slot
                s = nullptr;
            }
            if (!s) s = &alloc(sv->id, f);
            s->seen = f.frame;
            update_slot(*s, sv, sv->id == view.local_id, f);
            // The strict comparison lets the first in the list win a tie. Culled snakes count too,
            // so the leader may be off screen.
            if (sv->mass > best_mass) {
                best_mass = sv->mass;
                leader_ = sv->id;
            }
        } else if (s) {
            s->seen = f.frame;
            // The start_pop() call lowers alive_n_, so a dead snake still in the list does not
            // trigger the search below.
            if (s->state == SnakeSlot::ALIVE) start_pop(*s);
        }
    }
    // Living slots now outnumber the living snakes in the list only if some slot was not seen this
    // frame, which saves the scan on ordinary frames.
    if (alive_listed < alive_n_) {
        // Snakes that left the list pop.
        for (auto& s : slots_)
            if (s->state == SnakeSlot::ALIVE && s->seen != f.frame) start_pop(*s);
    }
    if (popping_n_ > 0) {
        for (auto& s : slots_) {
            if (s->state != SnakeSlot::POPPING) continue;
            // Runs after the list has been handled, so a pop that began in this update already
            // advances and is drawn, or is released if it was never visible.
            s->pop += f.delta / POP_TIME;
            if (s->pop >= 1.0 || s->pop_body.empty())
                release(*s);
            else
                draw_pop(*s);
        }
    }
    // Left to the end, so that several arrivals in one frame cost a single sort.
    if (order_dirty_) resort();
}

void SnakeSlots::update_slot(SnakeSlot& s, const std::shared_ptr<const SnakeView>& svp,
                             bool is_local, const SlotFrame& f) {
    const SnakeView& sv = *svp;
    s.sv = svp;
    if (is_local != s.is_local) {
        s.is_local = is_local;
        order_dirty_ = true;
    }
    if (is_local) local_ = &s;
    // Kept before the overwrite because write_record() needs the distance the head moved this
    // frame.
    const Vec2 prev_head = s.head_pos;
    s.head_pos = sv.head;
    s.age += f.delta;
    // The head, the age and the local flag are current even for a culled snake; everything below
    // waits until the culling time is up.
    if (!s.drawn && f.time < s.cull_until) return;

    const double r = sv.radius;
    s.radius = r;
    // Takes the smallest of the stated count, the points really present and the row width, so that
    // neither the read from the body nor the write to the row runs over.
    s.count = std::clamp(std::min(sv.body_count, static_cast<int>(sv.body.size())), 0, BODY_W);

    // Culling: the body's middle point against the view grown by half the
    // body's length plus four radii.
    const double reach = s.count * r * (GameConfig::SEGMENT_SPACING_FACTOR * 0.5) + 4.0 * r;
    const Vec2 mid = s.count > 0 ? sv.body[static_cast<size_t>(s.count / 2)] : sv.head;
    // Distance outside the grown view along x; negative means inside. Both axes must be negative
    // for the snake to be drawn.
    const double ex = std::fabs(static_cast<double>(mid.x) - f.center.x) - f.half.x - reach;
    const double ey = std::fabs(static_cast<double>(mid.y) - f.center.y) - f.half.y - reach;
    const bool drawn = s.count > 0 && ex < 0.0 && ey < 0.0;
    if (drawn != s.drawn) {
        s.drawn = drawn;
        if (s.group) s.group->set_visible(drawn);
    }
    if (!drawn) {
        // The farther out the snake is, the longer it goes untested, up to CULL_MAX_WAIT. A snake
        // inside the view but without points gets a negative wait and is tested again next frame.
        s.cull_until = f.time + std::min(std::max(ex, ey) / CULL_CLOSE_SPEED, CULL_MAX_WAIT);
        s.on_screen = false;
        // This path returns before place_extras(), which would otherwise give the puff back.
        give_back_puff(s);
        return;
    }
    // Judged by the head alone with three radii to spare, while `drawn` is judged by the body. A
    // long snake can thus be drawn without its head effects.
    s.on_screen = std::fabs(sv.head.x - f.center.x) < f.half.x + 3.0 * r &&
                  std::fabs(sv.head.y - f.center.y) < f.half.y + 3.0 * r;

    update_powers(s, sv, f.delta);
    if (s.jab_t >= 0.0) {
        s.jab_t += f.delta;
        if (s.jab_t > JAB_TIME) s.jab_t = -1.0;
    }
    s.shielded = sv.shielded;
    if (s.chomp < 1.0) s.chomp = std::min(s.chomp + f.delta / CHOMP_TIME, 1.0);
    s.skin = Palette::wrap_skin(sv.skin);
    // Moves by 6 per second, so the full way takes 1/6 s in either direction.
    s.boost = sv.boosting ? std::min(s.boost + 6.0 * f.delta, 1.0)
                          : std::max(s.boost - 6.0 * f.delta, 0.0);

    const int row = take_row(sv.body.data(), s.count);
    drawn_[static_cast<size_t>(row)] = &s;
    set_visible_count(s, s.count + 1);
    const bool on = s.power != PowerUp::NONE;
    if (on != s.power_on) {
        s.power_on = on;
        s.power_layer->set_visible(on);
    }
    write_record(s, sv, row, prev_head, f);

    // Used up on the first drawn frame even if the head is out of view, so the ring cannot come
    // later.
    if (s.fresh) {
        s.fresh = false;
        if (s.on_screen && fx_) fx_->ring(s.head_pos, 3.0 * r, Color{1.0f, 1.0f, 1.0f, 0.9f});
    }
    place_extras(s, sv, f);
}

void SnakeSlots::update_powers(SnakeSlot& s, const SnakeView& sv, double delta) {
    PowerUp p1 = sv.power;
    PowerUp p2 = PowerUp::NONE;
    double p2_left = s.power2_left, p2_dur = s.power2_dur;
    if (sv.powers.size() > 1 && p1 != PowerUp::NONE) {
        p2 = sv.powers[1].kind;
        // The same kind twice counts as one power.
        if (p2 == p1) {
            p2 = PowerUp::NONE;
        } else if (p2 != PowerUp::NONE) {
            p2_left = sv.powers[1].time_left;
            p2_dur = std::max(sv.powers[1].duration, 0.001);
        }
    }
    if (p1 != s.power || p2 != s.power2) {
        // The old values are saved first because the two powers can trade places: each branch
        // below needs the other's state from before the change.
        const PowerUp old1 = s.power, old2 = s.power2;
        const double age1 = s.power_age, age2 = s.power2_age;
        const double side1 = s.side1, side2 = s.side2;
        if (p1 != old1) {
            // If A runs out while B is second, B becomes first with its own age and its side of
            // about 1, then slides to 0 instead of jumping there and starting afresh.
            if (p1 == old2) {  // the second power has moved up
                s.power_age = age2;
                s.side1 = side2;
            } else {
                s.power_age = 0.0;
            }
            s.power = p1;
        }
        if (p2 != old2) {
            if (p2 == old1) {
                s.power2_age = age1;
                s.side2 = side1;
            } else {
                s.power2_age = 0.0;
                s.side2 = 1.0;
            }
            s.power2 = p2;
            write_power(rec(s) + 16, p2);
        }
    }
    s.power2_left = p2_left;
    s.power2_dur = p2_dur;
    // A second power is accepted only beside a first one, so with no first there is nothing left
    // to advance.
    if (s.power == PowerUp::NONE) return;
    s.power_age += delta;
    s.power_left = sv.power_time_left;
    s.power_dur = std::max(sv.power_duration, 0.001);
    // Closes 12 times the frame time of the remaining gap: at 1/60 s that is 0.2, so a first power
    // joined by a second goes 0, -0.2, -0.36 toward -1. The cap stops a frame longer than 1/12 s
    // from overshooting.
    const double e = std::min(12.0 * delta, 1.0);
    const double to1 = s.power2 != PowerUp::NONE ? -1.0 : 0.0;
    s.side1 += (to1 - s.side1) * e;
    if (s.power2 != PowerUp::NONE) {
        s.power2_age += delta;
        s.side2 += (1.0 - s.side2) * e;
    }
    if (s.power == PowerUp::PUNCH || s.power2 == PowerUp::PUNCH) s.hits = sv.punch_hits_left;
}

// Claims the frame's next body row, fills it with n points and returns its number. A slot takes at
// most one row per frame, as a living snake or as a pop, which keeps the row within drawn_.
int SnakeSlots::take_row(const Vec2* points, int n) {
    const int row = drawn_n_++;
    ensure_body_rows(row + 1);
    // Taken only after ensure_body_rows(), which may move upload_.
    float* dst = &upload_[static_cast<size_t>(row) * PARAM_ROW_FLOATS];
    n = std::clamp(n, 0, BODY_W);
    // Relies on Vec2 being exactly two packed floats.
    if (n > 0) std::memcpy(dst, points, static_cast<size_t>(n) * 2 * sizeof(float));
    // Clears what a longer body left in this row in an earlier frame.
    std::fill(dst + static_cast<size_t>(n) * 2, dst + PARAM_ROW_FLOATS, 0.0f);
    return row;
}

void SnakeSlots::set_visible_count(SnakeSlot& s, int n) {
    if (s.shown == n) return;
    s.shown = n;
    s.mesh->set_visible_count(n);
}

void SnakeSlots::write_record(SnakeSlot& s, const SnakeView& sv, int row, const Vec2& prev_head,
                              const SlotFrame& f) {
    const double flash = s.shielded ? 0.3 * (1.0 + std::sin(17.0 * f.time)) : 0.0;
    // The pulse is 0 at both ends and peaks at chomp = 0.5, where the head scales in the record
    // are 1.17 and 0.86.
    const double squash = s.chomp < 1.0 ? std::sin(s.chomp * rmath::kPi) : 0.0;
    const double spawn = s.age < 0.35 ? rmath::ease_out_back(s.age / 0.35, 0.05) : 1.0;
    float* r = rec(s);
    r[0] = static_cast<float>(s.count);
    r[1] = static_cast<float>(sv.radius);
    r[2] = static_cast<float>(s.boost);
    write_power(r + 4, s.power_on ? s.power : PowerUp::NONE);
    r[8] = static_cast<float>(s.skin);
    r[9] = static_cast<float>(flash);
    r[10] = static_cast<float>(row);
    r[11] = static_cast<float>(sv.angle);
    r[12] = static_cast<float>((1.0 + 0.17 * squash) * spawn);
    r[13] = static_cast<float>((1.0 - 0.14 * squash) * spawn);
    r[14] = 1.0f;
    r[15] = 1.0f;
    // This float tells three states apart: 0 for a plain snake, -1 for a dent described in floats
    // 20 to 23, and the progress above 0 that draw_pop() writes.
    r[3] = 0.0f;
    if (s.dent_t >= 0.0) {
        s.dent_t += f.delta;
        if (s.dent_t >= DENT_TIME) {
            s.dent_t = -1.0;
        } else {
            // The body slides backward through its points as the snake moves.
            s.dent_seg += s.head_pos.distance_to(prev_head) /
                          GameConfig::segment_spacing(std::max(sv.radius, 1e-3));
            r[3] = -1.0f;
            r[20] = static_cast<float>(s.dent_seg);
            r[21] = static_cast<float>(dent_curve(s.dent_t));
            r[22] = s.dent_dir.x;
            r[23] = s.dent_dir.y;
        }
    }
}

void SnakeSlots::place_extras(SnakeSlot& s, const SnakeView& sv, const SlotFrame& f) {
    const double r = sv.radius;
    const gfx::Vec2 head = gfx::to_draw(s.head_pos);
    const bool shield_power = s.power == PowerUp::SHIELD || s.power2 == PowerUp::SHIELD;
    if (shield_power) {
        // The spawn bubble leaves a pulsing alpha on the shared node, so it is reset when the
        // shield appears or takes over from it.
        if (!s.bubble_is_shield || !s.bubble->visible()) s.bubble->modulate.a = 1.0f;
        s.bubble_is_shield = true;
        s.bubble->material = shield_mat_;
        // Breathes by 3 percent: at r = 10 the side runs between 33.95 and 36.05.
        const auto side = static_cast<float>(3.5 * r * (1.0 + 0.03 * std::sin(4.0 * f.time)));
        s.bubble->scale = {side, side};
        s.bubble->position = head;
        s.bubble->set_visible(true);
    } else if (s.shielded) {
        s.bubble_is_shield = false;
        s.bubble->material = spawn_mat_;
        const auto side = static_cast<float>(3.4 * r);
        s.bubble->scale = {side, side};
        s.bubble->position = head;
        // Pulses between 0.1 and 1 and uses the same 17 rad/s as the body's flash, so both
        // brighten together.
        s.bubble->modulate.a = static_cast<float>(0.55 + 0.45 * std::sin(17.0 * f.time));
        s.bubble->set_visible(true);
    } else {
        s.bubble->set_visible(false);
    }

    const gfx::Vec2 fwd = gfx::Vec2::from_angle(static_cast<float>(sv.angle));
    if (s.power == PowerUp::SPEED || s.power2 == PowerUp::SPEED) {
        s.streak->set_visible(true);
        s.streak->rotation = static_cast<float>(sv.angle);
        s.streak->scale = {static_cast<float>(6.0 * r), static_cast<float>(4.4 * r)};
        s.streak->position = head - fwd * static_cast<float>(3.2 * r);
    } else {
        s.streak->set_visible(false);
    }

    if (sv.boosting && s.on_screen && quality_high_) {
        // The acquire call may yield nothing, in which case it is tried again on the next boosting
        // frame. Colour and sizes are set once per acquisition; position and rotation follow the
        // head every frame.
        if (!s.puff && fx_) {
            s.puff = fx_->puff_acquire();
            if (s.puff) {
                auto& e = s.puff->emitter;
                e.color = Palette::skin(s.skin).a.lightened(0.3f);
                e.emission_radius = static_cast<float>(0.6 * r);
                e.scale_min = static_cast<float>(0.5 * r / 48.0);
                e.scale_max = static_cast<float>(0.85 * r / 48.0);
            }
        }
        if (s.puff) {
            s.puff->position = head - fwd * static_cast<float>(1.1 * r);
            s.puff->rotation = static_cast<float>(sv.angle + rmath::kPi);  // emits backward
        }
    } else {
        give_back_puff(s);
    }
}

// --- pops -------------------------------------------------------------------------

void SnakeSlots::start_pop(SnakeSlot& s) {
    // Keeps the counters right if a slot is asked to pop twice.
    if (s.state != SnakeSlot::ALIVE) return;
    s.state = SnakeSlot::POPPING;
    --alive_n_;
    ++popping_n_;
    s.pop = 0.0;
    give_back_puff(s);
    s.power_layer->set_visible(false);
    s.bubble->set_visible(false);
    s.streak->set_visible(false);
    s.pop_body.clear();
    if (!s.drawn || s.count <= 0 || !s.sv) {
        s.pop = 1.0;  // released by the next pop pass without a burst
        return;
    }
    const auto& body = s.sv->body;
    const int n = std::min(s.count, static_cast<int>(body.size()));
    // A copy, so that the pop keeps the shape from the moment of death whatever becomes of the
    // view's snake.
    s.pop_body.assign(body.begin(), body.begin() + n);
    if (s.on_screen && fx_) {
        // Thins the burst: 240 points at the high tier give a step of 10 and 24 samples. Integer
        // division makes 47 the most, at n = 47 with step 1, which fits the 64 reserved in
        // setup().
        const int step = std::max(1, n / (quality_high_ ? 24 : 12));
        pop_points_.clear();
        pop_colors_.clear();
        for (int i = 0; i < n; i += step) {
            pop_points_.push_back(s.pop_body[static_cast<size_t>(i)]);
            pop_colors_.push_back(RenderAssets::segment_color(s.skin, i));
        }
        fx_->death_pop(s.head_pos, pop_points_, pop_colors_, s.radius);
    }
}

void SnakeSlots::draw_pop(SnakeSlot& s) {
    const int n = static_cast<int>(s.pop_body.size());
    const int row = take_row(s.pop_body.data(), n);
    drawn_[static_cast<size_t>(row)] = &s;
    set_visible_count(s, n + 1);
    const double p = s.pop;
    // The head swells to 1.45 times its size by p = 0.625 and stays there.
    const double hs = 1.0 + 0.45 * std::sin(std::min(1.6 * p, 1.0) * rmath::kPi / 2.0);
    float* r = rec(s);
    r[0] = static_cast<float>(n);
    r[1] = static_cast<float>(s.radius);
    r[2] = 0.0f;
    // Replaces the dent marker, so a snake that dies while dented shows the pop alone. Skin and
    // angle are not rewritten and stay as last drawn alive.
    r[3] = static_cast<float>(p);
    r[7] = 0.0f;
    r[10] = static_cast<float>(row);
    r[12] = r[13] = static_cast<float>(hs);
    // Fades from 1 at p = 0.25 through 0.5 at p = 0.5 to 0 at p = 0.75.
    r[14] = static_cast<float>(1.0 - rmath::smoothstep(0.25, 0.75, p));
    r[19] = 0.0f;
}

// Restarts the gulp only once it is past its peak; otherwise a stream of pellets would hold it
// near 0 and the head would hardly move. An id without a slot is ignored.
void SnakeSlots::chomp(int64_t id) {
    SnakeSlot* s = map_.get(id);
    if (s && s->chomp > 0.55) s->chomp = 0.0;
}

// --- upload and order ----------------------------------------------------------------

void SnakeSlots::upload() {
    // With no rows taken this frame nothing would read the table, so the transfer is skipped.
    if (drawn_n_ == 0 || !tex_) return;
    // The records go in last because write_record() and draw_pop() change them until update()
    // ends, and body_rows_ may have grown meanwhile.
    std::memcpy(&upload_[static_cast<size_t>(body_rows_) * PARAM_ROW_FLOATS], params_.data(),
                params_.size() * sizeof(float));
    tex_->upload(upload_);
}

void SnakeSlots::resort() {
    order_dirty_ = false;
    order_.clear();
    for (auto& s : slots_)
        if (s->state != SnakeSlot::FREE) order_.push_back(s.get());
    // Sorting by id keeps overlapping snakes in the same order from frame to frame, whichever
    // slots they hold.
    std::sort(order_.begin(), order_.end(), [](const SnakeSlot* a, const SnakeSlot* b) {
        if (a->is_local != b->is_local) return b->is_local;  // the local snake on top
        return a->id < b->id;
    });
    if (!parent_) return;
    for (size_t i = 0; i < order_.size(); ++i)
        if (order_[i]->group) parent_->move_child(order_[i]->group, i);
}

}  // namespace zibble
