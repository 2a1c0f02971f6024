// Holds the payout's coins on their heap until the cash is taken: the coins'
// animators stay switched off (a "Fly" already asked for waits in them), and
// Open - the TAKE press calls it - shows this component's object and switches
// them on one after another, the first in the frame of the press, so the
// coins leave the gem at the press.
#pragma once

#include "platform/engine/scene/component.h"
#include "platform/engine/scene/routine.h"
#include "platform/engine/scene/scene_object.h"

class CoinRelease final : public platform::Component {
public:
    const char* TypeName() const override { return "CoinRelease"; }
    void Open();  // once; later calls change nothing

    platform::SceneObject* heap = nullptr;  // the spawner's parent of the coins
    float interval = 0.f;                   // seconds between two coins; each waits a frame at least

    int Released() const { return _released; }

private:
    platform::Routine Release();
    int _released = 0;
    bool _opened = false;
};
