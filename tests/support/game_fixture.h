// The real game scenes on a headless engine with in-memory services.
#pragma once

#include <gtest/gtest.h>

#include "content/scenes.h"
#include "game/game_controller.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "statistics/statistic.h"
#include "support/class_level_state.h"
#include "support/game_scene.h"
#include "support/test_engine.h"

namespace testing_support {

// Gives each test the registered game scenes and loaded tunables, with class-level state reset
// before and after. No scene is loaded until StartLevel, so a test can store preferences first.
class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetClassLevelState();
        tunables = content::Tunables::Load(content::DefaultAssetsDir());
        PrepareGameScene(t, tunables);
    }
    void TearDown() override { ResetClassLevelState(); }

    void StartLevel() { LoadGameScene(t); }
    void Frames(int n) { t.Frames(n, 1.f / 64.f); }
    GameController& Gc() { return *GameController::Instance.Get(); }

    // A press and release at the centre of a widget, as a finger would.
    void Tap(platform::SceneObject& widget) {
        auto r = platform::UiSystem::RectOf(widget, t->ScreenSize());
        platform::Vector2 c = r.Center();
        // Rects measure y upwards but Pointer takes it downwards: on a 960-high screen a centre at
        // 200 is sent as 760.
        float yDown = t->ScreenSize().y - c.y;
        t.Pointer(platform::PointerAction::Down, c.x, yDown);
        // Pointer only queues, so press and release each get a frame of their own.
        Frames(1);
        t.Pointer(platform::PointerAction::Up, c.x, yDown);
        Frames(1);
    }
    int CountEvents(const std::string& group, const std::string& key) {
        int n = 0;
        // An event reported without parameters holds an empty map, so it never counts.
        for (auto& e : t.analytics.events)
            if (e.name == group && e.params.count(key)) ++n;
        return n;
    }

    TestEngine t;
    content::Tunables tunables;
};

}  // namespace testing_support
