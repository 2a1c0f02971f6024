// Builds one gem template object in a scene from its shapes: the rough stone
// on the root, the target shape "Clean" under it and the inner part as the
// first child of "Clean". The template waits inactive; the game controller
// clones it. It makes no textures: the polishing machine brings the mask.
#pragma once

#include <memory>

#include "content/gems/gems.h"
#include "platform/engine/scene/scene.h"
#include "platform/graphics/texture.h"

namespace content {

// `dirtMask` (optional) is set as "_SplashTex" of the target shape's first
// material, so the dirt shows before polishing begins.
// As a root object of `scene` the template is made inactive; under `parent`
// it stays active and the (inactive) parent keeps it out of play.
platform::SceneObject& BuildGemTemplate(platform::Scene& scene, const GemShapes& gem,
                                        std::shared_ptr<platform::Texture> dirtMask = nullptr);
platform::SceneObject& BuildGemTemplate(platform::SceneObject& parent, const GemShapes& gem,
                                        std::shared_ptr<platform::Texture> dirtMask = nullptr);

}  // namespace content
