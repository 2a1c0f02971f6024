// Sound on the device through SDL2_mixer: the game's own mixer feeds the
// device's stream, and SDL2_mixer reads the designer's WAV and OGG files
// that replace made effects. Opening fails softly: without a sound device
// the caller gets nothing and the game plays on silent.
#pragma once

#include <memory>

#include "platform/audio/audio.h"

namespace platform {

class SoundMixer;

class MixerAudio final : public Audio {
public:
    ~MixerAudio() override;
    // Null when no sound device opens (one line in the debug log says why).
    // The effects are made on a worker after this returns.
    static std::unique_ptr<MixerAudio> Open(SoundLibrary library, float masterLevel);

    void Play(std::string_view effect, float level = 1) override;
    void SetLoop(std::string_view effect, float level, float rate = 1) override;
    void StopLoops() override;
    void SetEnabled(bool on) override;
    bool Enabled() const override;

    SoundMixer& Mixer() { return *mixer_; }

private:
    MixerAudio() = default;
    // Where no worker makes the effects: in a page the next one is made
    // once the browser has had its turn, elsewhere all of them at once.
    void ScheduleNextEffect();
    static void MakeOneEffect(void* self);

    std::unique_ptr<SoundMixer> mixer_;
    int channels_ = 2;
#ifdef __EMSCRIPTEN__
    long nextEffect_ = 0;  // the page's pending timer
#endif
};

}  // namespace platform
