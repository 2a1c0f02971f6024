/*
 * Turns named effects into clips and mixes the playing ones into one limited mono stream. Recipes
 * go from Load through MakeNextEffect and Make to SetClip, on the worker or, without threads, on
 * the caller's thread; Play and SetLoop then add voices that share a clip's samples. The sound
 * thread pulls the sum through Render, which also drops finished voices. mutex_ guards clips and
 * voices and is held for a whole mix, so the slow work of making a clip is done outside it.
 */
#include "platform/audio/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "platform/system/log.h"

namespace platform {
namespace {

// Gains move towards their target over about 15 ms: level changes and
// fade-outs never step, so they never click.
constexpr float kGainGlide = 1.f / (0.015f * kSoundSampleRate);
// The limiter lets go over about 120 ms after a peak.
const float kRelease = std::exp(-1.f / (0.12f * kSoundSampleRate));

// Interpolates between neighbours: position 2.25 gives three quarters of s[2] plus one quarter of
// s[3]. After the last sample a loop blends into its first, a one-shot into silence. The clip must
// not be empty, since n is a divisor.
float SampleAt(const SoundSamples& s, double position, bool loop) {
    const std::size_t n = s.size();
    auto i = static_cast<std::size_t>(position);
    float frac = static_cast<float>(position - static_cast<double>(i));
    float a = s[i % n];
    std::size_t j = i + 1;
    float b = j < n ? s[j] : (loop ? s[j % n] : 0.f);
    return a + (b - a) * frac;
}

}  // namespace

SoundMixer::~SoundMixer() {
    // Read between effects, so the join waits for the effect in hand but not for the rest of the
    // library.
    stopWorker_ = true;
    if (worker_.joinable()) worker_.join();
}

bool SoundMixer::Load(SoundLibrary library, Decoder decode) {
    // A running worker owns toMake_, made_ and decode_, and assigning to a joinable thread would
    // end the program. A second Load therefore blocks until the first library is made.
    if (worker_.joinable()) worker_.join();
    toMake_ = std::move(library);
    made_ = 0;
    decode_ = std::move(decode);
    try {
        worker_ = std::thread([this] {
            while (!stopWorker_ && MakeNextEffect()) {
            }
        });
        return true;
    } catch (const std::system_error&) {
        return false;  // a build without threads (a web page)
    }
}

bool SoundMixer::MakeNextEffect() {
    if (made_ >= toMake_.size()) return false;
    Make(toMake_[made_++]);
    // The call that makes the last effect already returns false: three effects give true, true,
    // false.
    if (made_ < toMake_.size()) return true;
    toMake_.clear();  // the recipes hold nothing needed any more
    made_ = 0;
    return false;
}

void SoundMixer::Make(const SoundEffect& e) {
    std::optional<SoundSamples> samples;
    // An existing file that cannot be read costs a warning and the next one gets its turn. An
    // effect that ends up without samples gets no clip, so Play and SetLoop skip it.
    for (const auto& file : e.replacements) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) continue;
        if (decode_) samples = decode_(file);
        if (samples && !samples->empty()) break;
        DebugWarning("Sound: cannot read " + file.string() + "; the made sound \"" + e.name + "\" plays instead");
        samples.reset();
    }
    if (!samples && e.make) samples = e.make();
    if (samples && !samples->empty()) SetClip(e.name, std::move(*samples), e.level);
}

void SoundMixer::WaitUntilLoaded() {
    // After a Load that returned false there is no worker to join, and the loop makes the whole
    // library here.
    if (worker_.joinable()) worker_.join();
    while (MakeNextEffect()) {
    }
}

bool SoundMixer::IsReady(std::string_view effect) const {
    std::lock_guard lock(mutex_);
    return clips_.find(effect) != clips_.end();
}

void SoundMixer::SetClip(std::string name, SoundSamples samples, float level) {
    // A clip louder than full scale is brought down to it: the designer's
    // level then means the same for made and replaced sounds.
    float peak = 0;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    if (peak > 1.f)
        for (float& v : samples) v /= peak;
    // Voices share ownership of the samples, so replacing a clip leaves those already playing on
    // the old ones.
    auto shared = std::make_shared<const SoundSamples>(std::move(samples));
    std::lock_guard lock(mutex_);
    clips_[std::move(name)] = Clip{std::move(shared), std::max(level, 0.f)};
}

void SoundMixer::Play(std::string_view effect, float level) {
    // Written as a negation so that NaN is turned away too.
    if (!enabled_ || !(level > 0)) return;
    std::lock_guard lock(mutex_);
    auto it = clips_.find(effect);
    if (it == clips_.end()) return;
    if (static_cast<int>(voices_.size()) >= kMaxVoices) {
        // The oldest one-shot makes room; loops keep playing.
        auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.loopName.empty(); });
        if (oldest == voices_.end()) return;
        voices_.erase(oldest);
    }
    float g = std::min(level, 4.f) * it->second.level;
    // Gain starts at its target, so the attack is not softened; a new loop starts at 0 and glides
    // in.
    voices_.push_back(Voice{it->second.samples, "", 0, 1, g, g});
}

void SoundMixer::SetLoop(std::string_view effect, float level, float rate) {
    if (!enabled_) return;
    // std::clamp lets NaN through, so non-finite values are replaced first.
    level = std::clamp(std::isfinite(level) ? level : 0.f, 0.f, 4.f);
    rate = std::clamp(std::isfinite(rate) ? rate : 1.f, 0.25f, 4.f);
    std::lock_guard lock(mutex_);
    auto clip = clips_.find(effect);
    if (clip == clips_.end()) return;
    // A loop already sounding keeps its position and only gets new targets; one still fading out
    // is picked up again this way.
    for (Voice& v : voices_)
        if (v.loopName == effect) {
            v.target = level * clip->second.level;
            v.rate = rate;
            return;
        }
    if (level <= 0 || static_cast<int>(voices_.size()) >= kMaxVoices) return;
    voices_.push_back(Voice{clip->second.samples, std::string(effect), 0, rate, 0, level * clip->second.level});
}

void SoundMixer::StopLoops() {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (!v.loopName.empty()) v.target = 0;
}

void SoundMixer::SetEnabled(bool on) {
    enabled_ = on;
    if (on) return;
    std::lock_guard lock(mutex_);
    // Loops are dropped without a fade and need a new SetLoop after switching back on.
    voices_.clear();
}

void SoundMixer::MixLocked(float* out, int frames) {
    std::fill(out, out + frames, 0.f);
    for (Voice& v : voices_) {
        const SoundSamples& s = *v.samples;
        const bool loop = !v.loopName.empty();
        const double length = static_cast<double>(s.size());
        for (int i = 0; i < frames; ++i) {
            if (!loop && v.position >= length) break;
            // A step is about 0.0015, so going from 1 to 0 takes about 662 samples. The last step
            // is the exact remainder, so a fading loop reaches 0 and can be removed below.
            v.gain += std::clamp(v.target - v.gain, -kGainGlide, kGainGlide);
            out[i] += SampleAt(s, v.position, loop) * v.gain;
            v.position += v.rate;
            // Subtracting keeps the fraction: with 100 samples at rate 1.5, position 99 goes to
            // 100.5 and wraps to 0.5.
            if (loop && v.position >= length) v.position -= length;
        }
    }
    std::erase_if(voices_, [](const Voice& v) {
        if (v.loopName.empty()) return v.position >= static_cast<double>(v.samples->size());
        return v.target <= 0 && v.gain <= 0;
    });
    const float master = std::max(masterLevel, 0.f);
    for (int i = 0; i < frames; ++i) {
        float s = out[i] * master;
        float a = std::fabs(s);
        // A peak of 1.78 sets the envelope to 1.78 and the factor to 0.5, which puts out 0.89.
        envelope_ = a > envelope_ ? a : envelope_ * kRelease + a * (1 - kRelease);
        // The envelope rises at once with every peak, so the output never
        // passes the ceiling; it falls slowly, so the level does not pump.
        out[i] = envelope_ > kCeiling ? s * (kCeiling / envelope_) : s;
    }
}

void SoundMixer::RenderMono(float* out, int frames) {
    if (frames <= 0) return;
    if (!enabled_) {
        std::fill(out, out + frames, 0.f);
        return;
    }
    std::lock_guard lock(mutex_);
    MixLocked(out, frames);
}

void SoundMixer::Render(std::int16_t* out, int frames, int channels) {
    if (frames <= 0 || channels <= 0) return;
    scratch_.resize(static_cast<std::size_t>(frames));
    RenderMono(scratch_.data(), frames);
    for (int i = 0; i < frames; ++i) {
        auto v = static_cast<std::int16_t>(std::lround(std::clamp(scratch_[static_cast<std::size_t>(i)], -1.f, 1.f) * 32767.f));
        for (int c = 0; c < channels; ++c) out[i * channels + c] = v;
    }
}

}  // namespace platform
