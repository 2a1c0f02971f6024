// The machine catalogue against a real preference store in memory: what is
// owned, what is current, what the next machine costs.
#include <gtest/gtest.h>

#include <optional>

#include "keys/preference_keys.h"
#include "shop/polish_machine_logic.h"
#include "support/test_engine.h"

namespace {

// The logic stands outside any scene here and still works on this engine's preferences. The engine
// is declared first so that it is built before the logic and destroyed after it.
struct Catalogue {
    testing_support::TestEngine engine;
    PolishMachineLogic logic;

    Catalogue(int machines, std::vector<int> prices) {
        for (int i = 0; i < machines; ++i) {
            PolishMachineStruct m;
            // Ids equal list indexes, and the x position repeats the id, so a returned entry can
            // be recognised by its position.
            m.Id = i;
            m.Position = {static_cast<float>(i), 0, 0};
            logic.PolishMachinesList.push_back(m);
        }
        logic.MachinePrices = std::move(prices);
    }
    platform::MemoryPreferences& Prefs() { return engine.prefs; }
};

struct OwnershipCase {
    const char* name;
    std::optional<int> storedMask;  // nothing stored when empty
    // The marker is -100 because -1 is itself one of the ids under test.
    int addId;                      // -100: add nothing
    int machines;
    std::vector<int> prices;
    std::vector<int> owned;
    int maskAfter;
    int price;
};

// Bit i of the mask stands for machine i, so adding 3 to mask 1 gives 1 + 8 = 9. The price index
// is the number of machines owned, held at the last entry: mask 5 owns two and costs prices[2] =
// 300, while eight owned with four prices cost 40. Mask 256 has bit 8 alone and is replaced by the
// default 1. Mask 0x30 has bits 4 and 5, past the four machines, and is kept although nothing is
// owned.
TEST(PolishMachineLogic, OwnershipAndPricesFollowTheStoredMask) {
    const OwnershipCase cases[] = {
        {"fresh install", std::nullopt, -100, 4, {100, 200, 300}, {0}, 1, 200},
        {"fresh install, one price", std::nullopt, -100, 4, {100}, {0}, 1, 100},
        {"mask 5", 5, -100, 4, {100, 200, 300}, {0, 2}, 5, 300},
        {"mask 256 owns nothing", 256, -100, 4, {100, 200}, {0}, 1, 200},
        {"adding 3 to 1", 1, 3, 4, {100, 200, 300}, {0, 3}, 9, 300},
        {"adding an owned id changes nothing", 3, 1, 4, {100, 200, 300, 400}, {0, 1}, 3, 300},
        {"eight owned, four prices", 255, -100, 8, {10, 20, 30, 40}, {0, 1, 2, 3, 4, 5, 6, 7}, 255, 40},
        {"out-of-range id is ignored", 1, 31, 4, {100, 200}, {0}, 1, 200},
        {"negative id is ignored", 1, -1, 4, {100, 200}, {0}, 1, 200},
        {"bits beyond the catalogue", 0x30, -100, 4, {100, 200}, {}, 0x30, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Catalogue cat(c.machines, c.prices);
        if (c.storedMask) cat.Prefs().SetInt(keys::OpenedMachinesIds, *c.storedMask);
        if (c.addId != -100) cat.logic.AddMachineIdToUserOpened(c.addId);
        // The list is asked for before the raw preference is compared: with nothing stored, the
        // default mask must have been written by then.
        EXPECT_EQ(cat.logic.GetOpenedPolishMachinesList(), c.owned);
        EXPECT_EQ(cat.Prefs().GetInt(keys::OpenedMachinesIds), c.maskAfter);
        EXPECT_EQ(cat.logic.GetCurMachinePrice(), c.price);
    }
}

TEST(PolishMachineLogic, OutOfRangeIdsGiveTheFirstEntryWithoutRewritingTheStoredId) {
    Catalogue cat(5, {100});
    // Addresses are compared, so the result must be the catalogue's own entry and not a copy. Id 5
    // is the first one past a list of five.
    EXPECT_EQ(&cat.logic.GetMachineConfigById(-1), &cat.logic.PolishMachinesList[0]);
    EXPECT_EQ(&cat.logic.GetMachineConfigById(5), &cat.logic.PolishMachinesList[0]);
    EXPECT_EQ(cat.logic.GetMachineConfigById(4).Position.x, 4.f);

    EXPECT_EQ(cat.logic.GetUserCurPolichMachineId(), 0);  // fresh install
    // Falling back to the first entry happens on reading the configuration; the stored 12 stays as
    // it is.
    cat.logic.SetUserCurPolishMachineId(12);
    EXPECT_EQ(&cat.logic.GetUserCurPolishMachineConfig(), &cat.logic.PolishMachinesList[0]);
    EXPECT_EQ(cat.logic.GetUserCurPolichMachineId(), 12);
    cat.logic.SetUserCurPolishMachineId(3);
    EXPECT_EQ(cat.logic.GetUserCurPolishMachineConfig().Id, 3);
}

TEST(PolishMachineLogic, SavedMaskIsStoredUnchangedAndTheListIsShared) {
    Catalogue cat(4, {100});
    // 0x10a sets bits 1, 3 and 8. The four-machine catalogue lists 1 and 3, and bit 8 survives in
    // the store.
    cat.logic.SaveOpenedMahinesIdsBitMask(0x10a);
    EXPECT_EQ(cat.Prefs().GetInt(keys::OpenedMachinesIds), 0x10a);
    EXPECT_EQ(cat.logic.GetOpenedPolishMachinesList(), (std::vector<int>{1, 3}));
    EXPECT_EQ(&cat.logic.GetFullConfig(), &cat.logic.PolishMachinesList);
}

TEST(PolishMachineLogic, StoresTheDefaultMaskBeforeItsFirstFrame) {
    testing_support::TestEngine engine;
    engine->RegisterScene("Shop", [](platform::Scene& s) {
        auto& logic = s.CreateObject("Machines").AddComponent<PolishMachineLogic>();
        logic.PolishMachinesList.push_back(PolishMachineStruct{});
        logic.MachinePrices = {50};
    });
    engine->LoadScene("Shop");
    // Loading the scene writes nothing yet; the default mask appears with the first frame.
    EXPECT_FALSE(engine.prefs.HasKey(keys::OpenedMachinesIds));
    engine.Frames(1);
    EXPECT_EQ(engine.prefs.GetInt(keys::OpenedMachinesIds), 1);
}

TEST(PolishMachineLogic, EmptyCatalogueAndPriceListAnswerNeutralValues) {
    Catalogue cat(0, {});
    // There is no first entry to fall back on here, so the answer is a configuration without a
    // template.
    EXPECT_EQ(cat.logic.GetMachineConfigById(0).MachineTemplate, nullptr);
    EXPECT_TRUE(cat.logic.GetOpenedPolishMachinesList().empty());
    EXPECT_EQ(cat.logic.GetCurMachinePrice(), 0);
}

}  // namespace
