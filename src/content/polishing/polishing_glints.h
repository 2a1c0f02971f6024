// The glints that show where dirt is left once polishing stalls: a few
// twinkling star widgets on the polishing interface, driven by DirtGlints on
// the machine's node (so they only run while polishing is on screen).
#pragma once

#include "content/polishing/polishing.h"
#include "platform/engine/scene/scene_object.h"
#include "polish/dirt_glints.h"

namespace content {

DirtGlints& AddDirtGlints(platform::SceneObject& polishUi, const Polishing& polishing);

}  // namespace content
