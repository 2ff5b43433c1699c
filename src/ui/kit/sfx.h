#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/rng.h"
#include "core/signal.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/node.h"

namespace zibble::ui {

// The game's short sound effects and its one looping sound, the boost hum.
//
// A static facade over one node "Sfx" under the root of the app's scene
// tree, made on first use and kept for the run; it runs also while the game
// is paused. Effects play on a pool of 12 voices (a free one, else the one in
// turn is cut), a sound starts at most once per frame, pellet eating climbs a
// combo pitch, and the boost hum fades in and out. Until the node has
// entered the tree (the frame after it was made) nothing plays: call
// warm_up() a frame ahead.
class Sfx : public Node {
  public:
    static constexpr std::string_view DIR = "assets/sfx/";
    static constexpr std::array<std::string_view, 14> NAMES = {
        "eat",  "golden",  "boost_start", "boost_loop",     "power_pick", "power_end", "death",
        "kill", "revenge", "click",       "countdown_tick", "round_end",  "punch",     "boom"};
    static constexpr int POOL_SIZE = 12;
    static constexpr double EAT_MIN_GAP = 0.045;
    static constexpr double EAT_COMBO_WINDOW = 0.4;
    static constexpr double BOOST_LOOP_DB = -14.0;

    static void warm_up();
    // A named effect, or a sound file already cached by its path.
    static void play(std::string_view sound, double volume_db = 0.0, double pitch = 1.0);
    // A sound file by its data path, loaded and cached on first use.
    static void play_path(std::string_view path, double volume_db = 0.0, double pitch = 1.0);
    static void preload_path(std::string_view path);
    // The eating sound for a pellet of this value (5 or more: the golden one).
    static void eat(double value = 1.0);
    static void set_boost(bool on);

    // While muted nothing starts; muting stops everything that sounds.
    static bool muted();
    static void set_muted(bool on);

    // The node when it exists (never made here).
    static Sfx* instance();

    // Every effect that starts: its key (name or path), volume and pitch.
    Signal<const std::string&, double, double> started;

    // What sounds now: the pool, its cursor and the boost loop's voice.
    const VoicePool* pool() const { return pool_.get(); }
    const AudioPlayer* loop_player() const { return loop_.get(); }
    bool boost_on() const { return boost_on_; }
    double clock() const { return clock_; }
    int combo() const { return combo_; }

    Sfx();
    ~Sfx() override;
    void on_enter_tree() override;
    void process(double delta) override;

  private:
    static Sfx* obtain();
    std::shared_ptr<const AudioStream> load(std::string_view path);
    bool in_tree() const { return pool_ != nullptr; }
    void start(const std::string& key, double volume_db, double pitch);
    void eat_sound(double value);
    void boost(bool on);
    void stop_all();

    std::map<std::string, std::shared_ptr<const AudioStream>, std::less<>> streams_;
    std::unique_ptr<VoicePool> pool_;
    std::unique_ptr<AudioPlayer> loop_;
    bool boost_on_ = false;
    double clock_ = 0.0;
    std::map<std::string, double, std::less<>> last_play_;
    double last_eat_ = -10.0;
    int combo_ = 0;
    Rng rng_;
};

}  // namespace zibble::ui
