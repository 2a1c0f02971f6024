// Small behaviours of the shop's look: the cells laid out in a grid, the
// preview kept on its stage whatever the screen's shape, the preview's slow
// turn, and a label shown only while a widget is hidden.
#pragma once

#include "platform/engine/scene/component.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/math/vector.h"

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
    float cell = 140, gap = 14;  // reference pixels
};

// Keeps its object (the preview's parent, a 3D node) in front of the main
// camera, centred on `stage` (a widget), sized so that `fitHeight` world
// units fill the stage's height.
class StageAnchor final : public platform::Component {
public:
    const char* TypeName() const override { return "StageAnchor"; }
    void OnStart() override { Place(); }
    void OnFrame() override { Place(); }
    void Place();
    platform::SceneObject* stage = nullptr;
    float distance = 6.f;   // from the camera, world units
    float fitHeight = 3.f;  // world units of model that fill the stage's height
    float fitWidth = 2.8f;  // and that fill its width (the smaller fit wins)
    float centreY = 0.5f;   // where in the stage's height the model stands, from its bottom
    // When set, the model on it is measured instead: as it turns it fills
    // `fill` of the stage's height or width, whichever it meets first, and
    // its middle stands on the anchor point. `shadow` (a flat blob) lies
    // under its foot, as wide as the circle it turns in.
    platform::SceneObject* turntable = nullptr;
    platform::SceneObject* shadow = nullptr;
    float fill = 0.94f;
    float captionHeight = 24.f;  // reference pixels at the stage's foot left to the name (its top half)
    // While this shows (the unlock's banner across the stage's foot), the
    // model makes room for it, moving up and shrinking smoothly.
    platform::SceneObject* banner = nullptr;
    float bannerHeight = 100.f;  // reference pixels

private:
    float reserved_ = -1;  // reference pixels kept at the foot now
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
