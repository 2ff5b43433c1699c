/*
 * Plays sounds through OpenAL: the engine owns the device and context, streams hold buffers of
 * samples, and players hold sources that play them. The engine keeps raw pointers to its players
 * and weak ones to its streams, so whichever side dies first can detach from the other. A buffer
 * or source of 0 means silent, and the calls on it then change only the stored state. Fades move
 * only when update is called. VoicePool shares a fixed set of players among short effects.
 */
#include "platform/audio/audio_engine.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zibble {
namespace {

constexpr int kLoopbackRate = 44100;

// The header stores the handles as void* and so needs no OpenAL headers; these casts give the
// types back.
ALCdevice* dev(void* p) {
    return static_cast<ALCdevice*>(p);
}
ALCcontext* ctx(void* p) {
    return static_cast<ALCcontext*>(p);
}

}  // namespace

// 20 dB is a factor of ten in amplitude: 0 dB gives 1.0, -20 dB gives 0.1 and -6 dB about 0.5.
double db_to_gain(double db) {
    if (!(db > -80.0)) return 0.0;  // also NaN
    return std::pow(10.0, db / 20.0);
}

// ----- the engine

AudioEngine::AudioEngine(const AudioOptions& options) {
    loopback_ = options.loopback;
    const char* name = options.device.empty() ? nullptr : options.device.c_str();
    if (loopback_) {
        // Loopback is an extension of OpenAL Soft, so its functions are looked up at run time.
        // Without both of them device_ stays null and the engine is silent.
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        render_fn_ = reinterpret_cast<void*>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        device_ = open && render_fn_ ? open(nullptr) : nullptr;
    } else {
        device_ = alcOpenDevice(name);
    }
    if (!device_) {
        std::fprintf(stderr, "[audio] no sound device%s%s: playing silently\n",
                     name ? " named " : "", name ? name : "");
        return;
    }
    const ALCint loopback_attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_SHORT_SOFT,
                                     ALC_FREQUENCY,
                                     kLoopbackRate,
                                     0};
    context_ = alcCreateContext(dev(device_), loopback_ ? loopback_attrs : nullptr);
    if (!context_ || !alcMakeContextCurrent(ctx(context_))) {
        std::fprintf(stderr, "[audio] the sound device cannot be used: playing silently\n");
        if (context_) alcDestroyContext(ctx(context_));
        alcCloseDevice(dev(device_));
        // Both handles go back to null, as make_current, has_device and the destructor judge by
        // them whether there is anything to use or free.
        context_ = nullptr;
        device_ = nullptr;
        return;
    }
    const ALCchar* dn = alcGetString(dev(device_), ALC_DEVICE_SPECIFIER);
    device_name_ = dn ? dn : "";
    loop_points_ = alIsExtensionPresent("AL_SOFT_loop_points") == AL_TRUE;
    direct_channels_ = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
    apply_master();
}

AudioEngine::~AudioEngine() {
    const bool current = make_current();
    // Sources go before buffers, because OpenAL refuses to delete a buffer that is still attached
    // to a source. Clearing engine_ makes each surviving player silent and keeps its destructor
    // away from this engine.
    for (AudioPlayer* p : players_) {
        if (current && p->source_) {
            alSourceStop(p->source_);
            alSourcei(p->source_, AL_BUFFER, 0);
            alDeleteSources(1, &p->source_);
        }
        p->source_ = 0;
        p->engine_ = nullptr;
    }
    players_.clear();
    for (auto& w : streams_) {
        if (auto s = w.lock(); s && s->buffer_) {
            if (current) alDeleteBuffers(1, &s->buffer_);
            s->buffer_ = 0;
        }
    }
    // Streams that still exist see this token expire and then leave the device alone in their
    // destructor.
    alive_.reset();
    if (context_) {
        // A context must not be current when it is destroyed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(ctx(context_));
    }
    if (device_) alcCloseDevice(dev(device_));
}

// Called before OpenAL work because al* functions act on whichever context is current. False means
// that the engine has no context and the caller must skip its OpenAL calls.
bool AudioEngine::make_current() const {
    if (!context_) return false;
    if (alcGetCurrentContext() != ctx(context_)) alcMakeContextCurrent(ctx(context_));
    return true;
}

// Returns a stream in every case. With an invalid or empty sample, no device or an OpenAL error,
// its buffer is 0 and it plays nothing, but the samples are kept.
std::shared_ptr<AudioStream> AudioEngine::load(AudioSample sample) {
    std::erase_if(streams_, [](const std::weak_ptr<AudioStream>& w) { return w.expired(); });
    ALuint buffer = 0;
    const bool valid = sample.sample_rate > 0 && (sample.channels == 1 || sample.channels == 2);
    if (valid && make_current() && !sample.pcm.empty()) {
        // Clears an older error, so that the check below sees only what these calls caused.
        alGetError();
        alGenBuffers(1, &buffer);
        const ALenum format = sample.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(buffer, format, sample.pcm.data(),
                     static_cast<ALsizei>(sample.pcm.size() * sizeof(int16_t)), sample.sample_rate);
        // Loop points are set while the buffer is new, since OpenAL Soft rejects them on a buffer
        // attached to a source. Without the extension a looping source repeats the whole buffer.
        if (sample.looping && loop_points_) {
            const ALint points[2] = {static_cast<ALint>(sample.loop_begin),
                                     static_cast<ALint>(sample.loop_end)};
            alBufferiv(buffer, AL_LOOP_POINTS_SOFT, points);
        }
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            buffer = 0;
        }
    }
    std::shared_ptr<AudioStream> s(new AudioStream(std::move(sample), buffer, alive_));
    streams_.push_back(s);
    return s;
}

// Loads a second buffer with its own loop range, so players of the given stream are not affected.
std::shared_ptr<AudioStream> AudioEngine::looping_copy(const AudioStream& stream, int64_t begin,
                                                       int64_t end) {
    AudioSample copy = stream.sample();
    copy.set_loop(begin, end);
    return load(std::move(copy));
}

std::unique_ptr<AudioPlayer> AudioEngine::create_player() {
    ALuint source = 0;
    if (make_current()) {
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            source = 0;
        } else {
            // A 2D game: every voice sits on the listener, unattenuated.
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
            alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
            if (direct_channels_) alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        }
    }
    std::unique_ptr<AudioPlayer> p(new AudioPlayer(this, source));
    // Registered even without a source, so that its fades still advance. The caller owns the
    // player, whose destructor takes this pointer out again.
    players_.push_back(p.get());
    return p;
}

void AudioEngine::set_master_volume_db(double db) {
    master_db_ = db;
    apply_master();
}

void AudioEngine::set_master_muted(bool muted) {
    master_muted_ = muted;
    apply_master();
}

// The listener's gain scales every source at once. Muting leaves master_db_ as it is, so unmuting
// brings the old volume back.
void AudioEngine::apply_master() {
    if (!make_current()) return;
    alListenerf(AL_GAIN, master_muted_ ? 0.0f : static_cast<float>(db_to_gain(master_db_)));
}

void AudioEngine::update(double delta) {
    if (!(delta > 0.0)) return;
    // A fade may stop its player, which does not change the list.
    for (AudioPlayer* p : players_)
        p->advance_fade(delta);
}

// `out` needs room for two values per frame: 441 frames are 10 ms of sound and fill 882 values.
bool AudioEngine::render(int16_t* out, int frames) {
    if (!loopback_ || !context_ || !render_fn_ || frames <= 0) return false;
    reinterpret_cast<LPALCRENDERSAMPLESSOFT>(render_fn_)(dev(device_), out, frames);
    return true;
}

// ----- streams and players

AudioStream::~AudioStream() {
    // With its engine gone the device has freed the buffer already.
    if (buffer_ && !engine_alive_.expired()) alDeleteBuffers(1, &buffer_);
}

AudioPlayer::~AudioPlayer() {
    if (!engine_) return;
    if (source_ && engine_->make_current()) {
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
    }
    std::erase(engine_->players_, this);
}

void AudioPlayer::set_stream(std::shared_ptr<const AudioStream> stream) {
    if (source_ && engine_ && engine_->make_current()) {
        // OpenAL does not let the buffer of a playing source be changed, hence the stop first.
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, stream ? static_cast<ALint>(stream->buffer()) : 0);
        alSourcei(source_, AL_LOOPING, stream && stream->looping() ? AL_TRUE : AL_FALSE);
    }
    // Replaced only after the source has let go of the old buffer: this may drop the last
    // reference to the old stream, whose destructor deletes that buffer.
    stream_ = std::move(stream);
}

void AudioPlayer::apply_gain() {
    if (source_ && engine_ && engine_->make_current()) {
        alSourcef(source_, AL_GAIN, static_cast<float>(db_to_gain(volume_db_)));
    }
}

// Does not end a running fade, which overwrites this volume at the next update.
void AudioPlayer::set_volume_db(double db) {
    volume_db_ = db;
    apply_gain();
}

void AudioPlayer::set_pitch(double pitch) {
    // std::clamp would let NaN through, so it is replaced first.
    if (!(pitch == pitch)) pitch = 1.0;  // NaN
    pitch_ = std::clamp(pitch, 0.01, 16.0);
    if (source_ && engine_ && engine_->make_current()) {
        alSourcef(source_, AL_PITCH, static_cast<float>(pitch_));
    }
}

void AudioPlayer::play() {
    if (!source_ || !stream_ || !stream_->buffer() || !engine_ || !engine_->make_current()) return;
    alSourceRewind(source_);
    alSourcePlay(source_);
}

void AudioPlayer::stop() {
    if (source_ && engine_ && engine_->make_current()) alSourceStop(source_);
}

// Asks OpenAL for the state, as a sound that does not loop ends by itself. A silent player is
// never playing.
bool AudioPlayer::is_playing() const {
    if (!source_ || !engine_ || !engine_->make_current()) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void AudioPlayer::fade_to(double target_db, double seconds, bool stop_at_end) {
    // Starts from the present volume, so a fade that replaces another continues without a jump.
    fade_from_ = volume_db_;
    fade_to_ = target_db;
    fade_stop_ = stop_at_end;
    // Zero, negative and NaN durations take effect at once; fade_total_, the divisor in
    // advance_fade, is therefore positive whenever a fade runs.
    if (!(seconds > 0.0)) {
        fade_left_ = 0.0;
        set_volume_db(target_db);
        if (stop_at_end) stop();
        return;
    }
    fade_total_ = seconds;
    fade_left_ = seconds;
}

void AudioPlayer::stop_fade() {
    fade_left_ = 0.0;
}

void AudioPlayer::advance_fade(double delta) {
    if (fade_left_ <= 0.0) return;
    fade_left_ -= delta;
    if (fade_left_ <= 0.0) {
        // The last step sets the exact target, so a long frame cannot overshoot it.
        fade_left_ = 0.0;
        set_volume_db(fade_to_);
        if (fade_stop_) stop();
        return;
    }
    // From 0 to -20 dB over 2 s: after 0.5 s, 1.5 s are left, t is 0.25 and the volume is -5 dB.
    const double t = 1.0 - fade_left_ / fade_total_;
    set_volume_db(fade_from_ + (fade_to_ - fade_from_) * t);
}

// ----- the voice pool

VoicePool::VoicePool(AudioEngine& engine, std::size_t count) {
    // At least one voice, as next() divides by the count and must return a voice.
    if (count == 0) count = 1;
    for (std::size_t i = 0; i < count; ++i)
        voices_.push_back(engine.create_player());
}

// With four voices, the cursor at 2 and only voice 2 playing, voice 3 is returned and the cursor
// wraps to 0. The voice keeps the stream, volume, pitch and fade of its last use, so the caller
// sets what matters.
AudioPlayer& VoicePool::next() {
    const std::size_t n = voices_.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (cursor_ + k) % n;
        if (!voices_[i]->is_playing()) {
            cursor_ = (i + 1) % n;
            return *voices_[i];
        }
    }
    AudioPlayer& taken = *voices_[cursor_];
    cursor_ = (cursor_ + 1) % n;
    return taken;
}

void VoicePool::stop_all() {
    for (auto& v : voices_)
        v->stop();
}

}  // namespace zibble

namespace zibble {
namespace {
// Not owned: whoever installs an engine must set this back to null before destroying it.
AudioEngine* g_app_audio = nullptr;
}  // namespace

AudioEngine* app_audio() {
    return g_app_audio;
}
void set_app_audio(AudioEngine* engine) {
    g_app_audio = engine;
}

}  // namespace zibble
