// The shop's entry on the game screen: the button's picture, the badge, the
// swap between the game's interface and the shop, no touch reaching the game
// while the shop is open, and the polishing machine following the choice.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/scene/camera.h"
#include "shop_fixture.h"

namespace {

using platform::PointerAction;
using platform::Vector2;
using platform::Vector3;
using shop_test::ShopFixture;

// Drives the way into the shop and back from the game screen, and checks what the open shop may
// and may not change in the game behind it. The tests note the state of the stone, the polishing
// machine or the turntable, send taps and drags through the real pointer input, run frames and
// compare. Positions from the camera and the interface measure y from the opposite edge to the
// pointer, so they are flipped with the screen's height before a touch. Start comes first in each
// test, since it loads the level and finds the shop.
class ShopEntry : public ShopFixture {
protected:
    bool GroupsShown() {
        return Gc().GameUI->ActiveSelf() && Gc().GameCommonObjects->ActiveSelf() && Gc().GameScreens->ActiveSelf();
    }
    // Not the opposite of GroupsShown: all three groups must be off, so a half-finished swap fails
    // both checks.
    bool GroupsHidden() {
        return !Gc().GameUI->ActiveSelf() && !Gc().GameCommonObjects->ActiveSelf() && !Gc().GameScreens->ActiveSelf();
    }
    bool Badge() { return Gc().NewPolishMachineIco->ActiveSelf(); }
    // A drag across the middle of the screen, as one that would turn the stone.
    void Drag(Vector2 from, Vector2 to) {
        // Each event gets its own frame, so the game sees a moving finger and not a jump. From y
        // 400 to 520 the moves land on 430, 460, 490 and 520.
        t.Pointer(PointerAction::Down, from.x, from.y);
        Frames(1);
        for (int i = 1; i <= 4; ++i) {
            Vector2 p = from + (to - from) * (static_cast<float>(i) / 4.f);
            t.Pointer(PointerAction::Move, p.x, p.y);
            Frames(1);
        }
        t.Pointer(PointerAction::Up, to.x, to.y);
        Frames(1);
    }
};

TEST_F(ShopEntry, TheBadgeShowsWhenTheNextMachineIsAffordable) {
    // The price depends on how many machines are owned, not on which: mask 0b101 holds machines 0
    // and 2, so the next one costs Price(2). The first two rows stand one coin apart to pin the
    // limit, and with all owned no amount of money brings the badge back.
    struct Case {
        const char* what;
        int money, mask;
        bool badge;
    } cases[] = {
        {"below the price", Price(1) - 1, 1, false},
        {"equal to the price", Price(1), 1, true},
        {"two owned, enough", Price(2), 0b101, true},
        {"everything owned", 1000000, 0xff, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.money, c.mask);
        EXPECT_EQ(Badge(), c.badge);
    }
}

TEST_F(ShopEntry, TheShopSwapsTheGameInterfaceAndTheBadgeFollowsAPurchase) {
    // The purchase below leaves 50 coins. Only if the next price is higher does the badge have to
    // go out.
    ASSERT_GT(Price(2), 50);
    Start(Price(1) + 50);
    EXPECT_TRUE(Badge());
    EXPECT_TRUE(GroupsShown());
    EXPECT_FALSE(Gc().PolishShopScreen->ActiveSelf());
    EXPECT_EQ(Gc().PolishShopBtn->Object().GetComponent<platform::UiImage>()->sprite,
              Gc().PolishLogic->GetMachineConfigById(0).ShopBtnSprite);

    OpenShop();
    EXPECT_TRUE(Gc().shopOpened);
    EXPECT_TRUE(GroupsHidden());
    EXPECT_TRUE(Gc().PolishShopScreen->ActiveSelf());

    PressUnlock();
    RunRoulette();
    EXPECT_FALSE(Badge()) << "50 coins left, the next machine costs " << Price(2);
    // Read after the roulette has ended, as the winner is not known beforehand.
    const int won = Current();
    Close();
    EXPECT_FALSE(Gc().shopOpened);
    EXPECT_TRUE(GroupsShown());
    EXPECT_FALSE(Gc().PolishShopScreen->ActiveSelf());
    EXPECT_EQ(Gc().PolishShopBtn->Object().GetComponent<platform::UiImage>()->sprite,
              Gc().PolishLogic->GetMachineConfigById(won).ShopBtnSprite);
}

TEST_F(ShopEntry, ADragOnTheOpenShopNeitherTurnsNorLowersTheStone) {
    Start(0);
    OpenShop();
    // Compared exactly later on, with no tolerance, because the open shop must not move the stone
    // at all.
    const platform::Quaternion before = Gc().stone->LocalRotation();
    const float y = Gc().stone->LocalPosition().y;
    Drag({430, 400}, {430, 520});
    // A quarter of a second, so a movement that starts late or eases in would show as well.
    Frames(16);
    EXPECT_EQ(Gc().stone->LocalRotation(), before);
    EXPECT_EQ(Gc().stone->LocalPosition().y, y);
    EXPECT_FALSE(GameController::MoveToGrinder);

    // Closed again, the same drag turns and lowers it.
    Close();
    // The counterpart to the first half: it proves that this gesture does move the stone, so the
    // stillness above comes from the open shop and not from a drag that missed.
    Drag({430, 400}, {430, 520});
    Frames(16);
    EXPECT_NE(Gc().stone->LocalRotation(), before);
    EXPECT_LT(Gc().stone->LocalPosition().y, y);
}

TEST_F(ShopEntry, AnotherMachineDuringPolishingSwapsTheModelAndKeepsTheProgress) {
    // Mask 0b10011 owns machines 0, 1 and 4. Machine 4 has to be owned, because the tap further
    // down selects it.
    Start(0, 0b10011, 0);
    Gc().InitPolishStep();
    Frames(2);
    PolishMachine& polisher = Polisher();
    ASSERT_NE(polisher.CurrentMachineGO, nullptr);
    EXPECT_EQ(polisher.eraserRadius, 5);
    // This reference turns false once its object is destroyed, which is how the test later sees
    // that the old model is gone and not just hidden.
    platform::Ref<platform::SceneObject> firstModel = polisher.CurrentMachineGO;
    polisher.CleanPixels({0.3f, 0.4f});
    polisher.CleanPixels({0.6f, 0.5f});
    const int cleaned = polisher.pixelsCleaned;
    ASSERT_GT(cleaned, 0);
    // A full copy, so later erasing cannot change what the test compares with.
    const std::vector<platform::Color> pixels = polisher.WorkingPixels();
    const auto texture = polisher.AlphaTexture();
    const float bar = polisher.progressSlider->Value();

    OpenShop();
    // Rubbing where the gem is, on the open shop, erases nothing.
    Vector3 gem = Gc().stoneReference->Position();
    Vector3 s = t->MainCamera()->WorldToScreenPoint(gem, t->ScreenSize());
    // The camera's y is flipped for the pointer: on a screen 960 high, a gem at 600 is touched at
    // 360.
    Drag({s.x - 30, t->ScreenSize().y - s.y}, {s.x + 30, t->ScreenSize().y - s.y});
    EXPECT_EQ(polisher.pixelsCleaned, cleaned);
    EXPECT_EQ(polisher.WorkingPixels(), pixels);

    Tap(Cell(4).Object());
    EXPECT_FALSE(firstModel) << "the first model is gone";
    ASSERT_NE(polisher.CurrentMachineGO, nullptr);
    EXPECT_EQ(polisher.CurrentMachineGO->Name(), Gc().PolishLogic->GetMachineConfigById(4).MachineTemplate->Name());
    EXPECT_EQ(polisher.IsHorizontalMachine(), Gc().PolishLogic->GetMachineConfigById(4).IsHorizontal);
    EXPECT_EQ(polisher.eraserRadius, Gc().PolishLogic->GetMachineConfigById(4).eraserRadius);
    EXPECT_GT(polisher.eraserRadius, 5);
    // The count, the pixels, the texture and the bar must all survive the swap; a machine set up
    // from scratch would lose the player's work.
    EXPECT_EQ(polisher.pixelsCleaned, cleaned);
    EXPECT_EQ(polisher.WorkingPixels(), pixels);
    EXPECT_EQ(polisher.AlphaTexture(), texture);
    EXPECT_EQ(polisher.progressSlider->Value(), bar);

    Close();
    // The new brush is the bigger one.
    polisher.CleanPixels({0.45f, 0.7f});
    const int r = polisher.eraserRadius;
    // For comparison, 81 whole-number points lie within a distance of 5 from a centre, and 5 was
    // the first machine's radius.
    EXPECT_GT(polisher.pixelsCleaned - cleaned, 81) << "radius " << r;
}

TEST_F(ShopEntry, ThePreviewSpinsByItselfAndTurnsUnderTheFinger) {
    Start(0);
    OpenShop();
    platform::SceneObject& turntable = *shop->MachineVisuzalizeParentT;
    auto yaw = [&] { return turntable.LocalEulerAngles().y; };
    float before = yaw();
    Frames(16);
    EXPECT_NE(yaw(), before) << "it spins while nobody touches it";

    // A finger held still on the stage stops it; a drag turns it.
    platform::ScreenRect stage = platform::UiSystem::RectOf(*t->Find("Stage"), t->ScreenSize());
    Vector2 c{stage.Center().x, t->ScreenSize().y - stage.Center().y};
    t.Pointer(PointerAction::Down, c.x, c.y);
    Frames(1);
    // Read again after the press has had its frame, so the spin before the touch does not count.
    before = yaw();
    Frames(8);
    EXPECT_EQ(yaw(), before);
    t.Pointer(PointerAction::Move, c.x + 90, c.y);
    Frames(1);
    // The limit is far below the expected 30 degrees and still holds if the angle wraps: from 350
    // to 20 the difference is 330.
    EXPECT_GT(std::fabs(yaw() - before), 10.f) << "90 pixels of drag turn it by 30 degrees";
    t.Pointer(PointerAction::Up, c.x + 90, c.y);
    Frames(1);
    // The model hangs under the turntable, so turning the parent is what turns the machine on
    // screen.
    EXPECT_EQ(shop->CurrentMachine->Parent(), &turntable);
}

}  // namespace

namespace {

TEST_F(ShopEntry, AfterTheShopClosesThePolishingMachineStaysWhereTheFingerLeftIt) {
    Start(0);
    Gc().InitPolishStep();
    Frames(2);
    PolishMachine& polisher = Polisher();
    Vector3 gem = t->MainCamera()->WorldToScreenPoint(Gc().stoneReference->Position(), t->ScreenSize());
    // A little to the right of the gem, so the machine is led to a place the finger chose.
    Vector2 onGem{gem.x + 20, t->ScreenSize().y - gem.y};
    t.Pointer(PointerAction::Down, onGem.x, onGem.y);
    Frames(3);
    t.Pointer(PointerAction::Up, onGem.x, onGem.y);
    Frames(1);

    OpenShop();
    // Taken after the shop has opened, since the tap on the shop button can itself move the
    // machine.
    const Vector3 left = polisher.Object().Position();  // where the SHOP press took it
    Close();  // the close button sits in a top corner, far from the gem
    std::vector<float> drift;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        // Compares with the starting place, not with the previous frame, so a slow creep adds up
        // and is caught.
        drift.push_back((polisher.Object().Position() - left).Length());
    }
    for (float d : drift) EXPECT_LT(d, 1e-4f);

    // The next touch takes it again.
    Vector2 elsewhere{onGem.x - 60, onGem.y + 40};
    t.Pointer(PointerAction::Down, elsewhere.x, elsewhere.y);
    Frames(1);
    // A thousand times the drift allowed above, so this can only be a real move towards the
    // finger.
    EXPECT_GT((polisher.Object().Position() - left).Length(), 0.1f);
    t.Pointer(PointerAction::Up, elsewhere.x, elsewhere.y);
    Frames(1);
}

}  // namespace
