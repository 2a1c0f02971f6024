// The polishing step of the real game scene: the polish step begins, a
// scripted finger rubs back and forth over the gem as it spins, and the
// step must finish by itself in a reasonable time and hand over to selling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/gems/gems.h"
#include "game/game_controller.h"
#include "keys/preference_keys.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "support/class_level_state.h"
#include "support/game_scene.h"
#include "support/test_engine.h"

namespace {

using platform::PointerAction;
using platform::Vector2;
using platform::Vector3;

struct GameRun {
    testing_support::TestEngine engine;
    GameController* gc = nullptr;

    explicit GameRun(int gem, int machine = 0) {
        testing_support::ResetClassLevelState();
        engine.prefs.SetInt(keys::CurGem, gem);
        engine.prefs.SetInt(keys::CurMachineId, machine);
        engine.prefs.SetInt(keys::OpenedMachinesIds, 1 | (1 << machine));
        testing_support::StartGameScene(engine);
        gc = GameController::Instance.Get();
    }
    ~GameRun() { testing_support::ResetClassLevelState(); }

    // Window pixels (y down) of a world point.
    Vector2 Window(Vector3 world) {
        Vector3 s = engine->MainCamera()->WorldToScreenPoint(world, engine->ScreenSize());
        return {s.x, engine->ScreenSize().y - s.y};
    }
    bool SentFunnel(const std::string& key) const {
        for (const auto& e : engine.analytics.events)
            if (e.name == "ap_mainGroup" && e.hasParams && e.params.count(key)) return true;
        return false;
    }
};

// Rubs in a zigzag over the middle of the gem's silhouette until the step
// finishes; answers the seconds of rubbing (or a large number).
float RubUntilFinished(GameRun& run) {
    const float dt = 1.f / 64;
    platform::SceneObject* gem = run.gc->stoneReference;
    Vector3 centre = gem->TransformPoint(gem->GetComponent<platform::MeshComponent>()->mesh->GetBounds().Center());
    Vector3 extent = Vector3::Scale(gem->GetComponent<platform::MeshComponent>()->mesh->GetBounds().Size(),
                                    gem->LossyScale()) * 0.5f;
    Vector2 c = run.Window(centre);
    float rx = std::fabs(run.Window(centre + Vector3{extent.x, 0, 0}).x - c.x) * 0.6f;
    float ry = std::fabs(run.Window(centre + Vector3{0, extent.y, 0}).y - c.y) * 0.6f;
    run.engine.Pointer(PointerAction::Down, c.x, c.y);
    for (int frame = 1; frame < 64 * 60; ++frame) {
        float t = static_cast<float>(frame) * dt;
        // Sideways at 1.1 sweeps per second, up and down three times slower.
        float x = c.x + rx * std::sin(t * 6.9f), y = c.y + ry * std::sin(t * 2.3f);
        run.engine.Pointer(PointerAction::Move, x, y);
        run.engine.Frames(1, dt);
        if (GameController::CurGemIndex == -1) {  // the finish lets go of the gem
            run.engine.Pointer(PointerAction::Up, x, y);
            return t;
        }
    }
    return 1e9f;
}

TEST(PolishingStep, RubbingOverTheGemFinishesAndTheSellStepBegins) {
    for (int gem = 0; gem < static_cast<int>(content::GemCatalog().size()); ++gem) {
        SCOPED_TRACE("gem " + std::to_string(gem));
        GameRun run(gem);
        ASSERT_NE(run.gc, nullptr);
        ASSERT_EQ(GameController::CurGemIndex, gem);
        run.gc->InitPolishStep();  // what the polish button schedules
        run.engine.Frames(1, 1.f / 64);
        ASSERT_TRUE(run.engine->Find("PolishMachine")->ActiveInHierarchy());

        float seconds = RubUntilFinished(run);
        RecordProperty("seconds_gem" + std::to_string(gem), std::to_string(seconds));
        std::printf("gem %d polished in %.2f s of rubbing\n", gem, seconds);
        EXPECT_GE(seconds, 5.f);
        EXPECT_LE(seconds, 20.f);
        EXPECT_EQ(run.engine.prefs.GetInt(keys::CurGem), gem) << "the next gem is stored at TAKE, with the payout";
        EXPECT_EQ(run.engine.prefs.GetInt(keys::PolishTutorial), 1);
        EXPECT_EQ(GameController::CurGemIndex, -1);
        EXPECT_TRUE(run.SentFunnel("ap_polishStepStart"));

        EXPECT_FALSE(run.gc->IsSellStep());
        run.engine.Frames(95, 1.f / 64);  // 1.48 s
        EXPECT_FALSE(run.gc->IsSellStep());
        run.engine.Frames(5, 1.f / 64);  // the sell step follows 1.5 s later, once
        EXPECT_TRUE(run.gc->IsSellStep());
        int sellSteps = 0;
        for (const auto& e : run.engine.analytics.events) sellSteps += static_cast<int>(e.params.count("ap_finishStepStart"));
        EXPECT_EQ(sellSteps, 1);
    }
}

// Each machine brings a wider brush: every one polishes the same gem, rubbed
// the same way, faster than the one before it, and the best one clearly so.
TEST(PolishingStep, ABetterMachinePolishesFaster) {
    std::vector<float> seconds;
    for (int machine = 0; machine < 5; ++machine) {
        GameRun run(0, machine);
        run.gc->InitPolishStep();
        run.engine.Frames(1, 1.f / 64);
        seconds.push_back(RubUntilFinished(run));
        std::printf("machine %d: gem 0 polished in %.2f s of rubbing\n", machine, seconds.back());
        if (machine > 0) {
            const auto m = static_cast<std::size_t>(machine);
            EXPECT_LT(seconds[m], seconds[m - 1]) << "machine " << machine;
        }
    }
    EXPECT_LT(seconds.back(), seconds.front() * 0.75f);
}

}  // namespace
