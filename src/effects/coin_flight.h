// The path of a coin's flight, posed by the coin's "Fly" animation state: a
// curve from where the coin is when it sets off to the wallet on screen,
// speeding up as it goes and shrinking to the wallet's coin. The wallet is
// a widget; its place is read when the flight starts, so the path ends on
// it whatever the screen's shape.
#pragma once

#include "platform/engine/scene/component.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/math/vector.h"

class CoinFlight final : public platform::Component {
public:
    std::unique_ptr<platform::Component> Clone() const override { return platform::CloneAs(*this); }
    const char* TypeName() const override { return "CoinFlight"; }

    platform::SceneObject* wallet = nullptr;  // the widget the coins fly into
    float arriveDistance = 6.f;               // from the camera, where the path ends
    float arriveScale = 0.45f;                // of the coin's own size
    float bulge = 1.4f;                       // how far the curve swings out, world units

    // Poses the coin at `t` of `duration` seconds into its flight.
    void Pose(float t, float duration);
    // Where the path ends: the wallet's centre, `arriveDistance` in front of the camera.
    platform::Vector3 Destination() const;
    bool Started() const { return _started; }

private:
    bool _started = false;
    platform::Vector3 _from{}, _control{}, _to{};
    platform::Vector3 _scale{1, 1, 1};
};
