// The coin spawner with the game's own coin template on a headless engine:
// the show's timing, the heap's draws, the spin, and the flights that end in
// the wallet.
#include <gtest/gtest.h>

#include <cmath>

#include "content/coin_model.h"
#include "effects/coin_flight.h"
#include "effects/coins_spawner.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/scene.h"
#include "support/test_engine.h"

using namespace platform;

namespace {

// Runs CoinsSpawner in a small scene of its own and watches its coins from creation to landing.
// Build registers and loads the scene with the spawner hidden, and Start shows it, which sets the
// timed sequence going; a test must call them in that order. After that the tests step the clock
// in frames of kDt and read the heap's children, the spawner's cache and the `landed` count, which
// the fixture raises through CoinLanded.
constexpr float kDt = 1.f / 64.f;  // a binary fraction keeps the clock exact
constexpr float kFlight = 0.5f;

class Spawner : public ::testing::Test {
protected:
    // Builds the scene; the spawner's object starts inactive and `Start()` shows it.
    void Build(int count, CoinsSpawner::CoinCustomRange scale = {1, 1}, CoinsSpawner::CoinCustomRange tilt = {0, 0},
               CoinsSpawner::CoinCustomRange x = {0, 0}, CoinsSpawner::CoinCustomRange y = {0, 0}, float flightDelay = 0.01f) {
        // The builder captures the ranges by value, so it doesn't depend on Build's parameters
        // still being there when it runs; `this` lets it hand out the heap and spawner pointers,
        // which are null until then.
        t->RegisterScene("coins", [=, this](Scene& s) {
            SceneObject& cam = s.CreateObject("Main Camera");
            cam.AddComponent<Camera>();
            cam.SetLocalPosition({0, 0, -10});
            SceneObject& payout = s.CreateObject("Payout");
            heap = &payout.AddChild("Heap");
            SceneObject& fx = payout.AddChild("Fireworks");
            auto& fireworks = fx.AddComponent<ParticleEffect>();
            fireworks.burstCount = 20;
            // With no steady emission, the particles that the no-coins test looks for have to come
            // from the burst.
            fireworks.emissionRate = 0;
            spawner = &payout.AddComponent<CoinsSpawner>();
            spawner->spawnObject = heap;
            spawner->coinTemplate = &content::CoinTemplate(payout, nullptr, kFlight);
            spawner->fireworksPS = &fireworks;
            spawner->coinsCount = count;
            spawner->scaleRange = scale;
            spawner->rotationRange = tilt;
            spawner->xRange = x;
            spawner->yRange = y;
            spawner->flightDelay = flightDelay;
            spawner->CoinLanded().Join([this] { ++landed; });
            payout.Hide();
        });
        t->LoadScene("coins");
        t.Frames(1, kDt);
    }
    void Start() { spawner->Object().Show(); }
    std::size_t Coins() const { return heap->ChildCount(); }

    testing_support::TestEngine t;
    SceneObject* heap = nullptr;
    CoinsSpawner* spawner = nullptr;
    int landed = 0;
};

TEST_F(Spawner, WithNoCoinsTheFireworksStillGoOffAndTheSequenceEnds) {
    Build(0);
    Start();
    t.Frames(1, kDt);
    EXPECT_FALSE(spawner->fireworksPS->Particles().empty());
    t.Frames(128, kDt);
    EXPECT_EQ(Coins(), 0u);
    EXPECT_TRUE(spawner->CoinsCache().empty());
    EXPECT_FALSE(spawner->HasRunningRoutines()) << "the flight sequence found nothing to fly and ended";
}

TEST_F(Spawner, OneCoinAppearsAfterAQuarterSecondAndFliesNoEarlierThanTheTwoDelaysLater) {
    Build(1);
    Start();
    double created = -1, flying = -1;
    // The limit of 200 frames, 3.125 s, makes a coin that never flies fail the asserts below
    // instead of hanging the test.
    for (int i = 0; i < 200 && flying < 0; ++i) {
        t.Frames(1, kDt);
        double now = t->GetTime().NowPrecise();
        if (created < 0 && Coins() == 1) created = now;
        Animator* a = spawner->CoinsCache().empty() ? nullptr : spawner->CoinsCache()[0].Get();
        // The trigger may already be consumed when the frame ends, so being in the Fly state
        // counts as well.
        if (a && (a->IsTriggerSet("Fly") || a->CurrentState() == "Fly")) flying = now;
    }
    ASSERT_GE(created, 0);
    ASSERT_GE(flying, 0);
    EXPECT_GE(created, 0.25 - 1e-9);
    EXPECT_LT(created, 0.25 + 2 * kDt);
    EXPECT_GE(flying - created, spawner->StartFlightDelay() + spawner->flightDelay - 1e-6);
    EXPECT_LT(flying - created, spawner->StartFlightDelay() + spawner->flightDelay + 3 * kDt);
}

TEST_F(Spawner, ARangeWhoseEndsMeetGivesEveryCoinThatValue) {
    Build(5, {0.8f, 0.8f}, {20, 20}, {0.3f, 0.3f}, {-0.1f, -0.1f});
    Start();
    t.Frames(17, kDt);  // created at 0.25 s, before the first spin
    ASSERT_EQ(Coins(), 5u);
    for (auto& coin : heap->Children()) {
        EXPECT_EQ(coin->LocalScale(), (Vector3{0.8f, 0.8f, 0.8f}));
        Quaternion q = Quaternion::Euler({20, 20, 20}), got = coin->LocalRotation();
        // q and -q are the same rotation, so the dot product's absolute value is compared with 1.
        EXPECT_NEAR(std::fabs(q.x * got.x + q.y * got.y + q.z * got.z + q.w * got.w), 1.f, 1e-3f);
        EXPECT_EQ(coin->FindChild("Coin")->LocalPosition(), (Vector3{0.3f, -0.1f, 0}));
    }
}

TEST_F(Spawner, CoinsThatLandedAreGoneWhileTheWaitingOnesKeepSpinningAt500DegreesASecond) {
    // A second between flights: the first coin lands long before the second leaves.
    Build(3, {1, 1}, {0, 0}, {-0.5f, 0.5f}, {0, 0}, 1.f);
    Start();
    while (landed == 0 && t->GetTime().Now() < 5) t.Frames(1, kDt);
    ASSERT_EQ(landed, 1);
    t.Frames(1, kDt);  // the landed coin's destruction takes effect at the end of its frame
    EXPECT_EQ(Coins(), 2u);
    // The landed coin's slot stays in the cache and reads null, so index 2 still means the third
    // coin.
    EXPECT_EQ(spawner->CoinsCache()[0].Get(), nullptr);
    SceneObject& waiting = spawner->CoinsCache()[2]->Object();
    Vector3 faceBefore = waiting.TransformDirection({0, 0, 1});
    t.Frames(4, kDt);
    Vector3 faceAfter = waiting.TransformDirection({0, 0, 1});
    // Rounding can push the dot product of two nearly equal unit directions past 1, where acos
    // gives NaN.
    float degrees = std::acos(std::clamp(Vector3::Dot(faceBefore, faceAfter), -1.f, 1.f)) * 180.f / 3.14159265f;
    // 500 * 4 / 64 is 31.25 degrees, well under the 180 beyond which acos would report a smaller
    // angle.
    EXPECT_NEAR(degrees, 500.f * 4 * kDt, 0.05f);
    EXPECT_EQ(waiting.FindChild("Coin")->LocalPosition().x != 0, true) << "still in the heap with its offset";
}

TEST_F(Spawner, AFlyingCoinLosesItsOffsetWithoutAJumpAndIsGoneWhenItLands) {
    Build(1, {1, 1}, {0, 0}, {0.6f, 0.6f}, {0.2f, 0.2f});
    Start();
    Ref<SceneObject> coin;
    Vector3 seenBefore{}, seenAfter{};
    bool flying = false;
    for (int i = 0; i < 200 && !landed; ++i) {
        if (!coin && Coins() == 1) coin = heap->Child(0);
        // Taken before the frame steps, so that it can be compared with the position after the
        // frame in which the flight starts.
        Vector3 before = coin ? coin->FindChild("Coin")->Position() : Vector3{};
        t.Frames(1, kDt);
        if (!flying && coin && coin->GetComponent<CoinFlight>()->Started()) {
            flying = true;
            seenBefore = before;
            seenAfter = coin->FindChild("Coin")->Position();
            EXPECT_EQ(coin->FindChild("Coin")->LocalPosition(), (Vector3{0, 0, 0}));
        }
    }
    ASSERT_TRUE(flying);
    ASSERT_EQ(landed, 1);
    // The offset (0.6, 0.2) is about 0.63 long, so dropping it without moving the coin's root to
    // make up for it would break this limit.
    EXPECT_LT((seenAfter - seenBefore).Length(), 0.1f) << "the coin sets off from where it was seen";
    t.Frames(1, kDt);
    EXPECT_FALSE(coin) << "the coin removed itself";
}

}  // namespace
