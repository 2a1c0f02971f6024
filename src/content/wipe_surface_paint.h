// The pictures of the sell step's rub-to-clean surfaces, painted in code
// once per process and shared read-only (the erasers work on copies).
#pragma once

#include <memory>

#include "content/wipe_surfaces.h"
#include "platform/graphics/texture.h"

namespace content::wipe_paint {

constexpr int W = WipeSurfacePictures::kWidth, H = WipeSurfacePictures::kHeight;
// The frames' wood or brass, and the soft shadow round them, in pixels.
constexpr int kFrame = 14, kShadow = 10;
constexpr int FW = W + 2 * (kFrame + kShadow), FH = H + 2 * (kFrame + kShadow);
constexpr int kPlaqueDust = 7, kCardGrime = 23;  // the two dust masks' seeds
constexpr int kShimmerSteps = 10, kShimmerScale = 4;  // frames of the light sweep; painted at a quarter size
constexpr float kGemX = W / 2.f, kGemY = H / 2.f + 4;  // the card's gem sits on a medallion here (pixels, y up)

// The plaque's dust is a thin veil over its tarnish; the card's grime lies thick.
std::shared_ptr<platform::Texture> DustMask(int seed);
std::shared_ptr<platform::Texture> PlaqueDust();
std::shared_ptr<platform::Texture> CardGrime();
std::shared_ptr<platform::Texture> Tarnish();
std::shared_ptr<platform::Sprite> GoldPlate();
std::shared_ptr<platform::Sprite> GemCard();
std::shared_ptr<platform::Sprite> CardGem();
std::shared_ptr<platform::Sprite> CardGemGlints();
std::shared_ptr<platform::Sprite> BrassFrame();
std::shared_ptr<platform::Sprite> WoodFrame();
std::shared_ptr<platform::Sprite> Shimmer(int step);

}  // namespace content::wipe_paint
