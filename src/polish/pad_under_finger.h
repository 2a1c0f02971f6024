// Keeps the polishing machine's pad where the brush erases. The machine's
// node sits at the mouse offset from the finger and turns there onto the
// surface normal, which swings a pad drawn at the finger away from it by
// the offset's length. Each frame, after the machine has moved and turned,
// this shifts the model's body inside the model (and the dust inside the
// node) so that the pad and the dust land on the cleaning ray again. The
// node's own position and turn stay exactly as the machine set them.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/scene/component.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/math/vector.h"
#include "polish/polish_machine.h"

class PadUnderFinger final : public platform::Component {
public:
    const char* TypeName() const override { return "PadUnderFinger"; }
    void OnFrame() override;  // must run after the machine's: add it to the node after the machine

    PolishMachine* machine = nullptr;
    std::string bodyName = "Body";  // the model's child that carries every part
    std::string padName = "Pad";    // the working face, a child of the body
    float padDepth = 0.1f;          // world units behind the node's plane where the pad sits at rest
    std::vector<platform::SceneObject*> followers;  // children of the node kept on the pad (the dust)

    // Where the pad belongs this frame: the cleaning ray at the pad's depth.
    bool ErasePointOnPadPlane(platform::Vector3& out) const;
};
