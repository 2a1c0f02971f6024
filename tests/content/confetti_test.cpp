// The party palette of every confetti: each paper takes one of its colours
// (no blends between two, which read as mud once shaded), the burst shows
// them all, and a palette only changes colours: the papers fly exactly as
// the same effect's papers with its two-colour blend.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "content/particle_kit.h"
#include "platform/engine/engine.h"
#include "support/test_engine.h"

namespace {

using namespace platform;

TEST(Confetti, EveryPaperTakesOneOfThePartyColoursAndFliesAsWithoutThem) {
    testing_support::TestEngine t;
    ParticleEffect* party = nullptr;
    ParticleEffect* plain = nullptr;
    t->RegisterScene("party", [&](Scene& s) {
        SceneObject& root = s.CreateObject("Root");
        auto burst = [&](const char* name) -> ParticleEffect& {
            ParticleEffect& fx = content::Effect(root, name, ParticleKind::Confetti, Color::Hex(0xff5d8f), Color::Hex(0xffc83d));
            fx.burstCount = 120;
            fx.emissionRate = 0;
            return fx;
        };
        party = &content::FestiveConfetti(burst("Party"));
        plain = &burst("Plain");
    });
    t->LoadScene("party");
    t.Frames(1, 1.f / 64);
    party->Play();
    plain->Play();
    t.Frames(3, 1.f / 64);

    const std::vector<Color>& colours = content::ConfettiPalette();
    ASSERT_EQ(party->Particles().size(), plain->Particles().size());
    std::vector<int> seen(colours.size(), 0);
    for (std::size_t i = 0; i < party->Particles().size(); ++i) {
        const ParticleEffect::Particle& p = party->Particles()[i];
        auto at = std::find_if(colours.begin(), colours.end(), [&](const Color& c) {
            return c.r == p.color.r && c.g == p.color.g && c.b == p.color.b && c.a == p.color.a;
        });
        ASSERT_NE(at, colours.end()) << "paper " << i << " is a blend";
        ++seen[static_cast<std::size_t>(at - colours.begin())];
        const ParticleEffect::Particle& q = plain->Particles()[i];
        EXPECT_EQ(p.position.x, q.position.x) << i;
        EXPECT_EQ(p.position.y, q.position.y) << i;
        EXPECT_EQ(p.velocity.z, q.velocity.z) << i;
        EXPECT_EQ(p.life, q.life) << i;
    }
    for (std::size_t k = 0; k < colours.size(); ++k) EXPECT_GT(seen[k], 0) << "colour " << k << " never shows";
    // Bright enough that a paper's shaded side (a little over half lit)
    // is no brown or maroon.
    for (const Color& c : colours) EXPECT_GE(std::max({c.r, c.g, c.b}), 0.85f);
}

}  // namespace
