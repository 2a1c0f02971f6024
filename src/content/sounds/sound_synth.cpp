#include "content/sounds/sound_synth.h"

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

float TimeOf(std::size_t i) { return static_cast<float>(i) / kRate; }
float Sine(float hz, float t) { return std::sin(kTwoPi * hz * t); }

// `seconds` of sound, sample by sample in time order (so a voice may keep
// state such as a filter or a phase): each sample is `voice(t)` at its time.
template <class Voice>
SoundSamples Render(float seconds, Voice&& voice) {
    SoundSamples s(static_cast<std::size_t>(seconds * kRate), 0.f);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = voice(TimeOf(i));
    return s;
}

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

// A struck tone over a breath of filtered noise, gone within milliseconds:
// the roulette's tick and the buttons' click differ only in pitch, filter
// and how fast they die.
template <class Filter>
SoundSamples Knock(float seconds, float hz, float decay, Noise noise, Filter filter, float noiseLevel, float peak) {
    SoundSamples s = Render(seconds, [&](float t) {
        return std::exp(-t / decay) * (Sine(hz, t) + noiseLevel * filter(noise.Next()));
    });
    return Faded(Normalized(std::move(s), peak), 0.001f);
}

}  // namespace

SoundSamples Hum() {
    Noise noise(11);
    LowPass rumble(180);
    return Normalized(Render(1.f, [&](float t) {
        return 0.3f * Sine(50, t) + Sine(100, t) + 0.5f * Sine(200, t) + 0.25f * Sine(300, t) + 0.12f * Sine(400, t) +
               0.6f * rumble(noise.Next());
    }));
}

SoundSamples Grind() {
    Noise noise(23);
    HighPass cutLow(300);
    LowPass cutHigh(3200);
    return Normalized(Render(1.f, [&](float t) {
        // A buzzing saw at 180 Hz (a whole number of cycles per loop) under
        // gritty noise that flutters 23 times a second.
        float phase = std::fmod(180.f * t, 1.f);
        float saw = 2.f * phase - 1.f;
        float grit = cutHigh(cutLow(noise.Next()));
        float flutter = 0.55f + 0.45f * std::fabs(Sine(23, t));
        return 0.35f * saw + 1.6f * grit * flutter;
    }));
}

SoundSamples Spark() {
    Noise noise(37), chance(41);
    HighPass bright(1800);
    float burst = 0;
    return Faded(Normalized(Render(0.4f, [&](float t) {
        // Crackles come often at first and thin out.
        float rate = 0.004f * std::exp(-t / 0.12f);
        if ((chance.Next() * 0.5f + 0.5f) < rate) burst = 0.6f + 0.4f * (chance.Next() * 0.5f + 0.5f);
        burst *= 0.9965f;
        return bright(noise.Next()) * burst;
    })));
}

SoundSamples Scrub() {
    Noise noise(53);
    HighPass cutLow(250);
    LowPass cutHigh(1600);
    return Normalized(Render(0.5f, [&](float t) {
        // Four strokes in the half second: swelling and fading like a hand going back and forth.
        float stroke = Sine(4, t);
        return cutHigh(cutLow(noise.Next())) * (0.25f + 0.75f * stroke * stroke);
    }));
}

SoundSamples Chime() {
    struct Partial {
        float hz, amp, decay, start;
    };
    const Partial partials[] = {{1318.5f, 1.f, 0.55f, 0}, {2637.f, 0.35f, 0.25f, 0}, {3955.f, 0.15f, 0.12f, 0},
                                {1760.f, 0.9f, 0.6f, 0.14f}, {3520.f, 0.3f, 0.25f, 0.14f}};
    return Faded(Normalized(Render(1.6f, [&](float t) {
                     float v = 0;
                     for (const Partial& p : partials)
                         if (t >= p.start) {
                             float u = t - p.start;
                             float attack = std::min(1.f, u / 0.003f);
                             v += p.amp * attack * std::exp(-u / p.decay) * Sine(p.hz, u);
                         }
                     return v;
                 })),
                 0.01f);
}

SoundSamples Coin() {
    return Faded(Normalized(Render(0.3f, [](float t) {
        float first = std::exp(-t / 0.06f) * (Sine(2093, t) + 0.6f * Sine(3136, t));
        float u = t - 0.045f;
        float second = u > 0 ? 0.7f * std::exp(-u / 0.08f) * (Sine(2637, u) + 0.5f * Sine(3951, u)) : 0.f;
        return first + second;
    })));
}

SoundSamples Tick() { return Knock(0.05f, 2200, 0.006f, Noise(67), HighPass(2000), 0.4f, 0.8f); }

SoundSamples Fanfare() {
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    const float step = 0.15f;
    return Faded(Normalized(Render(1.3f, [&](float t) {
                     float v = 0;
                     for (int n = 0; n < 4; ++n) {
                         float u = t - step * static_cast<float>(n);
                         if (u < 0) continue;
                         float held = n == 3 ? 0.7f : step;
                         float env = std::min(1.f, u / 0.006f) * (u < held ? 1.f : std::exp(-(u - held) / 0.05f)) *
                                     std::exp(-u / (n == 3 ? 0.6f : 0.3f));
                         float hz = notes[n];
                         // A brassy tone: odd harmonics over the note.
                         v += env * (Sine(hz, u) + 0.3f * Sine(3 * hz, u) + 0.12f * Sine(5 * hz, u));
                     }
                     return v;
                 })),
                 0.01f);
}

SoundSamples Warning() {
    return Faded(Normalized(Render(0.32f, [](float t) {
                     // Two beeps a little apart, the second a step lower.
                     float u = t < 0.16f ? t : t - 0.16f;
                     float hz = t < 0.16f ? 1320.f : 1100.f;
                     float env = std::min(1.f, u / 0.005f) * std::exp(-u / 0.05f);
                     return env * (Sine(hz, u) + 0.25f * Sine(2 * hz, u));
                 })),
                 0.01f);
}

SoundSamples Click() { return Knock(0.06f, 1150, 0.008f, Noise(79), LowPass(2500), 0.5f, 0.7f); }

SoundSamples Thud() {
    Noise noise(97);
    LowPass dull(220);
    float phase = 0;
    return Faded(Normalized(Render(0.6f, [&](float t) {
                     float hz = 45.f + 50.f * std::exp(-t / 0.08f);  // the knock sinks as it dies
                     phase += hz / kRate;
                     return std::exp(-t / 0.16f) *
                            (std::sin(kTwoPi * phase) + 1.5f * dull(noise.Next()) * std::exp(-t / 0.05f));
                 })),
                 0.003f);
}

}  // namespace content::synth
