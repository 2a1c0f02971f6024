// How the polishing step frames the gem: close enough that the gem fills
// most of the screen's width on every phone aspect from 16:9 to 21:9, and
// never so close that any part of it leaves the screen while it spins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "content/gems/gems.h"
#include "content/scenes.h"
#include "game/game_controller.h"
#include "keys/preference_keys.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "support/class_level_state.h"
#include "support/game_scene.h"
#include "support/test_engine.h"

namespace {

using platform::Vector2;
using platform::Vector3;

struct Extent {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
};

Extent OnScreen(testing_support::TestEngine& t, platform::SceneObject& gem) {
    Extent e;
    const auto& mesh = *gem.GetComponent<platform::MeshComponent>()->mesh;
    for (const Vector3& v : mesh.Positions()) {
        Vector3 s = t->MainCamera()->WorldToScreenPoint(gem.TransformPoint(v), t->ScreenSize());
        e.minX = std::min(e.minX, s.x);
        e.maxX = std::max(e.maxX, s.x);
        e.minY = std::min(e.minY, s.y);
        e.maxY = std::max(e.maxY, s.y);
    }
    return e;
}

TEST(PolishingCamera, TheSpinningGemFillsMostOfTheWidthAndStaysOnScreenOnEveryAspect) {
    const Vector2 screens[] = {{540, 960}, {540, 1170}, {540, 1260}};  // 16:9, 19.5:9, 21:9
    content::Tunables tunables = content::Tunables::Load(content::DefaultAssetsDir());
    for (Vector2 screen : screens)
        for (int gem = 0; gem < static_cast<int>(content::GemCatalog().size()); ++gem) {
            SCOPED_TRACE(std::to_string(static_cast<int>(screen.y)) + " px tall, gem " + std::to_string(gem));
            testing_support::ResetClassLevelState();
            testing_support::TestEngine t(screen);
            t.prefs.SetInt(keys::CurGem, gem);
            testing_support::StartGameScene(t, tunables);
            GameController& gc = *GameController::Instance.Get();
            gc.InitPolishStep();

            float widest = 0, narrowest = 1e9f;
            Extent all;
            for (int frame = 0; frame < 40; ++frame) {  // one whole turn and more at 150 degrees a second
                t.Frames(1, 1.f / 16);
                Extent e = OnScreen(t, *gc.stoneReference);
                widest = std::max(widest, e.maxX - e.minX);
                narrowest = std::min(narrowest, e.maxX - e.minX);
                all.minX = std::min(all.minX, e.minX);
                all.maxX = std::max(all.maxX, e.maxX);
                all.minY = std::min(all.minY, e.minY);
                all.maxY = std::max(all.maxY, e.maxY);
            }
            std::printf("%4.0f px tall, gem %d: %.2f .. %.2f of the width\n", screen.y, gem, narrowest / screen.x,
                        widest / screen.x);
            EXPECT_GE(widest / screen.x, 0.6f);
            EXPECT_GE(narrowest / screen.x, 0.4f);
            EXPECT_GE(all.minX, 0.02f * screen.x);
            EXPECT_LE(all.maxX, 0.98f * screen.x);
            EXPECT_GE(all.minY, 0.f);
            EXPECT_LE(all.maxY, screen.y);
            // The sell step sees its set through the scene's own lens again.
            gc.InitSellStep();
            EXPECT_EQ(t->MainCamera()->horizontalFieldOfView, 0.f);
        }
    testing_support::ResetClassLevelState();
}

}  // namespace
