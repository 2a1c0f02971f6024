// The scrub of the polishing pad: heard while the machine takes dirt off
// the gem, silent over clean pixels and while the finger rests. It listens
// to the machine's count of cleaned pixels; a short hold bridges frames in
// which the brush met only pixels it had cleaned a moment before.
#pragma once

#include "platform/engine/scene/component.h"
#include "polish/polish_machine.h"

class PolishingSounds final : public platform::Component {
public:
    const char* TypeName() const override { return "PolishingSounds"; }
    void OnFrame() override;
    void OnDeactivate() override;

    PolishMachine* machine = nullptr;
    float holdSeconds = 0.12f;     // the scrub lasts this long after the last dirty pixel
    int fullPixelsPerFrame = 24;   // pixels cleaned in a frame that give the full level

private:
    int _lastCleaned = -1;
    float _sinceDirt = 1e9f;
    float _level = 0;
};
