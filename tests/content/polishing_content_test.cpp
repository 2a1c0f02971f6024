// The polishing content: the data file's checks, the masks made from the
// gems' texture coordinates, and the wiring of the polishing step.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "content/gems/gems.h"
#include "content/polishing/polishing.h"
#include "content/tunables.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/system/settings.h"
#include "support/class_level_state.h"
#include "support/test_engine.h"

namespace {

using nlohmann::json;

// Parses the file afresh on each call, so a test may edit what it gets without touching another's
// copy.
json GameFile() {
    std::ifstream in(content::DefaultAssetsDir() / "polishing.json");
    return json::parse(in);
}

// Gives the message of the ConfigError, or an empty string when the text is accepted. Exceptions
// of other types pass through and fail the test.
std::string ErrorOf(const std::string& text) {
    try {
        content::PolishingData::FromJson(text, "polishing.json", content::GemNames());
    } catch (const platform::ConfigError& e) {
        return e.what();
    }
    return "";
}

TEST(PolishingData, TheGameFileLoadsForEveryGem) {
    const auto& d = content::PolishingDataFile();
    EXPECT_GE(d.gems.size(), content::GemCatalog().size());
    EXPECT_GE(d.machines.size(), 4u);
    bool vertical = false, horizontal = false;
    // The conditional picks one of the two flags and sets it, so after the loop each tells whether
    // a machine of that kind was seen.
    for (const auto& m : d.machines) (m.IsHorizontal ? horizontal : vertical) = true;
    EXPECT_TRUE(vertical && horizontal);
    // Every machine bought polishes faster than the one before it.
    EXPECT_EQ(d.machines.front().eraserRadius, 5);
    // Strictly larger: two machines with equal brushes would fail.
    for (std::size_t i = 1; i < d.machines.size(); ++i) EXPECT_GT(d.machines[i].eraserRadius, d.machines[i - 1].eraserRadius);
}

TEST(PolishingData, FaultsNameTheFileAndTheEntry) {
    // Each case makes one edit to a fresh copy of the game's file and names a fragment the error
    // must contain.
    struct Case {
        const char* name;
        std::function<void(json&)> change;
        std::string expected;
    };
    // Counted from the file, so the messages built from it stay right when gems are added.
    const std::size_t gems = GameFile()["gems"].size();
    // Many expectations lean on the shipped data: eight machines, prices of 300 and 800 at places
    // 1 and 2, Pear and Heart at gems 3 and 4. Changing polishing.json there means changing these
    // texts. Some edits break two rules at once, and then the text also fixes which is reported
    // first: nine machines no longer match the eight prices, yet the machine limit must be named.
    const Case cases[] = {
        {"clean mask of another size", [](json& j) { j["gems"][1]["cleanMask"]["width"] = 128; },
         "polishing.json: key \"gems[1].cleanMask\": 128x256 differs from the dirt mask's 256x256"},
        {"per-gem list shorter than the gems", [](json& j) { j["cleanDiffPercentage"].erase(0); },
         "polishing.json: key \"cleanDiffPercentage\": " + std::to_string(gems - 1) + " entries, but at least " +
             std::to_string(gems) + " are needed"},
        {"fewer gem entries than gems", [](json& j) { j["gems"].erase(0); }, "key \"gems\": "},
        {"a tolerance of zero would divide by zero", [](json& j) { j["cleanDiffPercentage"][2] = 0; },
         "key \"cleanDiffPercentage[2]\": 0 is outside 1 .. 100"},
        {"nine machines", [](json& j) { while (j["machines"].size() < 9) j["machines"].push_back(j["machines"][0]); },
         "key \"machines\": 9 entries, at most 8"},
        {"no prices", [](json& j) { j["MachinePrices"] = json::array(); }, "key \"MachinePrices\": 0 entries"},
        {"fewer prices than machines (the rest would sell at the last price)",
         [](json& j) { j["MachinePrices"] = json::array({0}); },
         "polishing.json: key \"MachinePrices\": 1 entries for 8 machines"},
        {"more prices than machines", [](json& j) { j["MachinePrices"].push_back(90000); },
         "polishing.json: key \"MachinePrices\": 9 entries for 8 machines"},
        {"fewer machines than prices", [](json& j) { j["machines"].erase(7); },
         "polishing.json: key \"MachinePrices\": 8 entries for 7 machines"},
        {"a negative price", [](json& j) { j["MachinePrices"][2] = -700; },
         "polishing.json: key \"MachinePrices[2]\": -700 is outside 0 .. 1000000000"},
        {"a price lower than the one before", [](json& j) { j["MachinePrices"][3] = 700; },
         "polishing.json: key \"MachinePrices[3]\": 700 is not above the price before it (800)"},
        {"two machines at one price", [](json& j) { j["MachinePrices"][2] = 300; },
         "polishing.json: key \"MachinePrices[2]\": 300 is not above the price before it (300)"},
        {"a per-gem list longer than the gems", [](json& j) { j["referenceCleanPercentage"].push_back(40); },
         "polishing.json: key \"referenceCleanPercentage\": " + std::to_string(gems + 1) + " entries for " +
             std::to_string(gems) + " gems"},
        {"a gem entry more than the per-gem lists", [](json& j) { j["gems"].push_back(j["gems"][0]); },
         "polishing.json: key \"referenceCleanPercentage\": " + std::to_string(gems) + " entries for " +
             std::to_string(gems + 1) + " gems"},
        {"a gem entry out of the order of gems.json", [](json& j) { std::swap(j["gems"][3], j["gems"][4]); },
         "polishing.json: key \"gems[3].name\": \"Heart\" but gem 3 of gems.json is \"Pear\""},
        {"unknown style", [](json& j) { j["machines"][0]["style"] = "laser"; }, "key \"machines[0].style\""},
        {"missing placement", [](json& j) { j["machines"][3].erase("Position"); }, "key \"machines[3].Position\" is missing"},
        {"bad colour", [](json& j) { j["gems"][0]["dirt"] = "brown"; }, "key \"gems[0].dirt\""},
        {"a machine without a brush", [](json& j) { j["machines"][2].erase("eraserRadius"); },
         "key \"machines[2].eraserRadius\" is missing"},
        {"a brush too large", [](json& j) { j["machines"][1]["eraserRadius"] = 65; },
         "key \"machines[1].eraserRadius\": 65 is outside 1 .. 64"},
        {"one brush for every machine", [](json& j) { j["eraserRadius"] = 5; },
         "key \"eraserRadius\": each machine has its own now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy per case keeps one case's edit out of the next.
        json j = GameFile();
        c.change(j);
        // Written back to text, so the edit goes through the same parsing as a real file.
        std::string what = ErrorOf(j.dump());
        EXPECT_NE(what.find(c.expected), std::string::npos) << what;
    }
    EXPECT_NE(ErrorOf("{").find("polishing.json: not valid JSON"), std::string::npos);
    // The unedited file makes the same trip without an error, which shows that the faults above
    // come from the edits and not from writing the JSON out again.
    EXPECT_EQ(ErrorOf(GameFile().dump()), "");
}

TEST(GemMasks, DirtLiesOnTheFacetsAndEveryGemCanFinish) {
    const auto& data = content::PolishingDataFile();
    const auto& masks = content::GameGemMasks();
    const auto& gems = content::GemCatalog();
    // The three lists are read with one index below, so their lengths must agree first.
    ASSERT_EQ(masks.size(), gems.size());
    for (std::size_t g = 0; g < gems.size(); ++g) {
        SCOPED_TRACE(gems[g].name);
        const auto& dirt = *masks[g].dirt;
        const auto& clean = *masks[g].clean;
        ASSERT_EQ(dirt.Width(), clean.Width());
        ASSERT_EQ(dirt.Height(), clean.Height());
        // The clean mask holds nothing but empty pixels.
        for (const auto& px : clean.Raw()) ASSERT_EQ(px, platform::Color32{});
        // The middle of every facet, in texture coordinates, is dirt.
        const auto& mesh = *gems[g].clean;
        // A flat list of vertex indices, three to a triangle.
        auto tris = mesh.AllTriangles();
        for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
            // The mean of three corners lies inside their triangle whatever its shape, so this
            // point belongs to the facet.
            platform::Vector2 uv = (mesh.Uvs()[tris[t]] + mesh.Uvs()[tris[t + 1]] + mesh.Uvs()[tris[t + 2]]) / 3.f;
            // Scales from the unit square to pixels and drops the fraction: 0.5 across 256 pixels
            // is column 128. Row 0 belongs to v = 0, with no flip.
            int x = static_cast<int>(uv.x * dirt.Width()), y = static_cast<int>(uv.y * dirt.Height());
            ASSERT_GT(dirt.Raw()[static_cast<std::size_t>(x + y * dirt.Width())].a, 0) << "triangle " << t / 3;
        }
        // ... and where no facet maps, there is none.
        EXPECT_GT(masks[g].coverage, 0.05f);
        // Coverage is a fraction of the whole mask. The upper bound makes sure that a fair part is
        // left without dirt.
        EXPECT_LT(masks[g].coverage, 0.9f);
        EXPECT_EQ(dirt.GetPixel(0, 0).a, 0.f);
        // The finishing mark is the reference percentage less the tolerance, and it must lie below
        // the share of the mask that is dirt. With 40 and 5 the mark is 35, so coverage has to
        // exceed 0.35; otherwise the gem could not be finished.
        int finishAt = data.referenceCleanPercentage[g] - data.cleanDiffPercentage[g];
        EXPECT_LT(finishAt, masks[g].coverage * 100.f);
    }
}

TEST(GemMasks, AThresholdAboveTheDirtStopsTheStart) {
    // A copy, so the edits below do not reach the data the other tests share.
    content::PolishingData d = content::PolishingDataFile();
    // With a tolerance of 1 the mark becomes 99 percent, more than the dirt can cover: the test
    // above holds coverage under 0.9.
    d.referenceCleanPercentage[3] = 100;
    d.cleanDiffPercentage[3] = 1;
    try {
        content::BuildGemMaskCatalog(d);
        FAIL() << "no error";
    } catch (const platform::ConfigError& e) {
        EXPECT_NE(std::string(e.what()).find("polishing.json: key \"referenceCleanPercentage[3]\""), std::string::npos)
            << e.what();
    }
}

// The smallest scene that polishing can be added to. The raw pointers refer to objects created in
// the engine's scene, so they are good while this struct's engine lives.
struct Wiring {
    testing_support::TestEngine engine;
    content::Polishing polishing;
    GameController* gc = nullptr;
    platform::UiSlider* slider = nullptr;

    explicit Wiring(std::size_t templates) {
        // The builder has run by the time the constructor returns, so the fields are filled for
        // the test. An error thrown while wiring leaves through the constructor, which the last
        // test relies on.
        engine->RegisterScene("Wiring", [&, templates](platform::Scene& s) {
            gc = &s.CreateObject("Game").AddComponent<GameController>();
            // The controller serves here as a holder of fields that AddPolishing reads and adds
            // to.
            gc->SetEnabled(false);
            // Bare objects are enough, as it is their number that gets compared with the per-gem
            // lists.
            for (std::size_t i = 0; i < templates; ++i) gc->stoneTemplates.push_back(&s.CreateObject("Gem"));
            auto& fx = s.CreateObject("Finish");
            gc->FinishPolishPSNode = &fx;
            slider = &s.CreateObject("Bar").AddComponent<platform::UiSlider>();
            content::PolishingWidgets w;
            w.progressSlider = slider;
            // Comes last because the wiring takes the templates, the finish node and the slider
            // from what was set above.
            polishing = content::AddPolishing(s, *gc, w);
        });
        engine->LoadScene("Wiring");
    }
};

TEST(Polishing, BuildsTheCatalogueAndAHiddenMachineBoundToTheController) {
    Wiring w(content::GemCatalog().size());
    const auto& p = w.polishing;
    ASSERT_NE(p.machine, nullptr);
    EXPECT_FALSE(p.node->ActiveSelf());
    // The machine's node is the newest entry in the controller's list of polishing objects.
    EXPECT_EQ(w.gc->polishObjects.back(), p.node);
    EXPECT_EQ(p.machine->PolishMachinesConfig, p.catalogue);
    EXPECT_EQ(p.machine->progressSlider, w.slider);
    EXPECT_EQ(p.machine->FinishPS, w.gc->FinishPolishPSNode);
    EXPECT_EQ(p.machine->GarbagePS, p.dust);
    EXPECT_FALSE(p.templates->ActiveSelf());
    const auto& list = p.catalogue->PolishMachinesList;
    ASSERT_EQ(list.size(), content::PolishingDataFile().machines.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        // An Id equals its place in the list, so either can be used to find a machine.
        EXPECT_EQ(list[i].Id, static_cast<int>(i));
        ASSERT_NE(list[i].MachineTemplate, nullptr);
        // The template is switched off itself, besides sitting under a parent that is off.
        EXPECT_FALSE(list[i].MachineTemplate->ActiveSelf());
        EXPECT_EQ(list[i].MachineTemplate->Parent(), p.templates);
        EXPECT_GT(list[i].MachineTemplate->GetComponentsInChildren<platform::MeshRenderer>().size(), 3u);
        ASSERT_TRUE(list[i].ShopBtnSprite && list[i].ShopOpenedElemSprite);
        // A solid pixel at (48, 48) shows that the shop picture was really painted and is not an
        // empty texture.
        EXPECT_GT(list[i].ShopBtnSprite->texture->GetPixel(48, 48).a, 0.5f);
    }
    EXPECT_EQ(p.catalogue->MachinePrices, content::PolishingDataFile().MachinePrices);

    // Shown for polishing with gem 2 chosen: gem 2's masks.
    GameController::CurGemIndex = 2;
    // The gem is chosen before the node is shown, and a frame runs before the checks, so the
    // machine has had its chance to take up that gem's masks.
    p.node->Show();
    w.engine.Frames(1);
    EXPECT_EQ(p.machine->maskTexture, content::GameGemMasks()[2].dirt);
    EXPECT_EQ(p.machine->cleanMaskTexture, content::GameGemMasks()[2].clean);
    // One working pixel for each pixel of the mask.
    EXPECT_EQ(p.machine->WorkingPixels().size(), static_cast<std::size_t>(p.machine->maskTexture->Width() *
                                                                           p.machine->maskTexture->Height()));
    ASSERT_NE(p.machine->CurrentMachineGO, nullptr);
    EXPECT_TRUE(p.machine->CurrentMachineGO->ActiveInHierarchy());
    // The chosen gem is a static member and outlives this engine; left at 2 it would carry over
    // into later tests.
    testing_support::ResetClassLevelState();
}

TEST(Polishing, MoreGemTemplatesThanPerGemEntriesStopTheStart) {
    // The per-gem lists set the limit, and one template more than they have entries must be
    // refused.
    const std::size_t gems = content::PolishingDataFile().referenceCleanPercentage.size();
    try {
        // The error is expected from the constructor, so reaching the next line means that the
        // extra gem was accepted.
        Wiring w(gems + 1);
        FAIL() << "no error";
    } catch (const platform::ConfigError& e) {
        // The message has to give both counts, entries and templates.
        EXPECT_NE(std::string(e.what()).find("polishing.json: key \"gems\": " + std::to_string(gems) + " entries for " +
                                             std::to_string(gems + 1) + " gem templates"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
