// The way into the game from the loading screen in a real window under a
// private Xvfb (Mesa's software driver, which makes each shader variant at
// its first draw): the loading screen gets the renderers ready, so the game's
// first frames meet no shader variant cold, and the loading screen waits for
// that before it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "content/scenes.h"
#include "keys/preference_keys.h"
#include "platform/graphics/draw_ahead.h"
#include "platform/window/window_runtime.h"
#include "support/class_level_state.h"
#include "support/test_engine.h"
#include "xvfb_session.h"

using namespace platform;

TEST(DrawWarmUp, TheGameFromTheLoadingScreenMeetsNoShaderVariantCold) {
    window_testing::XvfbServer xvfb;
    std::string error;
    ASSERT_TRUE(xvfb.Start(error)) << error;
    testing_support::ResetClassLevelState();
    testing_support::TestEngine e;
    e.prefs.SetInt(keys::PolicyAccepted, 1);  // the bar goes straight into the game
    content::CreateApplicationObject(*e, e.settings);
    content::RegisterScenes(*e, content::Tunables::Load(content::DefaultAssetsDir()));
    e->LoadScene(content::kLoadingScene);
    const int loadsBefore = e->SceneLoadCount();

    long long enteredAt = -1;
    bool readyOnEntry = false;
    WindowStats stats;
    WindowOptions o;
    o.title = "Glintora Warm-up";
    o.fixedStep = true;
    o.paced = false;
    o.frames = 3000;
    o.stats = &stats;
    o.beforeFrame = [&](Engine& engine, long long frame) {
        if (enteredAt < 0 && engine.SceneLoadCount() > loadsBefore) {
            enteredAt = frame;
            readyOnEntry = DrawAhead::Shared().Settled();
        }
        // The level's first second: the stone shows, the hints and buttons come up.
        if (enteredAt >= 0 && frame >= enteredAt + 60) engine.RequestQuit(0);
    };
    EXPECT_EQ(RunWindow(*e, o), 0);
    ASSERT_GE(enteredAt, 0) << "the loading screen never went into the game";
    EXPECT_TRUE(readyOnEntry) << "the game began before the renderers were ready";
    EXPECT_EQ(stats.variantsMetCold, 0) << "see the debug log: \"a shader variant met cold\"";
    EXPECT_TRUE(stats.heldFrames.empty()) << "a fixed step draws every frame, so pictures repeat";
    testing_support::ResetClassLevelState();
}

// In real time the frame that builds the game shows the loading screen's
// last picture once more and makes the game's text meanwhile, so the game's
// first drawn frame renders none.
TEST(DrawWarmUp, TheFrameThatBuildsTheGameMakesItsTextAndTheNextDrawsIt) {
    window_testing::XvfbServer xvfb;
    std::string error;
    ASSERT_TRUE(xvfb.Start(error)) << error;
    testing_support::ResetClassLevelState();
    testing_support::TestEngine e;
    e.prefs.SetInt(keys::PolicyAccepted, 1);
    content::CreateApplicationObject(*e, e.settings);
    content::RegisterScenes(*e, content::Tunables::Load(content::DefaultAssetsDir()));
    e->LoadScene(content::kLoadingScene);
    const int loadsBefore = e->SceneLoadCount();

    std::vector<int> loads;  // before each frame
    WindowStats stats;
    WindowOptions o;
    o.title = "Glintora Held Frame";
    o.paced = false;
    o.frames = 20000;
    o.stats = &stats;
    long long framesInGame = 0;
    o.beforeFrame = [&](Engine& engine, long long) {
        loads.push_back(engine.SceneLoadCount());
        if (engine.SceneLoadCount() > loadsBefore && ++framesInGame == 5) engine.RequestQuit(0);
    };
    EXPECT_EQ(RunWindow(*e, o), 0);
    const auto entered = std::find(loads.begin(), loads.end(), loadsBefore + 1);
    ASSERT_NE(entered, loads.end()) << "the loading screen never went into the game";
    const long long built = (entered - loads.begin()) - 1;  // its step loaded the game
    EXPECT_EQ(stats.heldFrames, std::vector<long long>{built});
    const bool heldIt = !stats.heldFrames.empty() && stats.heldFrames.front() == built;
    const long long firstDrawn = heldIt ? built + 1 : built;
    ASSERT_GT(stats.textImagesMade.size(), static_cast<std::size_t>(firstDrawn));
    EXPECT_GT(stats.textImagesMade[built], stats.textImagesMade[built - 1]) << "nothing made the game's text";
    EXPECT_EQ(stats.textImagesMade[firstDrawn], stats.textImagesMade[firstDrawn - 1])
        << "the game's first drawn frame rendered text";
    testing_support::ResetClassLevelState();
}
