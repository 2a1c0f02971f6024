// The way into the game from the loading screen in a real window under a
// private Xvfb (Mesa's software driver, which makes each shader variant at
// its first draw): the loading screen gets the renderers ready, so the game's
// first frames meet no shader variant cold, and the loading screen waits for
// that before it goes.
#include <gtest/gtest.h>

#include "content/scenes.h"
#include "keys/preference_keys.h"
#include "platform/draw_ahead.h"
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
    testing_support::ResetClassLevelState();
}
