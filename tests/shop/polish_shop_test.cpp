// The machine shop on the real game scene: the unlock button's states, the
// roulette and what it stores, closing mid-roulette, the cells, the reset
// button, and the roulette's draw on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "shop/roulette_draw.h"
#include "shop_fixture.h"

namespace {

using shop_test::ShopFixture;

// Two or more candidates give two jumps more than there are candidates, so seven cells make nine
// jumps. A single candidate gives one jump and none gives an empty list.
TEST(RouletteDraw, JumpsNeverRepeatACellAndTheLastOneWins) {
    // The set {0, 3, 5} is the one that puts the rule about id 0 to the test, as the others do not
    // contain it.
    const std::vector<std::vector<int>> candidateSets = {{1, 2}, {2, 4}, {1, 2, 3, 4}, {0, 3, 5}, {1, 2, 3, 4, 5, 6, 7}};
    for (const auto& cand : candidateSets)
        for (std::uint32_t seed = 1; seed <= 40; ++seed) {
            // A fixed seed makes each draw repeatable, so a failure comes back on the next run.
            platform::Random random(seed);
            std::vector<int> picks = DrawRoulettePicks(cand, random);
            ASSERT_EQ(picks.size(), cand.size() + 2);
            EXPECT_NE(picks.front(), 0) << "the first jump leaves out id 0";
            for (std::size_t i = 0; i < picks.size(); ++i) {
                EXPECT_NE(std::find(cand.begin(), cand.end(), picks[i]), cand.end());
                if (i > 0) {
                    EXPECT_NE(picks[i], picks[i - 1]);
                }
            }
        }
    platform::Random random(3);
    EXPECT_EQ(DrawRoulettePicks({4}, random), std::vector<int>{4});
    EXPECT_TRUE(DrawRoulettePicks({}, random).empty());
}

TEST(RouletteDraw, WithTwoLeftTheHighlightAlternatesAndTheOtherOneWins) {
    std::set<int> firsts;
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        platform::Random random(seed);
        std::vector<int> picks = DrawRoulettePicks({2, 4}, random);
        ASSERT_EQ(picks.size(), 4u);
        // Two cells and no repeats leave one possible pattern, a b a b, so the fourth jump, the
        // winner, is always the cell that was not lit first.
        EXPECT_EQ(picks[2], picks[0]);
        EXPECT_EQ(picks[3], picks[1]);
        EXPECT_NE(picks.back(), picks.front());
        firsts.insert(picks.front());
    }
    EXPECT_EQ(firsts.size(), 2u) << "either one may come first";
}

class PolishShop : public ShopFixture {};

TEST_F(PolishShop, TheUnlockButtonFollowsTheCoinsAndHidesWhenEverythingIsOwned) {
    // Price(n) serves as the price with n machines owned: mask 0b1011 has bits 0, 1 and 3 set,
    // hence Price(3). The 0 in the last case is never compared, because the loop moves on once the
    // button is found hidden.
    struct Case {
        const char* what;
        int money, mask;
        bool shown, pressable;
        int price;
    } cases[] = {
        {"below the price", Price(1) - 1, 1, true, false, Price(1)},
        {"equal to the price", Price(1), 1, true, true, Price(1)},
        {"above the price", Price(1) + 1, 1, true, true, Price(1)},
        {"three owned", Price(3) - 1, 0b1011, true, false, Price(3)},
        {"everything owned", 100000, 0xff, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.money, c.mask);
        OpenShop();
        platform::SceneObject& button = shop->OpenNewRandomBtn->Object();
        ASSERT_EQ(button.ActiveSelf(), c.shown);
        EXPECT_EQ(t->Find("AllOwned")->ActiveSelf(), !c.shown);
        EXPECT_EQ(shop->UserMoneyCountText->text, std::to_string(c.money));
        if (!c.shown) continue;
        EXPECT_EQ(shop->OpenNewRandomBtn->interactable, c.pressable);
        EXPECT_EQ(button.GetComponent<platform::UiGroupOpacity>()->alpha, c.pressable ? 1.f : 0.5f);
        // Outline colour 0 belongs to the pressable state and colour 1 to the other.
        const platform::Color outline = shop->OpenNewRandomBtnOutLineColors[c.pressable ? 0 : 1];
        EXPECT_EQ(shop->OpenNewRandomTextBtnOutLine->effectColor, outline);
        EXPECT_EQ(shop->OpenNewRandomPriceBtnOutLine->effectColor, outline);
        EXPECT_EQ(shop->OpenNewRandomPriceText->text, std::to_string(c.price));
        // A press on a button that is not pressable buys nothing.
        if (!c.pressable) {
            PressUnlock();
            EXPECT_EQ(Money(), c.money);
            EXPECT_EQ(Mask(), c.mask);
        }
    }
}

TEST_F(PolishShop, TheRouletteStoresThePurchaseAtOnceAndThenShowsIt) {
    Start(Price(1) + Price(2));  // what is left covers the next price exactly
    OpenShop();
    PressUnlock();
    // Decided and stored before the first wait is over.
    ASSERT_TRUE(shop->IsUnlocking());
    // Read straight after the press, while the roulette still runs; the last jump and the opened
    // cell are later compared with it.
    const int won = shop->PendingMachineId();
    EXPECT_EQ(Money(), Price(2));
    EXPECT_EQ(Mask(), 1 | (1 << won));
    EXPECT_EQ(Current(), won);
    EXPECT_EQ(shop->UserMoneyCountText->text, std::to_string(Price(2)));
    // The stores are already final, but the cells still show the state before the purchase: the
    // won one is closed and the frame is on machine 0. A second press is blocked meanwhile.
    EXPECT_FALSE(shop->OpenNewRandomBtn->interactable);
    EXPECT_FALSE(Cell(won).IsOpened);
    EXPECT_EQ(FramedCells(), std::vector<int>{0});

    // Seven left: nine jumps, waiting 0.1 + 0.2 + ... + 0.9 = 4.5 s.
    float elapsed = 0;
    // The limit of 8 seconds ends the loop if the roulette never finishes, so the test fails below
    // instead of hanging.
    while (shop->IsUnlocking() && elapsed < 8) {
        EXPECT_LE(HighlightedCells().size(), 1u);
        Frames(1);
        elapsed += 1.f / 64;
    }
    EXPECT_NEAR(elapsed, 4.5f, 0.1f);  // each of the nine waits may end a frame late
    ASSERT_EQ(jumps.size(), 9u);
    EXPECT_EQ(jumps.back(), won);
    for (std::size_t i = 1; i < jumps.size(); ++i) EXPECT_NE(jumps[i], jumps[i - 1]);

    EXPECT_TRUE(Cell(won).IsOpened);
    EXPECT_TRUE(Cell(won).OpenedButton->Object().ActiveSelf());
    EXPECT_EQ(Cell(won).OpenedButton->Object().GetComponent<platform::UiImage>()->sprite,
              Gc().PolishLogic->GetMachineConfigById(won).ShopOpenedElemSprite);
    EXPECT_TRUE(HighlightedCells().empty());
    EXPECT_EQ(FramedCells(), std::vector<int>{won});
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 0);
    // The coins left equal the next price: enough.
    EXPECT_TRUE(shop->OpenNewRandomBtn->interactable);
    // Two machines are owned now, so the next price is Price(2), exactly what is left.
    EXPECT_EQ(shop->OpenNewRandomPriceText->text, std::to_string(Price(2)));
    // The preview and the shop button show the new machine.
    EXPECT_EQ(Gc().PolishShopBtn->Object().GetComponent<platform::UiImage>()->sprite,
              Gc().PolishLogic->GetMachineConfigById(won).ShopBtnSprite);
    ASSERT_NE(shop->CurrentMachine, nullptr);
    EXPECT_EQ(shop->CurrentMachine->Name(), Gc().PolishLogic->GetMachineConfigById(won).MachineTemplate->Name());
}

TEST_F(PolishShop, TheLastMachineIsUnlockedAtOnceWithoutBecomingCurrent) {
    // Mask 0b11110111 lacks bit 3 alone: seven are owned and one candidate remains, which leaves
    // nothing to draw. Machine 2 is current and has to stay so.
    Start(Price(7), 0b11110111, 2);
    OpenShop();
    PressUnlock();
    EXPECT_FALSE(shop->IsUnlocking());
    EXPECT_TRUE(jumps.empty());
    EXPECT_TRUE(HighlightedCells().empty());
    EXPECT_EQ(Mask(), 0xff);
    EXPECT_EQ(Money(), 0);
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(FramedCells(), std::vector<int>{2});
    EXPECT_TRUE(Cell(3).IsOpened);
    // The purchase reports an opened machine but no change of the current one, unlike a purchase
    // made through the roulette.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(changed, 0);
    EXPECT_FALSE(shop->OpenNewRandomBtn->Object().ActiveSelf());
}

TEST_F(PolishShop, ClosingDuringTheRouletteCompletesThePurchaseThenCloses) {
    Start(Price(6) + 100, 0b11110101);  // two left: 1 and 3
    // The counters cannot tell which event came first, so both handlers write into one list.
    std::vector<std::string> order;
    shop->NewCurMachineOpened().Join([&] { order.push_back("opened"); });
    shop->ShopClosed().Join([&] { order.push_back("closed"); });
    OpenShop();
    EXPECT_TRUE(Gc().shopOpened);
    PressUnlock();
    const int won = shop->PendingMachineId();
    ASSERT_TRUE(won == 1 || won == 3) << won;
    // Eight frames are 0.125 s: the first wait of 0.1 s is over and the second, which lasts until
    // 0.3 s, is running.
    Frames(8);  // into the second jump
    ASSERT_TRUE(shop->IsUnlocking());
    ASSERT_EQ(HighlightedCells().size(), 1u);
    Close();

    EXPECT_FALSE(shop->IsUnlocking());
    // Closing has to finish the purchase first, so whoever hears of the closing finds the new
    // machine already stored and shown.
    EXPECT_EQ(order, (std::vector<std::string>{"opened", "closed"}));
    EXPECT_EQ(Money(), 100);
    EXPECT_EQ(Mask(), 0b11110101 | (1 << won));
    EXPECT_EQ(Current(), won);
    EXPECT_TRUE(Cell(won).IsOpened);
    EXPECT_TRUE(HighlightedCells().empty());
    EXPECT_EQ(FramedCells(), std::vector<int>{won});
    EXPECT_EQ(changed, 1);
    // Checks the assumption behind the next two lines: if the last price were 100 or less, the
    // button would rightly be pressable.
    ASSERT_GT(Price(7), 100);
    EXPECT_FALSE(shop->OpenNewRandomBtn->interactable);  // 100 coins do not cover the last price
    EXPECT_EQ(shop->OpenNewRandomPriceText->text, std::to_string(Price(7)));
    // The roulette does not come back to life.
    const std::size_t jumpsSoFar = jumps.size();
    // Two cells make four jumps, over after 0.1 + 0.2 + 0.3 + 0.4 = 1 s. 200 frames last more than
    // three seconds, so a roulette still alive would show itself.
    Frames(200);
    EXPECT_EQ(jumps.size(), jumpsSoFar);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(Gc().shopOpened);
}

TEST_F(PolishShop, TappingAnOwnedCellMakesItCurrentAndTheCurrentOneRebuildsThePreview) {
    // Machines 0, 1 and 3 are owned and there are no coins, so choosing among owned machines must
    // cost nothing.
    Start(0, 0b01011, 0);
    OpenShop();
    // The Ref turns false once its object is destroyed, which is how the test sees that the
    // preview was replaced even though the machine is the same.
    platform::Ref<platform::SceneObject> preview = shop->CurrentMachine;
    ASSERT_TRUE(preview);
    Tap(Cell(0).Object());
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(preview) << "the old preview is gone";
    EXPECT_NE(shop->CurrentMachine, nullptr);
    EXPECT_EQ(FramedCells(), std::vector<int>{0});

    Tap(Cell(3).Object());
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(Current(), 3);
    EXPECT_EQ(FramedCells(), std::vector<int>{3});
    // A machine not owned cannot be chosen.
    Tap(Cell(2).Object());
    // Machine 2 is missing from the mask, so the tap on its cell raises no event and machine 3
    // stays current.
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(Current(), 3);
}

TEST_F(PolishShop, TheResetButtonIsForDevelopmentAndOnlyTakesEffectAtTheNextLoad) {
    Start(5000, 0b00111, 2);
    OpenShop();
    EXPECT_EQ(shop->DropOpenedMachinesBtn->Object().ActiveSelf(), t.device.IsEditor());
    shop->DropOpenedMachinesBtn->Object().Show();  // as the editor shows it
    shop->DropOpenedMachinesBtn->Click();
    // The stored values are cleared at once, but the open shop is not redrawn: cell 2 stays opened
    // and framed although the current id is already 0.
    EXPECT_EQ(Mask(), 0);
    EXPECT_EQ(Current(), 0);
    EXPECT_TRUE(Cell(2).IsOpened);
    EXPECT_EQ(FramedCells(), std::vector<int>{2});

    StartLevel();
    Frames(1);
    // Looked up again because shop points at the controller of the level before. The stored mask 0
    // has become the default 1, so every machine except 0 can be drawn again.
    auto* fresh = t->Find("PolishShop")->GetComponent<PolishShopController>();
    EXPECT_EQ(fresh->GetAvailableElemsForRandom(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Mask(), 1);
}

}  // namespace
