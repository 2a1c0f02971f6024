// Small behaviours of the shop's look: the cells laid out in a grid, the
// preview kept on its stage whatever the screen's shape, the preview's slow
// turn, and a label shown only while a widget is hidden.
#pragma once

#include "platform/engine/scene/component.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/math/vector.h"

#include <vector>

namespace content {

// Places the children of its object (active or not) in rows of `columns`,
// centred, in catalogue order.
class CellGrid final : public platform::Component {
public:
    const char* TypeName() const override { return "CellGrid"; }
    void OnStart() override { Arrange(); }
    void OnFrame() override { Arrange(); }
    void Arrange();
    int columns = 3;
    float cell = 140, gap = 14;  // reference pixels: a cell's width, the space between cells
    float cellHeight = 0;        // 0: square cells
};

// What a turning model takes up, in the local space of the node it turns
// on (about that node's up axis): its height range and the radius it
// sweeps. Empty while the node shows no mesh.
struct TurningExtent {
    float bottom = 0, top = 0, radius = 0;
    bool empty = true;
};
TurningExtent MeasureTurning(const platform::SceneObject& turntable);

// Keeps its object (the preview's parent, a 3D node) in front of the main
// camera over `stage` (a widget) and sizes it so that whatever `turntable`
// shows fills the stage, its middle on the stage's middle, whichever model
// it is and however it turns. Without a model it keeps the last fit.
// A soft shadow under the model, a glow and the unlock's confetti behind
// it follow the fit.
class StageAnchor final : public platform::Component {
public:
    const char* TypeName() const override { return "StageAnchor"; }
    void OnStart() override { Place(); }
    void OnFrame() override { Place(); }
    void Place();
    platform::SceneObject* stage = nullptr;
    platform::SceneObject* turntable = nullptr;
    platform::SceneObject* shadow = nullptr;  // a camera-facing quad of unit side
    platform::SceneObject* glow = nullptr;    // likewise
    // Particle effects, left and right in turn, beside the model and far
    // enough behind it.
    std::vector<platform::SceneObject*> confetti;
    float distance = 6.f;  // from the camera, world units
    float fill = 0.92f;    // of the stage's height or width, whichever is reached first

private:
    TurningExtent _last{0, 1.9f, 1.f, false};
};

// Keeps its object (a quad facing -z) square in front of the main camera,
// `distance` away, covering the whole view: the shop's own backdrop.
class CameraBackdrop final : public platform::Component {
public:
    const char* TypeName() const override { return "CameraBackdrop"; }
    void OnStart() override { Place(); }
    void OnFrame() override { Place(); }
    void Place();
    float distance = 40.f;
    float quadSize = 1.f;  // the quad's own width and height
};

// Turns its object slowly about the world's up axis, except while a finger
// is down (then the finger turns it).
class PreviewSpin final : public platform::Component {
public:
    const char* TypeName() const override { return "PreviewSpin"; }
    void OnFrame() override;
    float degreesPerSecond = 40.f;
};

// Shows `label` exactly while `watched` is hidden.
class ShownWhileHidden final : public platform::Component {
public:
    const char* TypeName() const override { return "ShownWhileHidden"; }
    void OnFrame() override;
    platform::SceneObject* watched = nullptr;
    platform::SceneObject* label = nullptr;
};

// A gentle breathing of its object's scale, to catch the eye.
class Breathe final : public platform::Component {
public:
    const char* TypeName() const override { return "Breathe"; }
    void OnFrame() override;
    float amount = 0.08f;
};

}  // namespace content
