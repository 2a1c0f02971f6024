/*
 * Simulates particles on the CPU, stepping each by the frame's duration. Play restarts the clocks
 * and fires the burst; OnFrame then ages, moves and removes particles before emitting new ones, so
 * a particle emitted there first moves on the next frame. Stop ends emission only, and OnFrame
 * keeps moving what is alive.
 */
#include "platform/engine/scene/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/scene/scene_object.h"

namespace platform {

std::unique_ptr<Component> ParticleEffect::Clone() const {
    auto c = std::make_unique<ParticleEffect>(*this);
    c->particles_.clear();
    c->playing_ = false;
    return c;
}

void ParticleEffect::OnActivate() {
    if (playOnActivate) Play();
}

void ParticleEffect::OnStart() {
    // OnActivate may already have started the effect; the check avoids a second burst.
    if (playOnActivate && !playing_) Play();
}

void ParticleEffect::Play() {
    playing_ = true;
    playTime_ = 0;
    emitCarry_ = 0;
    if (burstCount > 0) Emit(burstCount);
}

void ParticleEffect::Stop() { playing_ = false; }

void ParticleEffect::Emit(int n) {
    Vector3 origin = Object().Position();
    for (int i = 0; i < n && particles_.size() < maxParticles; ++i) {
        Vector3 random{random_.Range(-1.f, 1.f), random_.Range(-1.f, 1.f), random_.Range(-1.f, 1.f)};
        // Spread 0 keeps the set direction, 1 takes the random one, and 0.5 weighs both equally.
        Vector3 dir = (direction.Normalized() * (1.f - spread) + random.Normalized() * spread).Normalized();
        Particle p;
        p.position = origin;
        p.velocity = dir * (speed * random_.Range(0.5f, 1.f));
        p.life = lifetime * random_.Range(0.6f, 1.f);
        p.size = size * random_.Range(0.6f, 1.2f);
        float mix = random_.Range(0.f, 1.f);
        if (palette.empty()) {
            p.color = {color.r + (color2.r - color.r) * mix, color.g + (color2.g - color.g) * mix,
                       color.b + (color2.b - color.b) * mix, color.a};
        } else {
            // The same draw as a blend, so a palette moves no other particle.
            const std::size_t k = std::min(palette.size() - 1, static_cast<std::size_t>(mix * static_cast<float>(palette.size())));
            // With four colours a mix of 0.6 gives index 2; the min keeps a mix of 1 in range.
            p.color = palette[k];
        }
        particles_.push_back(p);
    }
}

void ParticleEffect::OnFrame() {
    float dt = Runtime().GetTime().FrameDuration();
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    if (!playing_) return;
    playTime_ += dt;
    if (emissionRate > 0) {
        // Fractions carry over: at 60 per second a 0.025 s frame gives 1.5, so one is emitted and
        // 0.5 waits.
        emitCarry_ += emissionRate * dt;
        int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        Emit(n);
    }
    if (playTime_ >= duration) {
        if (looping) {
            // Keeps the overshoot, so 1.02 s into a 1 s loop becomes 0.02. The floor avoids a zero
            // divisor.
            playTime_ = std::fmod(playTime_, std::max(duration, 1e-3f));
            if (burstCount > 0) Emit(burstCount);
        } else {
            playing_ = false;
        }
    }
}

}  // namespace platform
