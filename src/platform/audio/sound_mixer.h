// The game's own mixer: voices of mono clips summed in floating point, a
// limiter that keeps the sum under full scale (nothing clips however many
// effects sound at once), and a worker that makes the clips after start-up
// so the first frame does not wait for them. Where no thread can start (a
// page), the backend makes them one at a time between frames instead. Backends call Render() from
// their sound thread; everything else is called from the game's thread.
// It owns no device: the window's backend feeds its output to one.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"

namespace platform {

class SoundMixer final : public Audio {
public:
    // Reads a replacement file into mono samples at kSoundSampleRate;
    // nothing when it cannot. Runs on the worker.
    using Decoder = std::function<std::optional<SoundSamples>(const std::filesystem::path&)>;

    SoundMixer() = default;
    ~SoundMixer() override;
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    // Starts making the library's clips on a worker; effects become
    // playable one by one as they are ready. False where no thread can
    // start: the caller then makes them with MakeNextEffect().
    bool Load(SoundLibrary library, Decoder decode = {});
    // Makes (or reads) the next clip still to come, on the calling thread;
    // false once none is left. Only for a library no worker took.
    bool MakeNextEffect();
    void WaitUntilLoaded();                        // tests and tools
    bool IsReady(std::string_view effect) const;
    void SetClip(std::string name, SoundSamples samples, float level = 1);
    float masterLevel = 1;                         // set before playing

    // --- Audio ---
    void Play(std::string_view effect, float level = 1) override;
    void SetLoop(std::string_view effect, float level, float rate = 1) override;
    void StopLoops() override;
    void SetEnabled(bool on) override;
    bool Enabled() const override { return enabled_; }

    // Fills `frames` frames of interleaved 16-bit samples over `channels`
    // channels (the mono mix on each). Called from the sound thread.
    void Render(std::int16_t* out, int frames, int channels);
    // The same as floats in -1..1, one channel (tests read it directly).
    void RenderMono(float* out, int frames);

    static constexpr float kCeiling = 0.89f;  // about -1 dB of full scale
    static constexpr int kMaxVoices = 24;

private:
    struct Clip {
        std::shared_ptr<const SoundSamples> samples;
        float level = 1;
    };
    struct Voice {
        std::shared_ptr<const SoundSamples> samples;
        std::string loopName;  // empty: a one-shot
        double position = 0;
        float rate = 1;
        float gain = 0, target = 0;
    };
    void MixLocked(float* out, int frames);
    void Make(const SoundEffect& effect);

    mutable std::mutex mutex_;
    std::map<std::string, Clip, std::less<>> clips_;
    std::vector<Voice> voices_;
    std::atomic<bool> enabled_{true};
    float envelope_ = 0;
    std::vector<float> scratch_;
    // What is still to be made, and how to read replacement files. Only the
    // worker touches them once it runs; otherwise only MakeNextEffect().
    SoundLibrary toMake_;
    std::size_t made_ = 0;
    Decoder decode_;
    std::thread worker_;
    std::atomic<bool> stopWorker_{false};
};

}  // namespace platform
