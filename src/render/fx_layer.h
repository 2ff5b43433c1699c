#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/color.h"
#include "core/rng.h"
#include "core/vec2.h"
#include "platform/gfx/node2d.h"

namespace zibble {

// The world's short effects, played from pools made once in setup: death
// pops, expanding rings, confetti, revenge sparks, punch impacts, the nuke,
// and the boost puffs that trail boosting snakes. It decides nothing about
// when an effect fires; the renderer calls it with world positions and sizes.
// A busy pool hands out its oldest member again; only the boost puffs can run
// out.
class FxLayer {
  public:
    static constexpr int BURST_POOL = 6;
    static constexpr int RING_POOL = 6;
    static constexpr int CONFETTI_POOL = 3;
    static constexpr int SPARK_POOL = 3;
    static constexpr int PUFF_POOL = 12;
    static constexpr int IMPACT_POOL = 4;
    static constexpr double IMPACT_TIME = 0.42;
    static constexpr double NUKE_TIME = 1.25;
    static constexpr int NUKE_RINGS = 2;
    static constexpr const char* PUNCH_ICON = "assets/items/punch.png";
    static constexpr const char* KABOOM_ICON = "assets/items/kaboom.png";
    static const std::array<Color, 7> PARTY;

    // Effects go on `parent` (over the snakes), the nuke on `floor_parent`
    // (under them), or on `parent` too when there is none.
    void setup(gfx::Node2D* parent, gfx::Node2D* floor_parent = nullptr);
    void apply_quality(bool high);

    // A burst from body points (world points with a colour each) and a white ring.
    void death_pop(Vec2 center, std::span<const Vec2> points, std::span<const Color> colors,
                   double radius);
    void ring(Vec2 center, double radius, const Color& color);
    void confetti(Vec2 center);
    void revenge(Vec2 center);
    // dir of unit length; one of (near) zero length plays toward +x.
    void punch_impact(Vec2 pos, Vec2 dir, double size);
    void nuke(Vec2 center, double reach);

    void warm(Vec2 at, bool done);
    void update(double delta);
    void clear();

    // A started boost-puff emitter, or null when all are out.
    gfx::ParticlesNode* puff_acquire();
    void puff_release(gfx::ParticlesNode* puff);

    // --- what tests and the renderer read ---
    int impacts_running() const { return impacts_running_; }
    bool nuke_running() const { return nuke_t_ >= 0.0; }
    double nuke_reach() const { return nuke_reach_; }
    int free_puffs() const { return static_cast<int>(free_puffs_.size()); }
    const gfx::ParticlesNode* burst(int i) const { return bursts_[static_cast<size_t>(i)]; }
    const gfx::ParticlesNode* ring_emitter(int i) const { return rings_[static_cast<size_t>(i)]; }
    const gfx::ParticlesNode* confetti_emitter(int i) const {
        return confetti_[static_cast<size_t>(i)];
    }
    const gfx::ParticlesNode* spark_emitter(int i) const { return sparks_[static_cast<size_t>(i)]; }
    const gfx::ParticlesNode* kaboom_emitter() const { return kaboom_; }
    const gfx::MaterialQuad* shockwave(int j) const { return shock_[static_cast<size_t>(j)]; }
    const gfx::Sprite2D* nuke_core() const { return core_; }
    const gfx::MaterialQuad* impact_star(int i) const {
        return impacts_[static_cast<size_t>(i)].star;
    }
    const gfx::Sprite2D* impact_glove(int i) const {
        return impacts_[static_cast<size_t>(i)].glove;
    }
    int next_impact() const { return next_impact_; }

  private:
    struct Impact {
        gfx::ParticlesNode* sparks = nullptr;
        gfx::MaterialQuad* star = nullptr;
        gfx::Sprite2D* glove = nullptr;
        double t = -1.0;
        Vec2 pos;
        Vec2 dir{1.0f, 0.0f};
        double size = 80.0;
    };

    gfx::ParticlesNode* add_emitter(gfx::Node2D* parent, const char* name);
    void place_impact(Impact& im);
    void place_nuke();

    std::array<gfx::ParticlesNode*, BURST_POOL> bursts_{};
    std::array<gfx::ParticlesNode*, RING_POOL> rings_{};
    std::array<gfx::ParticlesNode*, CONFETTI_POOL> confetti_{};
    std::array<gfx::ParticlesNode*, SPARK_POOL> sparks_{};
    std::array<gfx::ParticlesNode*, PUFF_POOL> puffs_{};
    std::vector<gfx::ParticlesNode*> free_puffs_;
    std::array<Impact, IMPACT_POOL> impacts_{};
    std::array<gfx::MaterialQuad*, NUKE_RINGS> shock_{};
    gfx::Sprite2D* core_ = nullptr;
    gfx::ParticlesNode* kaboom_ = nullptr;

    int next_burst_ = 0, next_ring_ = 0, next_confetti_ = 0, next_spark_ = 0;
    int next_impact_ = 0, impacts_running_ = 0;
    double nuke_t_ = -1.0;
    Vec2 nuke_center_;
    double nuke_reach_ = 1000.0;
    uint64_t seed_ = 0x5eed;
    Rng rng_{0x1a2b3c};
    bool ready_ = false;
};

}  // namespace zibble
