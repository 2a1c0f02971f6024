// The gem templates of the game scene and their grinding thresholds.
#pragma once

#include <vector>

#include "content/tunables.h"
#include "platform/engine/scene/scene_object.h"

namespace content {

struct GemSetup {
    std::vector<platform::SceneObject*> templates;
    std::vector<float> successThresholds;  // bounds measure at which grinding has succeeded
    std::vector<float> failThresholds;     // bounds measure of the target at which it has failed
};

// Builds one template per gem under `parent`: the rough stone with its
// target shape "Clean" and the inner part as the first child of "Clean".
GemSetup AddGemTemplates(platform::SceneObject& parent, const Tunables& tunables);

}  // namespace content
