// The game scene as a player first sees it, on a headless engine of the
// test's own: the application object, every scene registered, the game scene
// loaded and its first frame stepped. Window tests use it to find where to
// look and click; game tests start from it.
#pragma once

#include "content/scenes.h"
#include "support/test_engine.h"

namespace testing_support {

// Everything but the load, for a test that stores preferences before the
// scene reads them.
inline void PrepareGameScene(TestEngine& t, const content::Tunables& tunables) {
    content::CreateApplicationObject(*t, t.settings);
    content::RegisterScenes(*t, tunables);
}

// (Re)loads the game scene and steps its first frame.
inline void LoadGameScene(TestEngine& t, float dt = 1.f / 64) {
    t->LoadScene(content::kGameScene);
    t.Frames(1, dt);
}

inline void StartGameScene(TestEngine& t, const content::Tunables& tunables, float dt = 1.f / 64) {
    PrepareGameScene(t, tunables);
    LoadGameScene(t, dt);
}

inline void StartGameScene(TestEngine& t, float dt = 1.f / 64) {
    StartGameScene(t, content::Tunables::Load(content::DefaultAssetsDir()), dt);
}

}  // namespace testing_support
