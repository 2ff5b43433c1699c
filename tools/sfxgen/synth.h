#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zibble::sfxgen {

// Small building blocks for synthesising short effects: a buffer of samples
// in [-1, 1] at a fixed rate, oscillators that follow a changing pitch, a
// seeded noise source and a few filters. Everything is deterministic.
inline constexpr int kRate = 22050;

struct Buffer {
    std::vector<float> s;
    explicit Buffer(double seconds) : s(static_cast<std::size_t>(seconds * kRate + 0.5), 0.0f) {}
    std::size_t size() const { return s.size(); }
    double time(std::size_t i) const { return static_cast<double>(i) / kRate; }
    double length() const { return static_cast<double>(s.size()) / kRate; }
};

// xorshift noise, white in [-1, 1).
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    float next();

  private:
    uint32_t state_;
};

// A phase accumulator: call step(frequency) once per sample.
class Phase {
  public:
    double step(double hz);  // answers the phase in turns before the step, [0, 1)
  private:
    double p_ = 0.0;
};

float sine(double turns);
float triangle(double turns);
// Soft square and saw: a few harmonics only, so they stay clean at any pitch.
float soft_square(double turns, int harmonics = 5);
float soft_saw(double turns, int harmonics = 8);

// Envelopes (t in seconds).
double exp_decay(double t, double seconds_to_minus_60db);
double attack_release(double t, double attack, double hold, double release);
double lerp(double a, double b, double t);
double exp_sweep(double from_hz, double to_hz, double t, double duration);

// One-pole filters, state kept per instance.
class LowPass {
  public:
    float run(float x, double cutoff_hz);

  private:
    float y_ = 0.0f;
};
class HighPass {
  public:
    float run(float x, double cutoff_hz);

  private:
    LowPass lp_;
};
// A two-pole band pass (resonant), for formants and metallic tones.
class BandPass {
  public:
    float run(float x, double centre_hz, double q);

  private:
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Scales the buffer to the given peak and shapes its ends (a few
// milliseconds of fade in and out) so it starts and stops without a click.
void finish(Buffer& b, double peak = 0.7, double fade_in = 0.002, double fade_out = 0.01);

// Samples as 16-bit integers.
std::vector<int16_t> to_pcm16(const Buffer& b);

}  // namespace zibble::sfxgen
