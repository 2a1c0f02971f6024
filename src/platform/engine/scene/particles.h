// Particle effects as the game uses them: play, stop, is playing. The
// particles themselves (simple billboards) are simulated here, so the
// headless runtime and the window agree on what is alive; the window draws them.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/scene/component.h"
#include "platform/math/color.h"
#include "platform/math/random.h"
#include "platform/math/vector.h"

namespace platform {

enum class ParticleKind { Sparks, Dust, Burst, Confetti, Fireworks, Glow, Sparkle };

class ParticleEffect final : public Component {
public:
    struct Particle {
        Vector3 position, velocity;
        float age = 0, life = 1, size = 0.1f;
        Color color;
    };

    std::unique_ptr<Component> Clone() const override;
    const char* TypeName() const override { return "ParticleEffect"; }
    void OnActivate() override;
    void OnStart() override;
    void OnFrame() override;

    void Play();
    void Stop();  // stops emitting; live particles fade out
    bool IsPlaying() const { return playing_; }

    ParticleKind kind = ParticleKind::Sparks;
    Color color = Color::White();
    Color color2 = Color::White();  // second colour; particles pick between the two
    std::vector<Color> palette;     // when set, each particle takes one of these instead
    float emissionRate = 60;        // per second while playing
    int burstCount = 0;             // emitted at once on Play
    float duration = 1.f;           // seconds of emission; a looping effect repeats it
    bool looping = false;
    bool playOnActivate = false;
    float speed = 2.f;
    float lifetime = 0.8f;
    float size = 0.08f;
    float spread = 1.f;   // 0: straight along `direction`, 1: all around
    Vector3 direction{0, 1, 0};
    float gravity = 3.f;
    std::size_t maxParticles = 400;

    const std::vector<Particle>& Particles() const { return particles_; }

private:
    void Emit(int n);
    bool playing_ = false;
    float playTime_ = 0;
    float emitCarry_ = 0;
    std::vector<Particle> particles_;
    Random random_{7};
};

}  // namespace platform
