// The player in process, on the real scenes with one of the game's own
// settings spoiled per case, so that it has to find its way out: tapping
// the replay button after a failed cut, and giving up with the step it was
// stuck in once a level has taken its limit of game time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "autoplayer.h"
#include "content/scenes.h"
#include "game/game_controller.h"
#include "keys/preference_keys.h"
#include "platform/headless/headless_runtime.h"
#include "polish/polish_machine.h"
#include "screens/loading.h"
#include "support/class_level_state.h"
#include "support/test_engine.h"

namespace {

struct Case {
    const char* name;
    const char* firstScene;
    // Spoils a freshly loaded scene; `load` counts its loads from 1.
    std::function<void(platform::Scene&, int load)> spoil;
    double limit;  // the player's limit per level, in seconds of game time
    int exitCode;
    int lines;
    const char* message;  // expected in the error output; empty: none
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

void FailEveryCut(platform::Scene& scene) {
    auto* gc = scene.Find("Game")->GetComponent<GameController>();
    gc->volumeDiffFailPercentageList.assign(gc->volumeDiffFailPercentageList.size(), 1e9f);
}

const Case kCases[] = {
    {"a failed first try is replayed and the level finished", content::kGameScene,
     [](platform::Scene& s, int load) {
         if (load == 1) FailEveryCut(s);
     },
     600, 0, 1, ""},
    {"a gem that always fails leaves the player stuck in grinding", content::kGameScene,
     // Every try ends in a reload, so a shorter limit keeps this case quick.
     [](platform::Scene& s, int) { FailEveryCut(s); }, 60, 1, 0,
     "stuck in the grinding step: level 1 was not finished within 60 s"},
    {"a gem that never comes clean leaves the player stuck in polishing", content::kGameScene,
     [](platform::Scene& s, int) {
         auto* m = s.Find("PolishMachine")->GetComponent<PolishMachine>();
         m->referenceCleanPercentage.assign(m->referenceCleanPercentage.size(), 1000);
     },
     600, 1, 0, "stuck in the polishing step: level 1 was not finished within 600 s"},
    {"a consent box that cannot be ticked leaves the player stuck in consent", content::kLoadingScene,
     [](platform::Scene& s, int) { s.Find("UI")->GetComponent<Loading>()->toggle->interactable = false; }, 600, 1, 0,
     "stuck in the consent step: level 1 was not finished within 600 s"},
};

class AutoplayPlayer : public testing::TestWithParam<Case> {
protected:
    void SetUp() override { testing_support::ResetClassLevelState(); }
    void TearDown() override { testing_support::ResetClassLevelState(); }
};

TEST_P(AutoplayPlayer, FindsItsWayOut) {
    const Case& c = GetParam();
    testing_support::TestEngine engine;
    testing_support::LogCapture quiet;  // the grinding log is not this test's business
    content::RegisterScenes(*engine, content::Tunables::Load(content::DefaultAssetsDir()));
    content::CreateApplicationObject(*engine, engine.settings);
    int loads = 0;
    engine->onSceneLoaded = [&](platform::Scene& s) {
        if (s.Name() == c.firstScene) c.spoil(s, ++loads);
    };
    engine->LoadScene(c.firstScene);

    std::ostringstream out, err;
    app::Autoplayer player(1, out, err, c.limit);
    platform::HeadlessOptions options;
    options.frames = static_cast<long long>(60 * (c.limit + 60));  // a little more than the player's own limit
    options.beforeFrame = [&](platform::Engine& e, long long) { player.BeforeFrame(e); };
    int code = platform::RunHeadless(*engine, options);

    EXPECT_EQ(code, c.exitCode) << err.str();
    EXPECT_TRUE(engine->QuitRequested()) << "the player must end the run itself";
    std::string text = out.str();
    EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '\n')), c.lines) << text;
    if (*c.message)
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    else
        EXPECT_EQ(err.str(), "");
    if (c.exitCode == 0) {
        EXPECT_GE(loads, 3);  // the failed try, the replay, the next level
        EXPECT_NE(text.find("\"failures\": 1,"), std::string::npos) << text;  // the level's line counts the failed try
        int restarts = 0;
        for (const auto& e : engine.analytics.events)
            if (e.name == "ap_mainGroup" && e.params.count("ap_levelReStart")) ++restarts;
        EXPECT_EQ(restarts, 1);
        EXPECT_EQ(engine.prefs.GetInt(keys::CurrentLevel), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoplayPlayer, testing::ValuesIn(kCases), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// The game keeps its last level number at every payout (it never wraps), so
// the player must see the payout by other means and play on there.
TEST(AutoplayLimits, TheGamesLastLevelIsPlayedOnNotReportedAsStuck) {
    testing_support::ResetClassLevelState();
    testing_support::TestEngine engine;
    testing_support::LogCapture quiet;
    engine.prefs.SetInt(keys::CurrentLevel, INT_MAX);
    content::RegisterScenes(*engine, content::Tunables::Load(content::DefaultAssetsDir()));
    content::CreateApplicationObject(*engine, engine.settings);
    engine->LoadScene(content::kGameScene);
    std::ostringstream out, err;
    app::Autoplayer player(2, out, err, 600);
    platform::HeadlessOptions options;
    options.frames = 60 * 1300;
    options.beforeFrame = [&](platform::Engine& e, long long) { player.BeforeFrame(e); };
    EXPECT_EQ(platform::RunHeadless(*engine, options), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    const std::string text = out.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    std::size_t at = 0;
    int reported = 0;
    for (; (at = text.find("{\"level\": 2147483647,", at)) != std::string::npos; ++at) ++reported;
    EXPECT_EQ(reported, 2) << text;
    EXPECT_EQ(engine.prefs.GetInt(keys::CurrentLevel), INT_MAX);
    testing_support::ResetClassLevelState();
}

}  // namespace

namespace {

// The last machine comes without a roulette and is not made current by the
// shop: the player chooses it in its cell before closing the shop.
TEST(AutoplayShop, TheLastMachineIsBoughtAndChosenInItsCell) {
    testing_support::TestEngine engine;
    testing_support::LogCapture quiet;
    content::RegisterScenes(*engine, content::Tunables::Load(content::DefaultAssetsDir()));
    content::CreateApplicationObject(*engine, engine.settings);
    engine.prefs.SetInt(keys::PlayerMoney, 9100);
    engine.prefs.SetInt(keys::OpenedMachinesIds, 0b11110111);
    engine.prefs.SetInt(keys::CurMachineId, 1);
    engine->LoadScene(content::kGameScene);

    std::ostringstream out, err;
    app::Autoplayer player(1, out, err, 600);
    platform::HeadlessOptions options;
    options.frames = 60 * 660;
    options.beforeFrame = [&](platform::Engine& e, long long) { player.BeforeFrame(e); };
    ASSERT_EQ(platform::RunHeadless(*engine, options), 0) << err.str();
    EXPECT_NE(out.str().find("\"machine\": 3, \"owned\": [0, 1, 2, 3, 4, 5, 6, 7], \"spent\": 9000"), std::string::npos)
        << out.str();
    EXPECT_EQ(engine.prefs.GetInt(keys::CurMachineId), 3);
    EXPECT_EQ(engine.prefs.GetInt(keys::OpenedMachinesIds), 0xff);
    // The class-level state this run leaves must not reach the next test
    // (the hub's handlers would report every event twice).
    testing_support::ResetClassLevelState();
}

}  // namespace
