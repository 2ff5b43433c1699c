#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_sample.h"

namespace zibble {

class AudioEngine;

// Decibels to a linear gain; −80 dB and below is silence.
double db_to_gain(double db);

// A sound loaded for playing (kept with its samples, so a looping copy can be
// made later). Streams and players may outlive their engine; they are then
// silent.
class AudioStream {
  public:
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    const AudioSample& sample() const { return sample_; }
    bool looping() const { return sample_.looping; }
    double length_seconds() const { return sample_.length_seconds(); }
    unsigned buffer() const { return buffer_; }  // 0 when silent

  private:
    friend class AudioEngine;
    AudioStream(AudioSample sample, unsigned buffer, std::weak_ptr<char> engine_alive)
        : sample_(std::move(sample)), buffer_(buffer), engine_alive_(std::move(engine_alive)) {}
    AudioSample sample_;
    unsigned buffer_ = 0;
    std::weak_ptr<char> engine_alive_;
};

// One voice: plays one stream at a volume (dB) and a pitch (playback-rate
// factor) on the master bus. A looping stream plays until stopped.
class AudioPlayer {
  public:
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    void set_stream(std::shared_ptr<const AudioStream> stream);
    const std::shared_ptr<const AudioStream>& stream() const { return stream_; }
    void set_volume_db(double db);
    double volume_db() const { return volume_db_; }
    // Clamped to [0.01, 16].
    void set_pitch(double pitch);
    double pitch() const { return pitch_; }

    // Starts the stream from its beginning (restarts it when playing).
    void play();
    void stop();
    bool is_playing() const;

    // Moves the volume linearly in decibels to target over seconds (advanced
    // by AudioEngine::update); with stop_at_end the player stops on arrival.
    // A new fade replaces a running one.
    void fade_to(double target_db, double seconds, bool stop_at_end = false);
    // Ends a running fade where it stands.
    void stop_fade();
    bool fading() const { return fade_left_ > 0.0; }

  private:
    friend class AudioEngine;
    AudioPlayer(AudioEngine* engine, unsigned source) : engine_(engine), source_(source) {}
    void apply_gain();
    void advance_fade(double delta);

    AudioEngine* engine_;
    unsigned source_ = 0;  // 0 when silent
    std::shared_ptr<const AudioStream> stream_;
    double volume_db_ = 0.0;
    double pitch_ = 1.0;
    double fade_from_ = 0.0;
    double fade_to_ = 0.0;
    double fade_total_ = 0.0;
    double fade_left_ = 0.0;
    bool fade_stop_ = false;
};

struct AudioOptions {
    // The output device by name; empty for the system's default.
    std::string device;
    // Render into memory on demand (render()) instead of to a device: tests
    // check the mixed samples this way. Stereo 16-bit at 44.1 kHz.
    bool loopback = false;
};

// The sound output: OpenAL Soft with one context. When no device can be
// opened the engine is silent: everything works and nothing sounds.
class AudioEngine {
  public:
    explicit AudioEngine(const AudioOptions& options = {});
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    bool has_device() const { return context_ != nullptr; }
    const std::string& device_name() const { return device_name_; }
    bool has_loop_points() const { return loop_points_; }

    std::shared_ptr<AudioStream> load(AudioSample sample);
    // A copy of a stream that loops forward over [begin, end) in sample frames
    // (the whole sound for an empty range).
    std::shared_ptr<AudioStream> looping_copy(const AudioStream& stream, int64_t begin = 0,
                                              int64_t end = 0);
    std::unique_ptr<AudioPlayer> create_player();

    // The master bus.
    void set_master_volume_db(double db);
    double master_volume_db() const { return master_db_; }
    void set_master_muted(bool muted);
    bool master_muted() const { return master_muted_; }

    // Advances the fades of every player; call once a frame (also while the
    // game is paused).
    void update(double delta);

    // Loopback only: mixes frames of stereo 16-bit output into out.
    bool render(int16_t* out, int frames);

  private:
    friend class AudioPlayer;
    void apply_master();
    bool make_current() const;

    void* device_ = nullptr;   // ALCdevice*
    void* context_ = nullptr;  // ALCcontext*
    bool loopback_ = false;
    bool loop_points_ = false;
    bool direct_channels_ = false;
    void* render_fn_ = nullptr;
    std::string device_name_;
    double master_db_ = 0.0;
    bool master_muted_ = false;
    std::vector<AudioPlayer*> players_;
    std::vector<std::weak_ptr<AudioStream>> streams_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// A fixed set of voices for one-shot effects, handed out in turn: the first
// voice that is not playing, looking from the cursor on in cyclic order (the
// cursor then moves past it); when every voice plays, the voice at the
// cursor is taken (its sound is cut) and the cursor moves on by one.
class VoicePool {
  public:
    VoicePool(AudioEngine& engine, std::size_t count);

    AudioPlayer& next();
    std::size_t size() const { return voices_.size(); }
    AudioPlayer& voice(std::size_t index) { return *voices_[index]; }
    std::size_t cursor() const { return cursor_; }
    void stop_all();

  private:
    std::vector<std::unique_ptr<AudioPlayer>> voices_;
    std::size_t cursor_ = 0;
};

}  // namespace zibble

namespace zibble {

// The client's sound output, installed by the client at start-up (null in
// the room server and in tests that install none).
AudioEngine* app_audio();
void set_app_audio(AudioEngine* engine);

}  // namespace zibble
