#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/frame_window.h"
#include "platform/engine/node.h"
#include "view/world_view.h"

namespace zibble {

class SessionApi;
namespace controls {
class Label;
}
class WorldRenderer;
namespace ui {
class Hud;
class InputController;
}  // namespace ui

// The game screen: the root of the game scene. It takes the current match's
// view from the session, binds the screen's parts to it and runs the frame in
// a fixed order: steering input, the view's input, the cull rectangle, the
// view's update, the world's drawing, the in-game overlay. It ends the match
// when the connection is lost for good or the platform asks to go back,
// publishes the frame rate to the web page, and shows a debug overlay and
// prints "BENCH " lines when asked.
//
// It keeps the view for its whole life but never closes it: the session does.
class Game final : public Node {
  public:
    static constexpr std::string_view NAME = "Game";
    static constexpr int DEBUG_LAYER_ORDER = 50;
    static constexpr const char* LOST_TEXT = "Lost connection to the room.";

    Game();
    ~Game() override;

    // The microsecond clock the frame's steps are timed with.
    std::function<uint64_t()> clock_usec;
    // Where "BENCH " lines go (standard output by default).
    std::function<void(const std::string&)> bench_output;

    const std::shared_ptr<WorldView>& view() const { return view_; }
    bool culling() const { return culling_; }
    bool bench() const { return bench_; }
    // The debug overlay's label, null unless the overlay was made.
    controls::Label* debug_label() const { return debug_label_; }
    // The world's renderer (its camera steers the pointer); null in a tree
    // without a GL context, where the match plays undrawn.
    WorldRenderer* renderer() const { return renderer_; }
    // The steering input, named "Input".
    ui::InputController* input() const { return input_; }
    // The in-game overlay, named "Hud".
    ui::Hud* hud() const { return hud_; }

    void on_ready() override;
    void on_exit_tree() override;
    void process(double delta) override;

  private:
    // The session of this tree ("Session" under its root), else the current one.
    SessionApi* session() const;
    void make_debug_overlay();
    void track_frame(double delta);
    void on_connection_lost(const std::string& reason);
    void disconnect_all();

    std::shared_ptr<WorldView> view_;
    bool culling_ = false;
    bool bench_ = false;
    WorldRenderer* renderer_ = nullptr;
    ui::InputController* input_ = nullptr;
    ui::Hud* hud_ = nullptr;
    controls::Label* debug_label_ = nullptr;
    FrameWindow window_;
    uint64_t lost_id_ = 0;
    uint64_t back_id_ = 0;
};

// The view's cull rectangle for a visible world rectangle: grown on every side
// by a quarter of its width.
WorldRect cull_rect_for(const WorldRect& visible);

}  // namespace zibble
