// The grinder's voice: the wheel hums softly while it spins; while the
// stone touches it the hum rises and a rough grinding sound joins in, and
// every contact begins with a crackle of sparks. Sits on the grinder, which
// is shown only while grinding; hidden, it falls silent.
#pragma once

#include "platform/engine/scene/component.h"

class GrinderSounds final : public platform::Component {
public:
    const char* TypeName() const override { return "GrinderSounds"; }
    void OnFrame() override;
    void OnDeactivate() override;

    float idleHum = 0.35f;     // hum level with nothing on the wheel
    float contactHum = 1.f;    // hum level in contact
    float contactRate = 1.12f; // hum pitch in contact (1 = as made)

private:
    bool _touching = false;
};
