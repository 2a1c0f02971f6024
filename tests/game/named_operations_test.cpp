// Every operation name the game schedules or animates must be one that some
// component of the built scenes can run; a misspelt name would otherwise
// only show as a warning in the debug log when the call falls due.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "support/game_fixture.h"

namespace {

namespace fs = std::filesystem;

struct NameUse {
    std::string name;
    std::string where;  // file:line
};

// Names passed as literals to Invoke, RunOperation or an animation event
// ({seconds, "Name"}) anywhere in the game's sources.
std::vector<NameUse> NamesUsedInSources() {
    static const std::regex use(R"re((?:Invoke|RunOperation)\(\s*"(\w+)"|AnimEvent\{\s*[^,{}]+,\s*"(\w+)"|\{\s*[0-9.]+f?\s*,\s*"(\w+)"\s*\})re");
    std::vector<NameUse> uses;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(GLINTORA_SOURCE_DIR) / "src")) {
        auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            for (std::sregex_iterator m(line.begin(), line.end(), use), end; m != end; ++m)
                for (int g = 1; g <= 3; ++g)
                    if ((*m)[g].matched)
                        uses.push_back({(*m)[g].str(),
                                        fs::relative(entry.path(), GLINTORA_SOURCE_DIR).string() + ":" + std::to_string(n)});
    }
    return uses;
}

class NamedOperations : public testing_support::GameFixture {
protected:
    // The operation names of every component in the loaded scenes.
    void Collect(std::set<std::string>& names) {
        for (platform::Scene* scene : t->Scenes())
            for (const auto& root : scene->Roots())
                for (platform::Component* c : root->GetComponentsInChildren<platform::Component>(true))
                    for (const platform::NamedOperation& op : c->Operations()) names.emplace(op.name);
    }
};

TEST_F(NamedOperations, EveryNameTheSourcesScheduleResolvesOnAComponentOfTheScenes) {
    std::set<std::string> known;
    t->LoadScene(content::kLoadingScene);
    Frames(1);
    Collect(known);
    StartLevel();
    Collect(known);
    ASSERT_TRUE(known.count("InitSellStep"));  // the scan below would pass vacuously without the tables

    std::vector<NameUse> uses = NamesUsedInSources();
    EXPECT_FALSE(uses.empty());
    for (const NameUse& u : uses) EXPECT_TRUE(known.count(u.name)) << u.where << ": no component runs \"" << u.name << "\"";
}

TEST_F(NamedOperations, AnInvokedNameRunsThatOperationAndAnUnknownOneRunsNothing) {
    StartLevel();
    GameController& gc = Gc();
    EXPECT_TRUE(gc.HasOperation("EnableWowPS"));
    EXPECT_FALSE(gc.HasOperation("EnableWowps"));
    EXPECT_FALSE(gc.RunOperation("EnableWowps"));
    ASSERT_FALSE(gc.wowPS->ActiveSelf());
    gc.Invoke("EnableWowPS", 0.25f);
    Frames(8);
    EXPECT_FALSE(gc.wowPS->ActiveSelf());
    Frames(10);
    EXPECT_TRUE(gc.wowPS->ActiveSelf());
}

}  // namespace
