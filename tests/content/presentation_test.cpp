// How the game presents its hero objects on every portrait screen shape:
// the sold gem large between the sell step's surfaces and its quality card,
// standing in its coins with the halo behind it, and the soft shadows that
// keep the gem and the machine from floating. (The shop's featured machine
// has its own layout tests beside the shop's.)
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "content/set_dressing.h"
#include "platform/engine/physics/physics2d.h"
#include "platform/engine/scene/camera.h"
#include "support/class_level_state.h"
#include "support/game_fixture.h"

using namespace platform;
using testing_support::TestEngine;

namespace {

struct Extent {
    float left = 1e9f, right = -1e9f, low = 1e9f, high = -1e9f;  // window pixels, y up
    void Add(Vector3 s) {
        left = std::min(left, s.x), right = std::max(right, s.x);
        low = std::min(low, s.y), high = std::max(high, s.y);
    }
    float Width() const { return right - left; }
    float Height() const { return high - low; }
};

// Every vertex of every drawn mesh under `root`, as the camera sees it.
Extent OnScreen(TestEngine& t, SceneObject& root) {
    Extent e;
    for (auto* mc : root.GetComponentsInChildren<MeshComponent>()) {
        auto* r = mc->Object().GetComponent<MeshRenderer>();
        if (!mc->mesh || !mc->Object().ActiveInHierarchy() || !r || !r->Enabled()) continue;
        for (const Vector3& p : mc->mesh->Positions())
            e.Add(t->MainCamera()->WorldToScreenPoint(mc->Object().TransformPoint(p), t->ScreenSize()));
    }
    return e;
}

// Portrait screens from the least to the most elongated the game is made for.
const Vector2 kScreens[] = {{540, 960}, {540, 1200}, {540, 1260}, {1080, 2400}};

class Presentation : public ::testing::TestWithParam<Vector2> {
protected:
    void SetUp() override {
        testing_support::ResetClassLevelState();
        tunables = content::Tunables::Load(content::DefaultAssetsDir());
        testing_support::PrepareGameScene(t, tunables);
        testing_support::LoadGameScene(t);
    }
    void TearDown() override { testing_support::ResetClassLevelState(); }
    GameController& Gc() { return *GameController::Instance.Get(); }
    void Frames(int n) { t.Frames(n, 1.f / 64.f); }
    void Sell() {
        for (SceneObject* o : Gc().sharpObjects) o->Hide();
        Gc().CheckCutQuality(Gc().RefStoneVolume());
        Gc().InitSellStep();
        Frames(40);
    }

    TestEngine t{GetParam()};
    content::Tunables tunables;
};

TEST_P(Presentation, TheSoldGemStandsLargeBetweenTheSurfacesAndTheCardInItsCoinsBeforeItsHalo) {
    Sell();
    const Vector2 screen = t->ScreenSize();
    SceneObject& stand = *Gc().refStoneSellSpawn;
    const Extent gem = OnScreen(t, stand);
    ASSERT_GT(gem.Width(), 0);

    float surfacesBottom = screen.y;
    for (const char* name : {"GemCard", "HallmarkPlaque"}) {
        SceneObject& s = *t->Find(name);
        Bounds2D b = WorldBounds(*s.GetComponent<BoxCollider2D>());
        surfacesBottom = std::min(surfacesBottom, t->MainCamera()->WorldToScreenPoint({b.min.x, b.min.y, s.Position().z}, screen).y);
    }
    ScreenRect card = UiSystem::RectOf(*t->Find("Quality"), screen);
    EXPECT_LT(gem.high, surfacesBottom) << "clear of the surfaces";
    EXPECT_GT(gem.low, card.y + card.height) << "clear of the quality card";
    // As tall as the room lets it be, or on a long screen as wide as it may be.
    const float room = surfacesBottom - card.y - card.height;
    EXPECT_TRUE(gem.Height() > 0.6f * room || gem.Width() > 0.55f * screen.x)
        << gem.Width() << " x " << gem.Height() << " pixels in a room " << room << " high";
    EXPECT_GT(gem.Width(), 0.28f * screen.x);
    EXPECT_NEAR((gem.left + gem.right) / 2, screen.x / 2, screen.x * 0.03f);

    // The coins lie round its foot, not over its crown; the halo is behind it.
    Vector3 heap = t->MainCamera()->WorldToScreenPoint(t->Find("CoinHeap")->Position(), screen);
    EXPECT_LT(heap.y, gem.low + gem.Height() * 0.3f);
    EXPECT_GT(t->Find("Halo")->Position().z, stand.Position().z);
    // Tilted towards the eye, so its table shows: the stand's axis leans back.
    EXPECT_LT((stand.Rotation() * Vector3::Up()).z, -0.3f);
}

INSTANTIATE_TEST_SUITE_P(Screens, Presentation, ::testing::ValuesIn(kScreens), [](const auto& info) {
    return std::to_string(static_cast<int>(info.param.x)) + "x" + std::to_string(static_cast<int>(info.param.y));
});

class PolishingShadows : public testing_support::GameFixture {};

TEST_F(PolishingShadows, TheGemHasAFloorJustUnderItAndThePadDarkensTheFaceItRubs) {
    StartLevel();
    Gc().InitPolishStep();
    Frames(5);
    auto* floor = t->Find("GemFloorShadow");
    auto* pad = t->Find("PadShadow");
    ASSERT_TRUE(floor && pad);
    ASSERT_TRUE(floor->ActiveInHierarchy());
    const Bounds& b = Gc().stoneReference->GetComponent<MeshComponent>()->mesh->GetBounds();
    const float gemBottom = Gc().stoneReference->TransformPoint(b.Center()).y -
                            b.Size().y * Gc().stoneReference->LossyScale().y * 0.5f;
    EXPECT_TRUE(floor->GetComponent<MeshRenderer>()->Enabled());
    EXPECT_LT(floor->Position().y, gemBottom);
    EXPECT_GT(floor->Position().y, gemBottom - 0.3f) << "close under it, not far below";

    // The pad over the gem's middle: its shadow lies on the gem, behind the pad as seen.
    Vector3 gemOnScreen = t->MainCamera()->WorldToScreenPoint(Gc().stoneReference->Position(), t->ScreenSize());
    t.Pointer(PointerAction::Down, gemOnScreen.x, t->ScreenSize().y - gemOnScreen.y);
    Frames(3);
    ASSERT_TRUE(pad->GetComponent<MeshRenderer>()->Enabled()) << "the pad rubs the gem";
    EXPECT_GT(pad->Position().z, t->Find("PolishMachine")->Position().z) << "on the gem, behind the machine";
    // Far off the gem, over the empty backdrop, there is nothing to darken.
    t.Pointer(PointerAction::Move, 5, 5);
    Frames(3);
    EXPECT_FALSE(pad->GetComponent<MeshRenderer>()->Enabled());
}

}  // namespace
