#pragma once

#include <string_view>

#include "platform/engine/node.h"

namespace zibble {

class ScreenLayer;
class SessionApi;

// The root of the client's entry scene, "Main". When it enters the tree it
// starts the boot check (the updater's run with the session's API base) and
// waits for it without holding up frames, showing "Updating…" while the
// check takes long; then, at the end of that frame, it starts the benchmark
// match ("--bench", or "bench" in the web page's query) or switches to the
// menu. Without an updater or a session the wait is over at once.
class ClientEntry final : public Node {
  public:
    static constexpr std::string_view NAME = "Main";
    static constexpr std::string_view SCENE = "scenes/main";
    static constexpr int LABEL_LAYER_ORDER = 128;

    ClientEntry();

    // The boot check is over and the next scene was asked for.
    bool went_on() const { return went_on_; }
    // The "Updating…" layer, shown while the updater asks for it.
    ScreenLayer* updating_layer() const { return label_layer_; }

    void on_ready() override;
    void process(double delta) override;

  private:
    SessionApi* own_session() const;
    void make_label();
    void go_on();

    bool went_on_ = false;
    ScreenLayer* label_layer_ = nullptr;
};

}  // namespace zibble
