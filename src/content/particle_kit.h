// Small builders for the scenes' particle effects, beside ui_kit.h: each
// effect sits on a child of its own and picks its particles' colours
// between two, or, for confetti, from the party palette.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/scene/particles.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/math/color.h"

namespace content {

platform::ParticleEffect& Effect(platform::SceneObject& parent, std::string name, platform::ParticleKind kind,
                                 platform::Color a, platform::Color b);

// How a one-shot burst looks: `count` particles leave at once on Play and
// nothing follows.
struct BurstLook {
    int count;
    float speed, gravity, lifetime, size;
};
// Confetti's colours: clear, distinct hues that stay bright on the side of
// a tumbling paper turned from the light (a blend of two warm ones there
// reads as mud). Every confetti of the game takes these.
const std::vector<platform::Color>& ConfettiPalette();
platform::ParticleEffect& FestiveConfetti(platform::ParticleEffect& fx);

platform::ParticleEffect& Burst(platform::SceneObject& parent, std::string name, platform::ParticleKind kind,
                                platform::Color a, platform::Color b, BurstLook look);

}  // namespace content
