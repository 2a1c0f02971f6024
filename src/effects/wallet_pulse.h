// The coin wallet swells a little for every coin that lands in it and
// settles back, so a stream of coins makes it throb. It is a widget: the
// swell grows its rectangle and those of its children (the coin icon, the
// balance's letters) about their anchors.
#pragma once

#include <vector>

#include "platform/engine/scene/component.h"
#include "platform/engine/ui/ui.h"
#include "platform/math/vector.h"

class WalletPulse final : public platform::Component {
public:
    const char* TypeName() const override { return "WalletPulse"; }
    void OnStart() override;
    void OnFrame() override;

    void Kick();  // one coin landed
    int Kicks() const { return _kicks; }
    float Swell() const { return swell * _energy; }  // the extra size now, 0 at rest

    float swell = 0.16f;          // extra size at a full kick
    float settlePerSecond = 9.f;  // how fast it shrinks back

private:
    struct Rest {
        platform::UiRect* rect;
        platform::Vector2 size;
        platform::Vector2 offset;
        platform::UiLabel* label;
        float fontSize;
    };
    void Apply(float k);
    std::vector<Rest> _rest;
    float _energy = 0;
    int _kicks = 0;
};
