// What grinding leaves to read: a bar of rock left to grind before POLISH,
// and a warning once the next cut could ruin the gem. Both are read from the
// bounds measures and thresholds the cut's judgement uses, so the bar is full
// exactly when a cut reaches the success threshold. The warning turns the
// sparks red, plays a warning sound once and, with vibration on, gives a
// haptic tick; the judgement itself is untouched.
#pragma once

#include <string>

#include "platform/engine/scene/component.h"
#include "platform/engine/scene/particles.h"
#include "platform/engine/ui/ui.h"
#include "platform/math/color.h"

class GameController;

class GrindMeter final : public platform::Component {
public:
    const char* TypeName() const override { return "GrindMeter"; }
    void OnFrame() override;

    GameController* controller = nullptr;
    platform::UiSlider* bar = nullptr;             // 0: untouched rock, 1: ready to polish
    platform::SceneObject* warning = nullptr;      // shown while in danger
    platform::ParticleEffect* sparks = nullptr;    // tinted while in danger
    platform::Color dangerColor = platform::Color::Hex(0xff3b30), dangerColor2 = platform::Color::Hex(0xffb199);
    // The gem counts as close when its measure is within this share of its
    // way down to the fail threshold, or within its last cut's drop of it.
    float dangerShare = 0.35f;
    std::string warningSound;  // played as the danger begins

    float Filled() const { return _filled; }
    bool InDanger() const { return _danger; }

private:
    void Measure();
    bool _started = false;
    float _stoneStart = 0, _gemStart = 0, _gemLast = 0, _lastDrop = 0;
    float _filled = 0;
    bool _danger = false;
    platform::Color _sparks1{}, _sparks2{};
};
