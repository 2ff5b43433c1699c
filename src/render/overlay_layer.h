#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/game_config.h"
#include "core/vec2.h"
#include "platform/gfx/font.h"
#include "platform/gfx/node2d.h"
#include "platform/gfx/texture.h"

namespace zibble {

class TextNode;

// Marks floating over the snakes in world space: power badges with their
// timer rings, punch gloves, the crown, nemesis and hunter markers, name
// labels, magnet rings (on the floor) and score floaters. Drawn
// immediate-mode: begin(zoom), one call per thing to show, end(); each call
// takes the next pooled node of its kind and end() hides the nodes used last
// frame and not this one. Sizes that must stay constant on screen go through
// px() (screen pixels over the zoom).
class OverlayLayer {
  public:
    static constexpr const char* FONT_PATH = "assets/fonts/LilitaOne-Regular.ttf";
    static constexpr float LABEL_W = 420.0f, LABEL_H = 52.0f;
    static constexpr float PIP_W = 80.0f, PIP_H = 60.0f;
    static constexpr float FLOAT_W = 220.0f, FLOAT_H = 80.0f;
    static constexpr double FLOAT_TIME = 0.95;
    static constexpr double FLOAT_MERGE_AGE = 0.7;
    static constexpr double FLOAT_MERGE_DIST = 170.0;
    static constexpr int FLOATERS = 6;
    static constexpr const char* GLOVE_ICON = "assets/items/punch.png";

    OverlayLayer();
    ~OverlayLayer();
    OverlayLayer(const OverlayLayer&) = delete;
    OverlayLayer& operator=(const OverlayLayer&) = delete;

    void setup(gfx::Node2D* top, gfx::Node2D* floor_fx);
    void prewarm(int badges, int markers, int labels, int rings);

    void begin(double p_zoom);
    void end();
    // World units that show as this many screen pixels.
    double px(double screen_px) const { return screen_px / zoom; }

    void badge(Vec2 head, double r, double lift, PowerUp power, double frac, double age,
               double left, double time, double side, int hits);
    void gloves(Vec2 head, double angle, double r, double jab_l, double jab_r);
    // A 256-pixel image centred at pos, `width` world units wide, turned by rot.
    void marker(const std::shared_ptr<gfx::Texture>& tex, Vec2 pos, double width, double rot);
    void label(std::string_view text, Vec2 pos);
    void magnet(Vec2 head, double pull_radius);
    void floater(int amount, Vec2 pos);
    void update_floaters(double delta);
    void warm(Vec2 at, bool done);
    // The renderer's clock, for the magnet rings' animation.
    void set_time(double time);

    double zoom = 1.0;  // of this frame, never below 0.05

    // --- state, for tests ---
    struct Counts {
        int badges = 0, gloves = 0, markers = 0, labels = 0, rings = 0;
    };
    const Counts& used() const { return used_; }
    const Counts& made() const { return made_; }
    int floaters_running() const { return floaters_running_; }
    int last_floater() const { return last_floater_; }
    int floater_sum(int i) const { return floaters_[static_cast<size_t>(i)].sum; }
    double floater_time(int i) const { return floaters_[static_cast<size_t>(i)].t; }
    const TextNode* floater_node(int i) const { return floaters_[static_cast<size_t>(i)].node; }
    const gfx::MaterialQuad* badge_quad(int i) const {
        return badges_[static_cast<size_t>(i)].quad;
    }
    const gfx::Sprite2D* badge_icon(int i) const { return badges_[static_cast<size_t>(i)].icon; }
    const TextNode* badge_number(int i) const { return badges_[static_cast<size_t>(i)].number; }
    const gfx::Material& badge_material(int i) const {
        return *badges_[static_cast<size_t>(i)].mat;
    }
    const TextNode* label_node(int i) const { return labels_[static_cast<size_t>(i)]; }
    const gfx::Sprite2D* marker_node(int i) const { return markers_[static_cast<size_t>(i)]; }
    const gfx::Sprite2D* glove_node(int i) const { return gloves_[static_cast<size_t>(i)]; }
    const gfx::MaterialQuad* ring_node(int i) const { return rings_[static_cast<size_t>(i)]; }

  private:
    struct Badge {
        gfx::MaterialQuad* quad = nullptr;
        std::shared_ptr<gfx::Material> mat;
        gfx::Sprite2D* icon = nullptr;
        TextNode* number = nullptr;
        int power = -1;
        double flash = -1.0;
        double tail = 0.0;
        int hits = -1;
    };
    struct Floater {
        TextNode* node = nullptr;
        double t = -1.0;
        Vec2 pos;
        int sum = 0;
    };

    Badge& next_badge();
    gfx::Sprite2D* next_glove();
    gfx::Sprite2D* next_marker();
    TextNode* next_label();
    gfx::MaterialQuad* next_ring();
    TextNode* make_text(gfx::Node2D* parent, const gfx::TextStyle& style, const char* name);
    void place_floater(Floater& f);
    static void show(gfx::Node2D* n, int index, int last);

    gfx::Node2D* labels_group_ = nullptr;
    gfx::Node2D* markers_group_ = nullptr;
    gfx::Node2D* badges_group_ = nullptr;
    gfx::Node2D* text_group_ = nullptr;
    gfx::Node2D* floor_ = nullptr;
    std::shared_ptr<gfx::Font> font_;
    gfx::TextStyle name_style_, pip_style_, float_style_;
    std::shared_ptr<gfx::Texture> glove_tex_;
    std::shared_ptr<gfx::Material> ring_mat_;

    std::vector<Badge> badges_;
    std::vector<gfx::Sprite2D*> gloves_;
    std::vector<gfx::Sprite2D*> markers_;
    std::vector<TextNode*> labels_;
    std::vector<gfx::MaterialQuad*> rings_;
    Counts used_, last_, made_;
    std::array<Floater, FLOATERS> floaters_{};
    int next_floater_ = 0, last_floater_ = -1, floaters_running_ = 0;
    bool ready_ = false;
};

}  // namespace zibble
