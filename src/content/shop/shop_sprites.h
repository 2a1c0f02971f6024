// Pictures of the machine shop, painted in code: the locked cell, the
// roulette's lit highlight, the frame on the current machine, the stage
// around the preview, the close cross and the new-machine badge.
#pragma once

#include <memory>

#include "platform/graphics/texture.h"

namespace content {

std::shared_ptr<platform::Sprite> LockedCellSprite();
std::shared_ptr<platform::Sprite> HighlightCellSprite();
std::shared_ptr<platform::Sprite> CurrentFrameSprite();
std::shared_ptr<platform::Sprite> StageFrameSprite();
std::shared_ptr<platform::Sprite> BadgeSprite();

}  // namespace content
