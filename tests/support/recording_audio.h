// An Audio that remembers what the game asked of it, for tests of the
// sound cues above the platform.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace testing_support {

// Keeps one-shot effects as a growing list, and loops as the latest level and rate for each name.
// While switched off, new plays and loop settings are dropped, not held back for later.
class RecordingAudio final : public platform::Audio {
public:
    void Play(std::string_view effect, float level) override {
        if (enabled) plays.push_back({std::string(effect), level});
    }
    void SetLoop(std::string_view effect, float level, float rate) override {
        if (enabled) loops[std::string(effect)] = {level, rate};
    }
    void StopLoops() override {
        // Entries stay with their rate, so a test can still see which loops were set.
        for (auto& [name, loop] : loops) loop.level = 0;
    }
    // Leaves earlier records alone: a loop at 0.5 still reads 0.5 until StopLoops.
    void SetEnabled(bool on) override { enabled = on; }
    bool Enabled() const override { return enabled; }

    int Count(const std::string& effect) const {
        int n = 0;
        for (const auto& p : plays) n += p.effect == effect;
        return n;
    }
    float LoopLevel(const std::string& effect) const {
        auto it = loops.find(effect);
        // A loop never set reads 0, just like a stopped one.
        return it == loops.end() ? 0.f : it->second.level;
    }

    struct Played {
        std::string effect;
        float level;
    };
    struct Loop {
        float level = 0, rate = 1;
    };
    std::vector<Played> plays;
    std::map<std::string, Loop> loops;
    bool enabled = true;
};

}  // namespace testing_support
