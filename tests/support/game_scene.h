// The game scene as a player first sees it, on a headless engine of the
// test's own: the application object, every scene registered, the game scene
// loaded and its first frame stepped. Window tests use it to find where to
// look and click; game tests start from it.
#pragma once

#include "content/scenes.h"
#include "support/test_engine.h"

namespace testing_support {

inline void StartGameScene(TestEngine& t, const content::Tunables& tunables, float dt = 1.f / 64) {
    content::CreateApplicationObject(*t, t.settings);
    content::RegisterScenes(*t, tunables);
    t->LoadScene(content::kGameScene);
    t.Frames(1, dt);
}

inline void StartGameScene(TestEngine& t, float dt = 1.f / 64) {
    StartGameScene(t, content::Tunables::Load(content::DefaultAssetsDir()), dt);
}

}  // namespace testing_support
