// The polished gem on the sell step answers a touch: it sparkles, and when
// vibration is on the phone gives a short tick. It listens to ObjectClicker
// for presses on its own object and leaves the class-level event when it
// goes away, so a reloaded scene never calls into a gone one.
#pragma once

#include "platform/engine/scene/component.h"
#include "platform/engine/scene/particles.h"

class GemTapSparkle final : public platform::Component {
public:
    GemTapSparkle() = default;
    GemTapSparkle(const GemTapSparkle&) = delete;
    ~GemTapSparkle() override;
    const char* TypeName() const override { return "GemTapSparkle"; }
    void OnCreate() override;

    platform::ParticleEffect* sparkle = nullptr;  // played at every tap
    int Taps() const { return _taps; }

private:
    void OnPressed(platform::SceneObject* go);
    int _subscription = 0;
    int _taps = 0;
};
