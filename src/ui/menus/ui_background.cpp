/*
 * Draws and moves a field of bubbles and food images that never runs out, because whatever leaves
 * at the top re-enters at the bottom. The first call of start(), from on_ready() or from
 * advance(), seeds the generator and fills both lists; later calls return at once. Each frame
 * process() hands its time to advance(), which moves positions kept as shares of the size, and
 * on_draw() turns those into pixels. A resize therefore needs no rebuilding.
 */
#include "ui/menus/ui_background.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_draw.h"

namespace zibble::ui {

namespace {
constexpr float PI = std::numbers::pi_v<float>;
}

UiBackground::UiBackground() : controls::Control("UiBackground") {
    set_anchors_preset(controls::LayoutPreset::FullRect);
    mouse_filter = controls::MouseFilter::Ignore;
    set_process_mode(ProcessMode::Always);
}

void UiBackground::on_ready() {
    start();
}

// bubble_count and food_count must be set before this first runs; a negative count gives none.
void UiBackground::start() {
    if (started_) return;
    started_ = true;
    rng_.reseed(SEED);
    auto f = [this](double lo, double hi) { return static_cast<float>(rng_.randf_range(lo, hi)); };
    bubbles_.clear();
    for (int i = 0; i < std::max(bubble_count, 0); ++i) {
        Bubble b;
        // The draws from rng_ happen in a fixed order, so moving one of these lines changes the
        // later values the seed produces.
        b.x = f(0, 1);
        b.y = f(0, 1);
        b.radius = f(70, 220);
        b.vx = f(-0.012, 0.012);
        b.vy = f(-0.02, -0.006);
        b.alpha = f(0.05, 0.11);
        bubbles_.push_back(b);
    }
    foods_.clear();
    for (int i = 0; i < std::max(food_count, 0); ++i)
        foods_.push_back(new_food(true));
}

UiBackground::Food UiBackground::new_food(bool anywhere) {
    auto f = [this](double lo, double hi) { return static_cast<float>(rng_.randf_range(lo, hi)); };
    Food food;
    const auto index = rng_.randi_range(0, static_cast<int64_t>(UiAssets::FOOD.size()) - 1);
    food.name = std::string(UiAssets::FOOD[static_cast<std::size_t>(index)]);
    // About 12 in 100 foods become a star instead; the index above is drawn either way.
    if (rng_.randf() < 0.12) food.name = "star";
    food.x = f(0, 1);
    food.y = anywhere ? f(-0.05, 1.05) : 1.12f;
    food.size = f(58, 104);
    food.rise = f(0.018, 0.04);
    food.angle = f(-PI, PI);
    food.spin = f(-0.5, 0.5);
    food.phase = f(0, 2 * PI);
    food.alpha = f(0.55, 0.9);
    food.image = UiAssets::item(food.name);
    return food;
}

void UiBackground::process(double delta) {
    advance(delta);
}

void UiBackground::advance(double dt) {
    start();
    t_ += dt;
    const auto d = static_cast<float>(dt);
    for (Bubble& b : bubbles_) {
        b.x += b.vx * d;
        b.y += b.vy * d;
        if (b.y < -0.25f) {
            b.y = 1.25f;
            b.x = static_cast<float>(rng_.randf());
        }
        // The sideways wrap shifts by 1.4, the whole span from -0.2 to 1.2, so a bubble at -0.21
        // goes to 1.19.
        if (b.x < -0.2f) b.x += 1.4f;
        if (b.x > 1.2f) b.x -= 1.4f;
    }
    for (Food& food : foods_) {
        food.y -= food.rise * d;
        food.angle += food.spin * d;
        if (food.y < -0.12f) food = new_food(false);  // recycled in its slot
    }
}

void UiBackground::on_draw(Canvas& canvas) {
    const float w = size().x, h = size().y;
    if (w <= 0 || h <= 0) return;
    canvas.draw_rect_gradient(Rect2(0, 0, w, h), TOP, TOP, BOTTOM, BOTTOM);
    const auto t = static_cast<float>(t_);
    const Color band = Color::white().with_alpha(0.035f);
    for (int i = 0; i < 5; ++i) {
        // Five bands 0.32 w apart fill the 1.6 w cycle exactly, so they stay evenly spaced as they
        // wrap. At w = 1280 a band starts from x = -384 and jumps back on reaching 1664.
        const float x = std::fmod(18.0f * t + 0.32f * w * i, 1.6f * w) - 0.3f * w;
        const std::array<Vec2, 4> quad = {Vec2{x, 0}, Vec2{x + 90, 0}, Vec2{x + 90 - 0.5f * h, h},
                                          Vec2{x - 0.5f * h, h}};
        canvas.draw_polygon(quad, band);
    }
    const float scale = std::max(w, h) / 1280.0f;
    for (const Bubble& b : bubbles_)
        canvas.draw_circle({b.x * w, b.y * h}, b.radius * scale,
                           Color::white().with_alpha(b.alpha));
    for (const Food& food : foods_) {
        if (!food.image) continue;
        const Vec2 c{food.x * w + 26.0f * std::sin(0.8f * t + food.phase), food.y * h};
        const float ca = std::cos(food.angle), sa = std::sin(food.angle);
        // The offset (5, 8) is turned by the food's own angle: at 0 it is (5, 8), at a quarter
        // turn (-8, 5).
        const Vec2 shadow = c + Vec2{5 * ca - 8 * sa, 5 * sa + 8 * ca};
        canvas.draw_sprite(*food.image, shadow, {food.size, food.size}, food.angle,
                           Color(0.05f, 0.1f, 0.4f, 0.18f * food.alpha));
        canvas.draw_sprite(*food.image, c, {food.size, food.size}, food.angle,
                           Color::white().with_alpha(food.alpha));
    }
    if (dim > 0) canvas.draw_rect(Rect2(0, 0, w, h), Color(0.05f, 0.08f, 0.3f, 0.55f * dim));
}

}  // namespace zibble::ui
