/*
 * Supplies the sample-by-sample arithmetic from which sounds are built at a fixed rate. A phase
 * counted in turns feeds the waveform functions, envelopes scale the result by time, and filters
 * take one sample per call and remember earlier ones, so samples must reach them in order. Once a
 * buffer is filled, finish sets its level and shapes its ends, and to_pcm16 turns it into
 * integers.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace zibble::sfxgen {
namespace {
constexpr double kTwoPi = 6.283185307179586;
}

float Noise::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The top 24 bits fit a float exactly: 0 gives -1 and 16777215 gives just under 1.
    return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
}

double Phase::step(double hz) {
    const double before = p_;
    p_ += hz / kRate;
    p_ -= std::floor(p_);
    return before;
}

float sine(double turns) {
    return static_cast<float>(std::sin(kTwoPi * turns));
}

float triangle(double turns) {
    const double f = turns - std::floor(turns);
    return static_cast<float>(f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f);
}

float soft_square(double turns, int harmonics) {
    double v = 0.0;
    for (int k = 0; k < harmonics; ++k) {
        const int n = 2 * k + 1;
        v += std::sin(kTwoPi * turns * n) / n;
    }
    return static_cast<float>(v * 4.0 / 3.14159265358979 * 0.8);
}

float soft_saw(double turns, int harmonics) {
    double v = 0.0;
    for (int n = 1; n <= harmonics; ++n)
        v += std::sin(kTwoPi * turns * n) / n;
    return static_cast<float>(v * 0.55);
}

double exp_decay(double t, double seconds_to_minus_60db) {
    if (t < 0.0) return 0.0;
    // 6.907755 is ln 1000, so the level is 0.001 when t reaches the given time.
    return std::exp(-6.907755 * t / seconds_to_minus_60db);
}

// Each stage takes its length off t. With stages 0.02, 0.09 and 0.07, t = 0.145 is 0.035 into the
// release and gives 0.5. An attack of 0 never reaches the division.
double attack_release(double t, double attack, double hold, double release) {
    if (t < 0.0) return 0.0;
    if (t < attack) return t / attack;
    t -= attack;
    if (t < hold) return 1.0;
    t -= hold;
    if (t < release) return 1.0 - t / release;
    return 0.0;
}

double lerp(double a, double b, double t) {
    return a + (b - a) * std::clamp(t, 0.0, 1.0);
}

double exp_sweep(double from_hz, double to_hz, double t, double duration) {
    const double u = std::clamp(t / duration, 0.0, 1.0);
    return from_hz * std::pow(to_hz / from_hz, u);
}

float LowPass::run(float x, double cutoff_hz) {
    const double a = 1.0 - std::exp(-kTwoPi * std::max(cutoff_hz, 1.0) / kRate);
    y_ += static_cast<float>(a * (x - y_));
    return y_;
}

float HighPass::run(float x, double cutoff_hz) {
    return x - lp_.run(x, cutoff_hz);
}

float BandPass::run(float x, double centre_hz, double q) {
    // Constant 0 dB peak gain band pass (RBJ cookbook).
    const double w = kTwoPi * std::clamp(centre_hz, 20.0, kRate * 0.45) / kRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0;
    const double a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
    const double y = b0 * x + b2 * x2_ - a1 * y1_ - a2 * y2_;
    // The older values must move first, or the newer ones would overwrite them.
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
}

void finish(Buffer& b, double peak, double fade_in, double fade_out) {
    float top = 0.0f;
    for (float v : b.s)
        top = std::max(top, std::fabs(v));
    // A silent buffer gets a gain of 0 instead of a division by zero.
    const float gain = top > 0.0f ? static_cast<float>(peak / top) : 0.0f;
    const size_t n = b.size();
    const size_t in = static_cast<size_t>(fade_in * kRate);
    const size_t out = static_cast<size_t>(fade_out * kRate);
    for (size_t i = 0; i < n; ++i) {
        float g = gain;
        if (i < in) g *= static_cast<float>(i) / in;
        // Written as a sum because n - out would wrap round in a buffer shorter than its fade.
        if (out > 0 && i + out >= n) g *= static_cast<float>(n - 1 - i) / out;
        b.s[i] *= g;
    }
}

std::vector<int16_t> to_pcm16(const Buffer& b) {
    std::vector<int16_t> out(b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        // Clamped before scaling, so the result always fits 16 bits: -1 becomes -32767.
        const double v = std::clamp(static_cast<double>(b.s[i]), -1.0, 1.0);
        out[i] = static_cast<int16_t>(std::lround(v * 32767.0));
    }
    return out;
}

}  // namespace zibble::sfxgen
