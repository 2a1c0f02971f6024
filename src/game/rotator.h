// Lets the player spin the object it sits on by dragging: the same dial rule
// as turning the stone (which half of the screen the finger is in decides
// the sense), about the object's own up axis. One screen width of drag is
// half a turn.
#pragma once

#include "platform/engine/scene/component.h"
#include "platform/math/vector.h"

class Rotator final : public platform::Component {
public:
    Rotator();
    std::unique_ptr<platform::Component> Clone() const override { return platform::CloneAs(*this); }
    const char* TypeName() const override { return "Rotator"; }
    void OnFrame() override;

    float rotateSpeed = 0;  // degrees per pixel of drag

private:
    platform::Vector3 _prevMousePos{};
};
