#include "sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace content::synth {
namespace {

using platform::SoundSamples;

constexpr float kRate = static_cast<float>(platform::kSoundSampleRate);
constexpr float kTwoPi = 6.28318530718f;

// A small generator of its own (xorshift): the synthesis never draws from
// the game's random numbers.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    float Next() {  // uniform in -1..1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ >> 8) / 8388608.f - 1.f;
    }

private:
    std::uint32_t state_;
};

// One-pole filters: enough to shape noise into bands.
class LowPass {
public:
    explicit LowPass(float cutoffHz) : k_(1.f - std::exp(-kTwoPi * cutoffHz / kRate)) {}
    float operator()(float x) { return y_ += (x - y_) * k_; }

private:
    float k_, y_ = 0;
};
class HighPass {
public:
    explicit HighPass(float cutoffHz) : low_(cutoffHz) {}
    float operator()(float x) { return x - low_(x); }

private:
    LowPass low_;
};

SoundSamples Blank(float seconds) { return SoundSamples(static_cast<std::size_t>(seconds * kRate), 0.f); }
float TimeOf(std::size_t i) { return static_cast<float>(i) / kRate; }
float Sine(float hz, float t) { return std::sin(kTwoPi * hz * t); }

SoundSamples Normalized(SoundSamples s, float peak = 0.9f) {
    float top = 0;
    for (float v : s) top = std::max(top, std::fabs(v));
    if (top > 0)
        for (float& v : s) v *= peak / top;
    return s;
}

// A short fade at both ends of a one-shot, so it starts and stops without a click.
SoundSamples Faded(SoundSamples s, float seconds = 0.004f) {
    const std::size_t n = std::min(s.size() / 2, static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < n; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(n);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
    return s;
}

}  // namespace

SoundSamples Hum() {
    SoundSamples s = Blank(1.f);
    Noise noise(11);
    LowPass rumble(180);
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = TimeOf(i);
        s[i] = 0.3f * Sine(50, t) + Sine(100, t) + 0.5f * Sine(200, t) + 0.25f * Sine(300, t) +
               0.12f * Sine(400, t) + 0.6f * rumble(noise.Next());
    }
    return Normalized(std::move(s));
}

SoundSamples Grind() {
    SoundSamples s = Blank(1.f);
    Noise noise(23);
    HighPass cutLow(300);
    LowPass cutHigh(3200);
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = TimeOf(i);
        // A buzzing saw at 180 Hz (a whole number of cycles per loop) under
        // gritty noise that flutters 23 times a second.
        float phase = std::fmod(180.f * t, 1.f);
        float saw = 2.f * phase - 1.f;
        float grit = cutHigh(cutLow(noise.Next()));
        float flutter = 0.55f + 0.45f * std::fabs(Sine(23, t));
        s[i] = 0.35f * saw + 1.6f * grit * flutter;
    }
    return Normalized(std::move(s));
}

SoundSamples Spark() {
    SoundSamples s = Blank(0.4f);
    Noise noise(37), chance(41);
    HighPass bright(1800);
    float burst = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = TimeOf(i);
        // Crackles come often at first and thin out.
        float rate = 0.004f * std::exp(-t / 0.12f);
        if ((chance.Next() * 0.5f + 0.5f) < rate) burst = 0.6f + 0.4f * (chance.Next() * 0.5f + 0.5f);
        burst *= 0.9965f;
        s[i] = bright(noise.Next()) * burst;
    }
    return Faded(Normalized(std::move(s)));
}

SoundSamples Scrub() {
    SoundSamples s = Blank(0.5f);
    Noise noise(53);
    HighPass cutLow(250);
    LowPass cutHigh(1600);
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = TimeOf(i);
        // Four strokes in the half second: swelling and fading like a hand going back and forth.
        float stroke = Sine(4, t);
        s[i] = cutHigh(cutLow(noise.Next())) * (0.25f + 0.75f * stroke * stroke);
    }
    return Normalized(std::move(s));
}

SoundSamples Chime() {
    SoundSamples s = Blank(1.6f);
    struct Partial {
        float hz, amp, decay, start;
    };
    const Partial partials[] = {{1318.5f, 1.f, 0.55f, 0}, {2637.f, 0.35f, 0.25f, 0}, {3955.f, 0.15f, 0.12f, 0},
                                {1760.f, 0.9f, 0.6f, 0.14f}, {3520.f, 0.3f, 0.25f, 0.14f}};
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = TimeOf(i);
        for (const Partial& p : partials)
            if (t >= p.start) {
                float u = t - p.start;
                float attack = std::min(1.f, u / 0.003f);
                s[i] += p.amp * attack * std::exp(-u / p.decay) * Sine(p.hz, u);
            }
    }
    return Faded(Normalized(std::move(s)), 0.01f);
}

SoundSamples Coin() {
    SoundSamples s = Blank(0.3f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = TimeOf(i);
        float first = std::exp(-t / 0.06f) * (Sine(2093, t) + 0.6f * Sine(3136, t));
        float u = t - 0.045f;
        float second = u > 0 ? 0.7f * std::exp(-u / 0.08f) * (Sine(2637, u) + 0.5f * Sine(3951, u)) : 0.f;
        s[i] = first + second;
    }
    return Faded(Normalized(std::move(s)));
}

SoundSamples Tick() {
    SoundSamples s = Blank(0.05f);
    Noise noise(67);
    HighPass bright(2000);
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = TimeOf(i);
        s[i] = std::exp(-t / 0.006f) * (Sine(2200, t) + 0.4f * bright(noise.Next()));
    }
    return Faded(Normalized(std::move(s), 0.8f), 0.001f);
}

SoundSamples Fanfare() {
    SoundSamples s = Blank(1.3f);
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    const float step = 0.15f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = TimeOf(i);
        for (int n = 0; n < 4; ++n) {
            float u = t - step * static_cast<float>(n);
            if (u < 0) continue;
            float held = n == 3 ? 0.7f : step;
            float env = std::min(1.f, u / 0.006f) * (u < held ? 1.f : std::exp(-(u - held) / 0.05f)) *
                        std::exp(-u / (n == 3 ? 0.6f : 0.3f));
            float hz = notes[n];
            // A brassy tone: odd harmonics over the note.
            s[i] += env * (Sine(hz, u) + 0.3f * Sine(3 * hz, u) + 0.12f * Sine(5 * hz, u));
        }
    }
    return Faded(Normalized(std::move(s)), 0.01f);
}

SoundSamples Click() {
    SoundSamples s = Blank(0.06f);
    Noise noise(79);
    LowPass soft(2500);
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = TimeOf(i);
        s[i] = std::exp(-t / 0.008f) * (Sine(1150, t) + 0.5f * soft(noise.Next()));
    }
    return Faded(Normalized(std::move(s), 0.7f), 0.001f);
}

SoundSamples Thud() {
    SoundSamples s = Blank(0.6f);
    Noise noise(97);
    LowPass dull(220);
    float phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = TimeOf(i);
        float hz = 45.f + 50.f * std::exp(-t / 0.08f);  // the knock sinks as it dies
        phase += hz / kRate;
        s[i] = std::exp(-t / 0.16f) * (std::sin(kTwoPi * phase) + 1.5f * dull(noise.Next()) * std::exp(-t / 0.05f));
    }
    return Faded(Normalized(std::move(s)), 0.003f);
}

}  // namespace content::synth
