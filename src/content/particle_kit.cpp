// The particle builders and the party palette.
#include "content/particle_kit.h"

namespace content {

using namespace platform;

// Adds a child object to carry the effect and returns the component itself, so callers can go on
// tuning it, as Burst does.
ParticleEffect& Effect(SceneObject& parent, std::string name, ParticleKind kind, Color a, Color b) {
    SceneObject& o = parent.AddChild(std::move(name));
    auto& fx = o.AddComponent<ParticleEffect>();
    fx.kind = kind;
    fx.color = a;
    fx.color2 = b;
    return fx;
}

const std::vector<Color>& ConfettiPalette() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Color> colours = {Color::Hex(0xff4d9d), Color::Hex(0xffe03a), Color::Hex(0x3ec5ff),
                                               Color::Hex(0x36e0a0), Color::Hex(0xa77bff), Color::Hex(0xffffff)};
    return colours;
}

// Changes an existing effect in place, replacing its kind and palette but leaving color and color2
// as they were.
ParticleEffect& FestiveConfetti(ParticleEffect& fx) {
    fx.kind = ParticleKind::Confetti;
    fx.palette = ConfettiPalette();
    return fx;
}

ParticleEffect& Burst(SceneObject& parent, std::string name, ParticleKind kind, Color a, Color b, BurstLook look) {
    ParticleEffect& fx = Effect(parent, std::move(name), kind, a, b);
    fx.burstCount = look.count;
    // Set to zero whatever look holds, leaving burstCount as the only amount configured here.
    fx.emissionRate = 0;
    fx.speed = look.speed;
    fx.gravity = look.gravity;
    fx.lifetime = look.lifetime;
    fx.size = look.size;
    return fx;
}

}  // namespace content
