// Guidance while polishing: when the rubbing has gained nothing for a
// moment, little glints appear over the dirt that is left, on the side of the
// gem that faces the camera, so the player knows where to rub. They go the
// moment a pixel is cleaned, and never after the step has finished.
// Purely a look: it reads the machine's working pixels and the gem's mesh and
// changes neither, and it draws no random numbers.
#pragma once

#include <vector>

#include "platform/engine/scene/component.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/math/vector.h"
#include "polish/polish_machine.h"

class DirtGlints final : public platform::Component {
public:
    const char* TypeName() const override { return "DirtGlints"; }
    void OnFrame() override;

    PolishMachine* machine = nullptr;
    platform::SceneObject* gem = nullptr;          // null: the game controller's target shape
    std::vector<platform::SceneObject*> markers;  // widgets (UiRect) put over the spots, hidden
    float idleSeconds = 2.f;                      // rubbing that gains nothing for this long
    float minSpacing = 0.3f;                      // world units between two spots
    float markerSize = 54;                        // reference pixels at a twinkle's brightest

    struct Spot {
        platform::Vector3 local;   // on the gem, in its own coordinates
        platform::Vector3 normal;  // its own coordinates
    };
    // Where dirt is left, best first: the centres of triangles whose texel
    // is still dirty, with the most dirt around them, facing the camera.
    std::vector<Spot> FindSpots() const;
    bool Showing() const { return _showing; }
    const std::vector<Spot>& Spots() const { return _spots; }

private:
    void Hide();
    void Place();
    platform::SceneObject* Gem() const;

    int _lastCleaned = -1;
    float _still = 0;
    float _clock = 0;
    bool _showing = false;
    std::vector<Spot> _spots;
};
