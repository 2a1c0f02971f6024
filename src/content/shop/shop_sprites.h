// Pictures of the machine shop, painted in code: the roulette's lit
// highlight, the frame and check on the current machine, the stage around
// the preview, the new-machine badge, the pale disc a locked machine's dark
// silhouette stands on, that silhouette, and the soft round light and shadow
// of the preview.
#pragma once

#include <memory>

#include "platform/graphics/texture.h"

namespace content {

// The roulette's lit lock and sparkles, square, over its gold cell.
std::shared_ptr<platform::Sprite> HighlightSymbolSprite();
// Painted for a cell of 152 x 124 reference pixels with 8 to spare all round.
std::shared_ptr<platform::Sprite> CurrentFrameSprite();
std::shared_ptr<platform::Sprite> CheckBadgeSprite();
std::shared_ptr<platform::Sprite> SilhouetteDiscSprite();
// White, its alpha falling off smoothly from the middle: tinted, the
// preview's glow and its shadow.
std::shared_ptr<platform::Texture> SoftDiscTexture();
std::shared_ptr<platform::Sprite> StageFrameSprite();
std::shared_ptr<platform::Sprite> BadgeSprite();
std::shared_ptr<platform::Sprite> SmallLockSprite();

// The machine of an owned cell's picture as a flat dark shape: what is not
// the picture's backdrop (its outer colour and the disc behind the machine,
// both read from the picture itself) keeps its coverage in `tint`; the
// backdrop goes. Made once per picture.
// Every picture above but the silhouettes, made ahead.
void PaintShopPictures();

std::shared_ptr<platform::Sprite> SilhouetteOf(const std::shared_ptr<platform::Sprite>& picture, platform::Color tint);

}  // namespace content
