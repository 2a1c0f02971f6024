// What the shop shows to aim for: a locked cell's silhouette, brush, speed
// and price, kept right across unlocks; and the moment of an unlock, the
// last machine's (no roulette, not made current) included.
#include <gtest/gtest.h>

#include "content/shop/locked_cell_look.h"
#include "content/shop/unlock_celebration.h"
#include "shop_fixture.h"

namespace {

using content::LockedCellLook;
using content::UnlockCelebration;
using shop_test::ShopFixture;

TEST(LockedCellLook, SpeedIsTheBrushAreaAgainstTheFirstMachinesInTenths) {
    struct Case {
        int radius, base;
        const char* text;
    } cases[] = {{6, 5, "x1.4"}, {7, 5, "x2.0"}, {8, 5, "x2.6"}, {10, 5, "x4.0"}, {5, 5, ""}, {4, 5, ""}, {6, 0, ""}};
    for (const Case& c : cases) EXPECT_EQ(LockedCellLook::SpeedFactor(c.radius, c.base), c.text) << c.radius;
}

class ShopCells : public ShopFixture {
protected:
    LockedCellLook& Look(int id) { return *Cell(id).Object().GetComponent<LockedCellLook>(); }
    UnlockCelebration& Party() { return *shop->Object().GetComponent<UnlockCelebration>(); }
    int Machines() { return static_cast<int>(shop->polishElemList.size()); }
    int Radius(int id) { return shop->PolishMachinesLogic->GetMachineConfigById(id).eraserRadius; }
};

TEST_F(ShopCells, LockedCellsShowTheMachineWhatItDoesBetterAndThePriceUntilOwned) {
    Start(Price(1));
    OpenShop();
    ASSERT_GE(Machines(), 3);
    for (int id = 1; id < Machines(); ++id) {
        LockedCellLook& look = Look(id);
        EXPECT_TRUE(look.details->ActiveInHierarchy()) << id;
        ASSERT_NE(look.silhouette->sprite, nullptr) << id;
        EXPECT_EQ(look.brush->text, "BRUSH " + std::to_string(Radius(id)));
        EXPECT_EQ(look.price->text, std::to_string(Price(1)));
    }
    EXPECT_FALSE(Look(0).details->ActiveSelf()) << "the first machine is owned";
    // Each machine its own shape, dark, and see-through around it.
    EXPECT_NE(Look(1).silhouette->sprite, Look(2).silhouette->sprite);
    const platform::Texture& shape = *Look(1).silhouette->sprite->texture;
    EXPECT_EQ(shape.GetPixel(1, 1).a, 0.f);
    const platform::Color middle = shape.GetPixel(shape.Width() / 2, shape.Height() / 2);
    EXPECT_GT(middle.a, 0.5f);
    EXPECT_LT(middle.r + middle.g + middle.b, 0.3f);

    PressUnlock();
    RunRoulette();
    Frames(1);
    const int won = Current();
    EXPECT_FALSE(Look(won).details->ActiveSelf());
    for (int id = 1; id < Machines(); ++id)
        if (id != won) {
            EXPECT_EQ(Look(id).price->text, std::to_string(Price(2))) << "the next unlock costs more";
        }
}

TEST_F(ShopCells, ARouletteUnlockIsCelebratedOnceAndThePreviewIsTheShops) {
    Start(Price(1));
    OpenShop();
    PressUnlock();
    EXPECT_EQ(Party().CelebratedId(), -1) << "not before the roulette has shown its machine";
    RunRoulette();
    EXPECT_EQ(Party().CelebratedId(), Current());
    EXPECT_TRUE(Party().banner->ActiveSelf());
    EXPECT_NE(Party().title->text.find("NEW"), std::string::npos);
    EXPECT_TRUE(Party().confetti->IsPlaying() || !Party().confetti->Particles().empty());
    EXPECT_FALSE(Party().ShowcaseShown()) << "the new machine is current: the shop's own preview shows it";
    Frames(static_cast<int>(Party().seconds * 64) + 2);
    EXPECT_EQ(Party().CelebratedId(), -1);
    EXPECT_FALSE(Party().banner->ActiveSelf());
}

TEST_F(ShopCells, TheLastMachineIsShownInThePreviewForTheMomentThenTheCurrentOneReturns) {
    const int machines = static_cast<int>(content::PolishingDataFile().machines.size());
    const int last = machines - 1;
    Start(1 << 20, ((1 << machines) - 1) & ~(1 << last), 0);
    OpenShop();
    platform::SceneObject* current = shop->CurrentMachine;
    ASSERT_NE(current, nullptr);
    PressUnlock();
    Frames(1);
    EXPECT_EQ(Current(), 0) << "the last machine does not become current";
    EXPECT_EQ(Party().CelebratedId(), last);
    EXPECT_TRUE(Party().ShowcaseShown());
    EXPECT_FALSE(current->ActiveSelf()) << "the new machine stands in the preview instead";
    EXPECT_TRUE(Party().banner->ActiveSelf());
    Frames(static_cast<int>(Party().seconds * 64) + 2);
    EXPECT_FALSE(Party().ShowcaseShown());
    EXPECT_TRUE(current->ActiveSelf());
}

}  // namespace
