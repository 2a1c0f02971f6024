// A whole grinding step on the real game scene, driven only by pointer
// events, for every gem: turning between cuts reaches the polish button
// with the target shape intact; grinding one side only ruins it.
#include <gtest/gtest.h>

#include "content/gems/gem_thresholds.h"
#include "content/gems/gems.h"
#include "grinding_player.h"
#include "keys/preference_keys.h"

namespace {

class WholeGrindingStep : public testing_support::GameFixture {
protected:
    void StartGem(int gem) {
        t.prefs.SetInt(keys::CurGem, gem);
        StartLevel();
        ASSERT_EQ(GameController::CurGemIndex, gem);
    }
    testing_support::LogCapture quiet;  // the per-cut measures
    float CleanMeasure() {
        return Gc().stoneReference->GetComponent<platform::MeshComponent>()->mesh->BoundsMeasure();
    }
};

}  // namespace

TEST_F(WholeGrindingStep, SceneTakesTheThresholdsOfTheGemsFile) {
    std::vector<std::string> names;
    for (const auto& g : content::GemCatalog()) names.push_back(g.name);
    auto lists = content::LoadGemThresholds(content::DefaultGemThresholdsFile(), names);
    StartLevel();
    EXPECT_EQ(Gc().volumeDiffPercentageList, lists.success);
    EXPECT_EQ(Gc().volumeDiffFailPercentageList, lists.fail);
}

TEST_F(WholeGrindingStep, TurningBetweenCutsReachesThePolishButtonForEveryGem) {
    const int gems = static_cast<int>(content::GemCatalog().size());
    for (float degrees : {37.f, 90.f}) {
        for (int gem = 0; gem < gems; ++gem) {
            SCOPED_TRACE(content::GemCatalog()[static_cast<std::size_t>(gem)].name + " turning by " +
                         std::to_string(degrees));
            GameController::CurGemIndex = -1;  // the next gem is read from the save
            StartGem(gem);
            grinding_support::GrindingPlayer player(t);
            int cycles = player.GrindAllAround(degrees, 16);
            EXPECT_TRUE(player.PolishShown()) << "after " << cycles << " cuts";
            EXPECT_FALSE(player.FailShown());
            EXPECT_FALSE(Gc().grindButton->ActiveSelf());
            EXPECT_GT(CleanMeasure(), Gc().volumeDiffFailPercentageList[static_cast<std::size_t>(gem)]);
            EXPECT_GE(Gc().CutQualityValue(), 0.95f);  // the stone is still above the target's size
        }
    }
}

TEST_F(WholeGrindingStep, GrindingOneSideOnlyRuinsTheGemForEveryGem) {
    const int gems = static_cast<int>(content::GemCatalog().size());
    for (int gem = 0; gem < gems; ++gem) {
        SCOPED_TRACE(content::GemCatalog()[static_cast<std::size_t>(gem)].name);
        GameController::CurGemIndex = -1;  // the next gem is read from the save
        t.analytics.events.clear();
        StartGem(gem);
        grinding_support::GrindingPlayer player(t);
        int cycles = player.GrindOneSide(40);
        EXPECT_TRUE(player.FailShown()) << "after " << cycles << " presses";
        EXPECT_FALSE(player.PolishShown());
        EXPECT_FALSE(Gc().grindButton->ActiveSelf());
        int failEvents = 0;
        for (auto& e : t.analytics.events)
            if (e.name == "ap_FailsGroup") {
                ++failEvents;
                ASSERT_EQ(e.params.size(), 1u);
                EXPECT_EQ(e.params.at("ap_gemFail"), gem);
            }
        EXPECT_EQ(failEvents, 1);
    }
}
