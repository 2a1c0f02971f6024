// Sound effects by name. Game code asks for an effect with a level; the
// backend decides how it is heard (the window mixes them on the sound
// device, headless and tests hear nothing). Every call is cheap, never
// blocks and never fails: an unknown effect, or one still being made, is
// skipped. Levels are linear gains, 1 = the effect as the designer set it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int kSoundSampleRate = 44100;  // samples per second of every clip

// Mono samples in -1..1 at kSoundSampleRate.
using SoundSamples = std::vector<float>;

// One effect the game knows: how to make its samples, how loud it is, and a
// file that replaces the made samples when it exists.
struct SoundEffect {
    std::string name;
    std::function<SoundSamples()> make;    // runs off the main thread: no shared state
    float level = 1;                       // the designer's gain
    std::vector<std::filesystem::path> replacements;  // first existing file wins (.wav, .ogg)
};
using SoundLibrary = std::vector<SoundEffect>;

class Audio {
public:
    virtual ~Audio() = default;
    // A one-shot effect at `level` (times the effect's own level).
    virtual void Play(std::string_view effect, float level = 1) = 0;
    // A looping effect held at `level` and playback `rate` (1 = as made,
    // above 1 higher and faster) until changed; level 0 fades it out.
    virtual void SetLoop(std::string_view effect, float level, float rate = 1) = 0;
    virtual void StopLoops() = 0;              // every loop fades out (a scene ends)
    virtual void SetEnabled(bool on) = 0;      // off: silence, and nothing is started
    virtual bool Enabled() const = 0;
};

// Hears nothing; remembers the switch. Headless runs and the engine's default.
class NullAudio final : public Audio {
public:
    void Play(std::string_view, float) override {}
    void SetLoop(std::string_view, float, float) override {}
    void StopLoops() override {}
    void SetEnabled(bool on) override { enabled_ = on; }
    bool Enabled() const override { return enabled_; }

private:
    bool enabled_ = true;
};

}  // namespace platform
