// Pictures of the machine shop, painted in code: the locked cell, the
// roulette's lit highlight, the frame on the current machine, the stage
// around the preview, the close cross, the new-machine badge, and the dark
// silhouette a locked cell shows of its machine.
#pragma once

#include <memory>

#include "platform/graphics/texture.h"

namespace content {

std::shared_ptr<platform::Sprite> LockedCellSprite();
std::shared_ptr<platform::Sprite> HighlightCellSprite();
std::shared_ptr<platform::Sprite> CurrentFrameSprite();
std::shared_ptr<platform::Sprite> StageFrameSprite();
std::shared_ptr<platform::Sprite> BadgeSprite();
std::shared_ptr<platform::Sprite> SmallLockSprite();

// The machine of an owned cell's picture as a flat dark shape: what is not
// the picture's backdrop (its outer colour and the disc behind the machine,
// both read from the picture itself) keeps its coverage in `tint`; the
// backdrop goes. Made once per picture.
std::shared_ptr<platform::Sprite> SilhouetteOf(const std::shared_ptr<platform::Sprite>& picture, platform::Color tint);

}  // namespace content
