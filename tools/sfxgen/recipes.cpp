// The game's sounds, synthesised. Each recipe is a short formula in time:
// oscillators whose pitch follows a curve, noise through filters, and
// envelopes. Tweak the numbers here and regenerate assets/sfx with sfxgen.
#include "recipes.h"

#include <cmath>

namespace zibble::sfxgen {
namespace {

// A plucked or struck note added into a buffer: a sine with a touch of its
// octave, decaying from `start`.
void add_note(Buffer& b, double start, double hz, double decay, double gain, double bright = 0.3) {
    // The phase moves only once the note has begun, so every note starts at phase 0 wherever it
    // sits in the buffer. The result is added, so notes can overlap.
    Phase p;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = b.time(i) - start;
        if (t < 0.0) continue;
        const double ph = p.step(hz);
        // The 3 ms ramp softens the onset of a note that starts in mid-buffer, where the fades of
        // finish() do not reach.
        const double env = exp_decay(t, decay) * std::min(1.0, t / 0.003);
        b.s[i] += static_cast<float>(gain * env * (sine(ph) + bright * sine(2.0 * ph)));
    }
}

// A brassy note: a soft saw through a band pass that opens with the note.
void add_brass(Buffer& b, double start, double hz, double length, double gain) {
    // The envelope rises for 0.02 s, holds until `length` and is silent 0.08 s later, which is
    // where the loop stops adding. `length` must be at least 0.02, or the hold would be negative.
    Phase p;
    BandPass bp;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = b.time(i) - start;
        if (t < 0.0 || t > length + 0.08) continue;
        const double vib = 1.0 + 0.006 * std::sin(6.283 * 5.5 * t);
        const double ph = p.step(hz * vib);
        const double env = attack_release(t, 0.02, length - 0.02, 0.08);
        // The centre reaches 2200 Hz after 80 ms and stays there, because lerp clamps its
        // position.
        const double open = lerp(900.0, 2200.0, t / 0.08);
        const float x = soft_saw(ph, 10);
        b.s[i] += static_cast<float>(gain * env * (0.6 * x + 0.8 * bp.run(x, open, 0.9)));
    }
}

// The pitch climbs by equal ratios for 50 ms and then holds at 980 Hz; halfway, at 25 ms, it is
// about 714 Hz.
Buffer eat() {
    Buffer b(0.09);
    Phase p;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = b.time(i);
        const double hz = exp_sweep(520.0, 980.0, t, 0.05);
        const double ph = p.step(hz);
        b.s[i] = static_cast<float>(exp_decay(t, 0.08) * (sine(ph) + 0.25 * triangle(2.0 * ph)));
    }
    finish(b, 0.6);
    return b;
}

// Three rising notes start 45 ms apart over a faint hiss. The last starts at 0.09 s and is 60 dB
// down at 0.44 s, before the buffer ends.
Buffer golden() {
    Buffer b(0.5);
    const double notes[] = {1318.5, 1760.0, 2637.0};
    for (int k = 0; k < 3; ++k)
        add_note(b, 0.045 * k, notes[k], 0.35, 0.5, 0.15);
    Noise n(7);
    HighPass hp;
    for (size_t i = 0; i < b.size(); ++i)
        b.s[i] += static_cast<float>(0.05 * exp_decay(b.time(i), 0.2) * hp.run(n.next(), 5000.0));
    finish(b, 0.6);
    return b;
}

// The envelope stages add up to the buffer's length (0.04 + 0.12 + 0.16 = 0.32), so change them
// together. The factor 1 - u fades the tone out under the noise.
Buffer boost_start() {
    Buffer b(0.32);
    Noise n(11);
    BandPass bp;
    Phase p;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = b.time(i);
        const double u = t / b.length();
        const double env = attack_release(t, 0.04, 0.12, 0.16);
        const double whoosh = bp.run(n.next(), exp_sweep(400.0, 2600.0, t, 0.3), 1.2);
        const double hz = exp_sweep(140.0, 320.0, t, 0.28);
        b.s[i] =
            static_cast<float>(env * (0.9 * whoosh + 0.35 * (1.0 - u) * soft_saw(p.step(hz), 6)));
    }
    finish(b, 0.6);
    return b;
}

// One second that loops without a seam: every partial and the tremolo make
// whole cycles in the second.
Buffer boost_loop() {
    // Frequencies here must be whole numbers of Hz. The long value of two pi matters too: with the
    // rounded 6.283 used elsewhere, the 442 Hz partial would be about 0.08 radians off at the
    // seam.
    Buffer b(1.0);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = b.time(i);
        const double trem = 0.8 + 0.2 * std::sin(6.283185307179586 * 8.0 * t);
        double v = 0.55 * std::sin(6.283185307179586 * 110.0 * t) +
                   0.30 * std::sin(6.283185307179586 * 165.0 * t) +
                   0.22 * std::sin(6.283185307179586 * 220.0 * t) +
                   0.10 * std::sin(6.283185307179586 * 331.0 * t) +
                   0.06 * std::sin(6.283185307179586 * 442.0 * t);
        b.s[i] = static_cast<float>(trem * v);
    }
    // No fades: the defaults would make the level dip at each turn of the loop.
    finish(b, 0.5, 0.0, 0.0);
    return b;
}

Buffer power_pick() {
    Buffer b(0.42);
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    for (int k = 0; k < 4; ++k) {
        // A fresh phase for each note lets it start from 0 under its 4 ms ramp; the last note
        // rings about twice as long as the others.
        Phase p;
        for (size_t i = 0; i < b.size(); ++i) {
            const double t = b.time(i) - 0.055 * k;
            if (t < 0.0) continue;
            const double env = exp_decay(t, k == 3 ? 0.3 : 0.14) * std::min(1.0, t / 0.004);
            b.s[i] += static_cast<float>(0.45 * env * soft_square(p.step(notes[k]), 4));
        }
    }
    finish(b, 0.6);
    return b;
}

// Three falling notes, 70 ms apart. The last is 60 dB down at 0.14 + 0.16 = 0.30 s, inside the
// 0.36 s buffer.
Buffer power_end() {
    Buffer b(0.36);
    const double notes[] = {783.99, 587.33, 392.0};
    for (int k = 0; k < 3; ++k)
        add_note(b, 0.07 * k, notes[k], 0.16, 0.5, 0.4);
    finish(b, 0.55);
    return b;
}

Buffer death() {
    Buffer b(0.7);
    Phase p, q;
    Noise n(23);
    LowPass lp;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = b.time(i);
        const double hz = exp_sweep(420.0, 70.0, t, 0.6);
        const double env = attack_release(t, 0.01, 0.35, 0.34);
        // The lower octave needs a phase of its own. Doubling a wrapped phase is harmless, but
        // halving one would jump from half a turn back to 0 at each wrap.
        const double wah = soft_saw(p.step(hz), 8) * 0.6 + sine(q.step(hz * 0.5)) * 0.4;
        const double crunch = lp.run(n.next(), 900.0) * exp_decay(t, 0.15);
        // The noise stays outside the envelope because it has its own, quicker decay.
        b.s[i] = static_cast<float>(env * wah + 1.2 * crunch);
    }
    finish(b, 0.7);
    return b;
}

Buffer kill() {
    Buffer b(0.45);
    Phase thump;
    Noise n(31);
    HighPass hp;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = b.time(i);
        const double low = sine(thump.step(exp_sweep(170.0, 45.0, t, 0.12))) * exp_decay(t, 0.25);
        const double click = hp.run(n.next(), 2500.0) * exp_decay(t, 0.03);
        b.s[i] = static_cast<float>(0.9 * low + 0.6 * click);
    }
    // These notes must follow the loop, which assigns its samples and would wipe out what was
    // added before. Their 30 ms delay lets the thump and click sound first.
    add_note(b, 0.03, 880.0, 0.3, 0.25);
    add_note(b, 0.03, 1318.5, 0.3, 0.2);
    finish(b, 0.7);
    return b;
}

// Each short note rings 0.17 s but the next starts after 0.11 s, so they overlap. The last one
// ends at 0.22 + 0.45 + 0.08 = 0.75 s, exactly the buffer's length, with a quiet note an octave
// above it.
Buffer revenge() {
    Buffer b(0.75);
    add_brass(b, 0.00, 392.0, 0.09, 0.5);
    add_brass(b, 0.11, 523.25, 0.09, 0.5);
    add_brass(b, 0.22, 783.99, 0.45, 0.55);
    add_note(b, 0.22, 1567.98, 0.4, 0.12);
    finish(b, 0.65);
    return b;
}

Buffer click() {
    Buffer b(0.04);
    Phase p;
    Noise n(3);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = b.time(i);
        b.s[i] = static_cast<float>(exp_decay(t, 0.03) * (sine(p.step(1900.0)) + 0.3 * n.next()));
    }
    // Shorter fades than the defaults, whose 10 ms at the end would take a quarter of this 40 ms
    // sound.
    finish(b, 0.5, 0.0005, 0.004);
    return b;
}

Buffer countdown_tick() {
    Buffer b(0.1);
    // Two phases, since the upper tone is about 1.5 times the lower: scaling one wrapped phase by
    // a fraction would jump at every wrap.
    Phase a, c;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = b.time(i);
        b.s[i] = static_cast<float>(exp_decay(t, 0.07) *
                                    (sine(a.step(1046.5)) + 0.5 * sine(c.step(1568.0))));
    }
    finish(b, 0.55, 0.001, 0.006);
    return b;
}

// The chord is strummed, its notes 20 ms apart, and the last is 60 dB down at 0.08 + 1.1 = 1.18 s
// of 1.2.
Buffer round_end() {
    Buffer b(1.2);
    const double chord[] = {261.63, 329.63, 392.0, 523.25, 659.25};
    for (int k = 0; k < 5; ++k)
        add_note(b, 0.02 * k, chord[k], 1.1, 0.3, 0.5);
    Phase gong;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = b.time(i);
        // Added to the chord, not assigned. The tone lies an octave below the lowest note and
        // swells by 30% three times a second.
        b.s[i] += static_cast<float>(0.35 * exp_decay(t, 1.0) * sine(gong.step(130.81)) *
                                     (1.0 + 0.3 * std::sin(6.283 * 3.0 * t)));
    }
    finish(b, 0.65);
    return b;
}

// A falling sine gives the weight and a noise burst the contact; the burst is 60 dB down after 50
// ms, the sine after 160 ms.
Buffer punch() {
    Buffer b(0.24);
    Phase p;
    Noise n(41);
    LowPass lp;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = b.time(i);
        const double body = sine(p.step(exp_sweep(220.0, 60.0, t, 0.08))) * exp_decay(t, 0.16);
        const double smack = lp.run(n.next(), 3000.0) * exp_decay(t, 0.05);
        b.s[i] = static_cast<float>(body + 1.1 * smack);
    }
    finish(b, 0.7);
    return b;
}

Buffer boom() {
    Buffer b(1.4);
    Phase p;
    Noise n(53);
    LowPass lp1, lp2;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = b.time(i);
        const double cutoff = exp_sweep(2400.0, 180.0, t, 1.0);
        // Two low passes in series cut the highs more steeply than one. Both follow the same
        // falling cutoff, about 657 Hz at half a second, and each needs its own state.
        const double rumble = lp2.run(lp1.run(n.next(), cutoff), cutoff) * exp_decay(t, 1.3);
        const double drop = sine(p.step(exp_sweep(90.0, 32.0, t, 0.8))) * exp_decay(t, 0.9);
        b.s[i] = static_cast<float>(2.2 * rumble + 0.8 * drop);
    }
    finish(b, 0.75, 0.001, 0.05);
    return b;
}

// --- emote sounds ---

// A vowel-like buzz: a saw through two formant band passes.
float voice(Phase& p, BandPass& f1, BandPass& f2, double hz, double formant1, double formant2) {
    // The phase and both filters carry state between calls, so a caller keeps one set for the
    // whole sound and calls this once per sample. Both filters hear the same saw.
    const float x = soft_saw(p.step(hz), 14);
    return 0.8f * f1.run(x, formant1, 5.0) + 0.5f * f2.run(x, formant2, 6.0);
}

Buffer taunt_nom() {
    Buffer b(0.5);
    Phase p;
    BandPass f1, f2;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = b.time(i);
        // The time within a bite restarts every 0.22 s, and the test against 0.44 silences the
        // third, cut-off bite. At t = 0.27 the second bite is 0.05 s old and its first formant
        // stands at 475 Hz.
        const double local = std::fmod(t, 0.22);
        const double env = t < 0.44 ? attack_release(local, 0.02, 0.09, 0.07) : 0.0;
        const double f = lerp(300.0, 650.0, local / 0.1);  // "n" opening into "o"
        // The comparison counts as 0 or 1, so the second bite is sung at 160 Hz instead of 180.
        b.s[i] = static_cast<float>(env * voice(p, f1, f2, 180.0 - 20.0 * (t > 0.22), f, 1000.0));
    }
    finish(b, 0.65);
    return b;
}

Buffer taunt_raspberry() {
    Buffer b(0.65);
    Phase p;
    Noise n(61);
    LowPass lp;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = b.time(i);
        // The slow wobble and a new random offset for each sample keep the pitch between 67 and
        // 103 Hz. The same noise source is read again below, so adding or dropping a read changes
        // the whole sound.
        const double hz = 85.0 + 12.0 * std::sin(6.283 * 7.0 * t) + 6.0 * n.next();
        const double buzz = soft_saw(p.step(hz), 20);
        const double env = attack_release(t, 0.03, 0.45, 0.15);
        b.s[i] =
            static_cast<float>(env * (lp.run(static_cast<float>(buzz), 1400.0) + 0.15 * n.next()));
    }
    finish(b, 0.65);
    return b;
}

Buffer taunt_trombone() {
    Buffer b(1.5);
    const double notes[] = {293.66, 277.18, 261.63};
    for (int k = 0; k < 3; ++k)
        add_brass(b, 0.26 * k, notes[k] * 0.5, 0.2, 0.55);
    // The last, long "waaah" with a wide vibrato sagging down.
    Phase p;
    BandPass bp;
    for (size_t i = 0; i < b.size(); ++i) {
        // The fourth note takes its turn in the same rhythm: 3 × 0.26 = 0.78 s. Its envelope lasts
        // 0.68 s and so ends at 1.46 s, just inside the buffer.
        const double t = b.time(i) - 0.78;
        if (t < 0.0) continue;
        const double hz = 123.47 * (1.0 - 0.04 * t) * (1.0 + 0.02 * std::sin(6.283 * 6.0 * t));
        const double env = attack_release(t, 0.03, 0.45, 0.2);
        const float x = soft_saw(p.step(hz), 10);
        b.s[i] +=
            static_cast<float>(0.55 * env * (0.6 * x + 0.8 * bp.run(x, lerp(700, 1600, t), 0.9)));
    }
    finish(b, 0.65);
    return b;
}

Buffer taunt_laugh() {
    Buffer b(0.8);
    Phase p;
    BandPass f1, f2;
    Noise n(71);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = b.time(i);
        // k numbers the syllables of 0.16 s. Four are voiced, each 25 Hz lower than the one before
        // (330, 305, 280, 255), and from 0.64 s on the buffer is silent.
        const int k = static_cast<int>(t / 0.16);
        const double local = t - 0.16 * k;
        const double env = k < 4 ? attack_release(local, 0.01, 0.05, 0.06) : 0.0;
        const double hz = 330.0 - 25.0 * k;
        // With an attack of 0 the breath starts at full level, then is gone after 25 ms, ahead of
        // most of the voiced part.
        const double breath = 0.25 * n.next() * attack_release(local, 0.0, 0.015, 0.01);
        b.s[i] = static_cast<float>(env * voice(p, f1, f2, hz, 550.0, 1800.0) + breath * (k < 4));
    }
    finish(b, 0.65);
    return b;
}

// Three short notes lead to a held pair at 0.39 s, topped by a faint note an octave above. The
// brass ends at 1.02 s, leaving a little silence.
Buffer taunt_fanfare() {
    Buffer b(1.1);
    add_brass(b, 0.00, 523.25, 0.11, 0.45);
    add_brass(b, 0.13, 659.25, 0.11, 0.45);
    add_brass(b, 0.26, 783.99, 0.11, 0.45);
    add_brass(b, 0.39, 1046.5, 0.55, 0.5);
    add_brass(b, 0.39, 659.25, 0.55, 0.3);
    add_note(b, 0.39, 2093.0, 0.5, 0.08);
    finish(b, 0.65);
    return b;
}

Buffer taunt_kaching() {
    Buffer b(0.7);
    Noise n(83);
    HighPass hp;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = b.time(i);
        b.s[i] = static_cast<float>(0.7 * hp.run(n.next(), 1800.0) * exp_decay(t, 0.05));
    }
    // The bell: inharmonic partials ring like metal.
    const double partials[] = {2637.0, 3520.0, 4186.0, 5274.0};
    for (int k = 0; k < 4; ++k) {
        // Two strikes, the second 0.1 s later and 6% higher. Higher partials are quieter and die
        // sooner, and a brightness of 0 leaves out the octave that would make them sound like
        // plain notes.
        add_note(b, 0.06, partials[k], 0.6 - 0.1 * k, 0.3 / (k + 1), 0.0);
        add_note(b, 0.16, partials[k] * 1.06, 0.55 - 0.1 * k, 0.25 / (k + 1), 0.0);
    }
    finish(b, 0.6);
    return b;
}

Buffer taunt_tick() {
    Buffer b(0.9);
    for (int k = 0; k < 4; ++k) {
        const double hz = k % 2 == 0 ? 2200.0 : 1650.0;  // tick, tock
        Phase p;
        // Each tick has its own seed, so the four bursts of noise differ yet come out the same on
        // every run.
        Noise n(90 + k);
        for (size_t i = 0; i < b.size(); ++i) {
            const double t = b.time(i) - 0.22 * k;
            if (t < 0.0) continue;
            const double env = exp_decay(t, 0.04);
            b.s[i] += static_cast<float>(env * (sine(p.step(hz)) + 0.4 * n.next()));
        }
    }
    finish(b, 0.6);
    return b;
}

Buffer taunt_zoom() {
    Buffer b(0.65);
    Noise n(97);
    BandPass bp;
    Phase p;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = b.time(i);
        const double u = t / b.length();
        // Passing by: rises, peaks at a third of the way, then falls (a Doppler dip).
        const double hz =
            u < 0.35 ? exp_sweep(500.0, 1400.0, u, 0.35) : exp_sweep(1400.0, 350.0, u - 0.35, 0.65);
        // The three stages fill the 0.65 s buffer exactly. The sweeps above run on u, the fraction
        // of that length, so their durations are fractions too, and both meet at 1400 Hz.
        const double env = attack_release(t, 0.12, 0.08, 0.45);
        b.s[i] = static_cast<float>(
            env * (bp.run(n.next(), hz * 2.0, 1.5) + 0.3 * soft_saw(p.step(hz * 0.25), 6)));
    }
    finish(b, 0.65);
    return b;
}

Buffer taunt_boing() {
    Buffer b(0.8);
    Phase p;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = b.time(i);
        const double wobble = std::sin(6.283 * 11.0 * t) * exp_decay(t, 0.7);
        // The base pitch springs from 180 to 342 Hz in 50 ms, while the wobble bends it by up to a
        // quarter either way and dies out.
        const double hz = 180.0 * (1.0 + 0.9 * std::min(1.0, t / 0.05)) * (1.0 + 0.25 * wobble);
        const double ph = p.step(hz);
        b.s[i] = static_cast<float>(exp_decay(t, 0.75) * (sine(ph) + 0.35 * triangle(2.0 * ph)));
    }
    finish(b, 0.65);
    return b;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. sfxgen
// names each file after its entry, so names must be unique or a later sound overwrites an earlier
// one.
const std::vector<Recipe>& recipes() {
    static const std::vector<Recipe> all = {
        {"eat", eat},
        {"golden", golden},
        {"boost_start", boost_start},
        {"boost_loop", boost_loop},
        {"power_pick", power_pick},
        {"power_end", power_end},
        {"death", death},
        {"kill", kill},
        {"revenge", revenge},
        {"click", click},
        {"countdown_tick", countdown_tick},
        {"round_end", round_end},
        {"punch", punch},
        {"boom", boom},
        {"taunt_nom", taunt_nom},
        {"taunt_raspberry", taunt_raspberry},
        {"taunt_trombone", taunt_trombone},
        {"taunt_laugh", taunt_laugh},
        {"taunt_fanfare", taunt_fanfare},
        {"taunt_kaching", taunt_kaching},
        {"taunt_tick", taunt_tick},
        {"taunt_zoom", taunt_zoom},
        {"taunt_boing", taunt_boing},
    };
    return all;
}

}  // namespace zibble::sfxgen
