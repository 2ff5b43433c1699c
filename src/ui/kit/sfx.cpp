/*
 * Routes static sound calls to one node in the scene tree. The playing calls fetch that node
 * through obtain, and effects then pass through start, which checks mute, readiness and repeats
 * before taking a voice. Streams and voices are built on entering the tree, and a non-null pool_
 * is the sign that this has happened. Combo timing and the repeat test both use clock_, which
 * moves only in process.
 */
#include "ui/kit/sfx.h"

#include <algorithm>

#include "platform/engine/scene_tree.h"

namespace zibble::ui {
namespace {

// Kept outside the node, so muting can be set before the node exists.
bool muted_flag = false;
NodeRef<Sfx> the_instance;

}  // namespace

Sfx::Sfx() : Node("Sfx") {
    set_process_mode(ProcessMode::Always);
}

Sfx::~Sfx() = default;

Sfx* Sfx::instance() {
    return the_instance.get();
}

Sfx* Sfx::obtain() {
    if (Sfx* s = the_instance.get()) return s;
    SceneTree* tree = SceneTree::main();
    if (!tree || !tree->root()) return nullptr;
    auto node = std::make_unique<Sfx>();
    Sfx* raw = node.get();
    // Recorded before the deferred add, so another call in the same frame finds this node and does
    // not make a second one.
    the_instance = raw->ref_as<Sfx>();
    tree->add_child_deferred(tree->root(), std::move(node));
    return raw;
}

std::shared_ptr<const AudioStream> Sfx::load(std::string_view path) {
    AudioEngine* engine = app_audio();
    if (!engine) return nullptr;
    auto sample = load_audio_resource(path);
    if (!sample) return nullptr;
    return engine->load(std::move(*sample));
}

void Sfx::on_enter_tree() {
    // Entering the tree again keeps the existing voices. Without an audio engine pool_ stays null,
    // and start and boost then do nothing.
    if (pool_) return;
    AudioEngine* engine = app_audio();
    if (!engine) return;
    for (std::string_view name : NAMES) {
        if (auto s = load(std::string(DIR) + std::string(name) + ".wav"))
            streams_[std::string(name)] = s;
    }
    auto loop_it = streams_.find("boost_loop");
    // A file not marked as looping is swapped for a looping copy, or the hum would end after one
    // pass.
    if (loop_it != streams_.end() && !loop_it->second->looping())
        loop_it->second = engine->looping_copy(*loop_it->second);
    pool_ = std::make_unique<VoicePool>(*engine, POOL_SIZE);
    loop_ = engine->create_player();
    loop_->set_volume_db(-60.0);
    if (loop_it != streams_.end()) loop_->set_stream(loop_it->second);
}

void Sfx::process(double delta) {
    clock_ += delta;
}

void Sfx::start(const std::string& key, double volume_db, double pitch) {
    if (muted_flag || !in_tree()) return;
    auto it = streams_.find(key);
    if (it == streams_.end() || !it->second) return;
    auto last = last_play_.find(key);
    // clock_ is unchanged between two process calls, so exact equality means the same frame. Other
    // keys can still start in that frame.
    if (last != last_play_.end() && last->second == clock_) return;
    last_play_[key] = clock_;
    AudioPlayer& voice = pool_->next();
    voice.set_stream(it->second);
    voice.set_volume_db(volume_db);
    voice.set_pitch(std::clamp(pitch, 0.25, 4.0));
    voice.play();
    started.emit(key, volume_db, std::clamp(pitch, 0.25, 4.0));
}

void Sfx::eat_sound(double value) {
    // A golden pellet leaves the combo and its timer untouched.
    if (value >= 5.0) {
        start("golden", -2.0, rng_.randf_range(0.97, 1.05));
        return;
    }
    const double since = clock_ - last_eat_;
    // A bite that comes too soon is dropped without moving last_eat_, so a fast stream of pellets
    // still sounds at intervals.
    if (since < EAT_MIN_GAP) return;
    // Bites 0.1 s apart raise the base pitch from 1.0 to 1.035, 1.07 and so on up to 1.42 at step
    // 12; a pause of 0.4 s or more starts again at 0.
    combo_ = since < EAT_COMBO_WINDOW ? std::min(combo_ + 1, 12) : 0;
    last_eat_ = clock_;
    const double pitch =
        1.0 + combo_ * 0.035 + rng_.randf_range(-0.04, 0.04) + (value >= 2.0 ? 0.06 : 0.0);
    start("eat", -5.0 + std::min(value, 2.0), pitch);
}

void Sfx::boost(bool on) {
    if (on == boost_on_ || !in_tree()) return;
    // Set before the mute test, so the later "off" is still seen as a change.
    boost_on_ = on;
    loop_->stop_fade();
    if (on) {
        if (muted_flag) return;
        start("boost_start", -6.0, rng_.randf_range(0.96, 1.04));
        if (loop_->stream()) {
            loop_->set_volume_db(-40.0);
            // If the hum is still fading out, the same playback carries on and only its volume
            // rises again.
            if (!loop_->is_playing()) loop_->play();
            loop_->fade_to(BOOST_LOOP_DB, 0.25);
        }
    } else if (loop_->is_playing()) {
        loop_->fade_to(-40.0, 0.22, true);
    }
}

void Sfx::stop_all() {
    if (pool_) pool_->stop_all();
    if (loop_) {
        loop_->stop_fade();
        loop_->stop();
    }
}

void Sfx::warm_up() {
    obtain();
}

void Sfx::play(std::string_view sound, double volume_db, double pitch) {
    if (Sfx* s = obtain()) s->start(std::string(sound), volume_db, pitch);
}

void Sfx::preload_path(std::string_view path) {
    Sfx* s = obtain();
    if (!s || path.empty() || s->streams_.count(path)) return;
    // A null result is stored as well, so a missing file is not looked for again; start skips such
    // entries.
    s->streams_.emplace(std::string(path), s->load(path));
}

void Sfx::play_path(std::string_view path, double volume_db, double pitch) {
    if (path.empty()) return;
    preload_path(path);
    play(path, volume_db, pitch);
}

void Sfx::eat(double value) {
    if (Sfx* s = obtain()) s->eat_sound(value);
}

void Sfx::set_boost(bool on) {
    if (Sfx* s = obtain()) s->boost(on);
}

bool Sfx::muted() {
    return muted_flag;
}

void Sfx::set_muted(bool on) {
    muted_flag = on;
    if (on) {
        // Uses instance and not obtain, so muting never creates the node.
        if (Sfx* s = instance()) s->stop_all();
    }
}

}  // namespace zibble::ui
