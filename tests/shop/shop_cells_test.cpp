// What the shop shows to aim for: every cell's name and a locked cell's
// silhouette and speed, kept right across unlocks; the one name a machine
// has on its cell, under the preview and on the unlock's banner; where the
// parts of the screen stand at the shortest and the longest phones; and the
// moment of an unlock, the last machine's (no roulette, not made current)
// included.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/shop/locked_cell_look.h"
#include "content/shop/unlock_celebration.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "shop_fixture.h"

namespace {

using content::LockedCellLook;
using content::UnlockCelebration;
using shop_test::ShopFixture;

// Checks what a player sees on the shop's cells, in the preview and on the unlock banner, by
// running the real scene frame by frame. Plain tests cover the pure text and font helpers. The
// fixture tests follow one path: Start writes money, owned mask and current machine to the
// preferences, OpenShop and PressUnlock tap the buttons, and RunRoulette advances frames until the
// unlock has ended. ShopLayout repeats the layout checks at several screen sizes and compares
// rectangles in window pixels. Helpers that go through shop need Start first, because Start sets
// that pointer.
TEST(LockedCellLook, SpeedIsTheBrushAreaAgainstTheFirstMachinesInTenths) {
    struct Case {
        int radius, base;
        const char* text;
    } cases[] = {{6, 5, "x1.4"}, {7, 5, "x2.0"}, {8, 5, "x2.6"}, {10, 5, "x4.0"}, {5, 5, ""}, {4, 5, ""}, {6, 0, ""}};
    // The factor is the ratio of squared radii, rounded to one decimal: radius 7 against 5 is
    // 49/25 = 1.96, shown as x2.0, and 8 against 5 is 64/25 = 2.56, shown as x2.6. A brush no
    // bigger than the base gives an empty text, and so does a base of 0, which could not be
    // divided by.
    for (const Case& c : cases) EXPECT_EQ(LockedCellLook::SpeedFactor(c.radius, c.base), c.text) << c.radius;
}

class ShopCells : public ShopFixture {
protected:
    LockedCellLook& Look(int id) { return *Cell(id).Object().GetComponent<LockedCellLook>(); }
    // The celebration sits on the shop's own object, so one instance serves all cells.
    UnlockCelebration& Party() { return *shop->Object().GetComponent<UnlockCelebration>(); }
    int Machines() { return static_cast<int>(shop->polishElemList.size()); }
    int Radius(int id) { return shop->PolishMachinesLogic->GetMachineConfigById(id).eraserRadius; }
};

TEST(LockedCellLook, FontSizesKeepEveryMachinesNameInsideItsCell) {
    for (const content::MachineSpec& m : content::PolishingDataFile().machines) {
        // The arguments are the width in pixels and the largest size allowed. The check below
        // counts 0.64 of the font size per character, so at size 19 a name of 11 characters still
        // fits (133.8) and one of 12 (145.9) has to shrink.
        const float size = LockedCellLook::FittingFontSize(m.name, 138, 19);
        EXPECT_LE(size * 0.64f * static_cast<float>(m.name.size()), 138.f + 1e-3f) << m.name;
        // This floor limits the names in the data file: 15 characters fit at size 14 (134.4 of
        // 138), while 16 would need about 13.5 and fail here.
        EXPECT_GE(size, 14.f) << m.name << ": still readable";
    }
    EXPECT_EQ(LockedCellLook::FittingFontSize("Cut", 138, 19), 19.f) << "short names keep the cell's size";
    // An empty name has no length to divide the width by, so it must keep the full size too.
    EXPECT_EQ(LockedCellLook::FittingFontSize("", 138, 19), 19.f);
}

TEST_F(ShopCells, EveryCellIsNamedAndLockedOnesShowTheMachineAndWhatItDoesBetterUntilOwned) {
    // Exactly the price of the second machine, so one unlock is possible and no coins are left
    // over.
    Start(Price(1));
    OpenShop();
    // Cells 1 and 2 are compared by index further down, so at least three must exist.
    ASSERT_GE(Machines(), 3);
    const auto& machines = content::PolishingDataFile().machines;
    for (int id = 0; id < Machines(); ++id)
        EXPECT_EQ(Look(id).name->text, machines.at(static_cast<std::size_t>(id)).name) << "owned or not";
    // Starts at 1 because the default owned mask of 1 means that machine 0 is owned from the
    // start.
    for (int id = 1; id < Machines(); ++id) {
        LockedCellLook& look = Look(id);
        // ActiveInHierarchy also needs the parents to be active, so this holds only while the shop
        // is open. The owned cells are checked with ActiveSelf instead, which proves that the
        // details themselves were switched off.
        EXPECT_TRUE(look.details->ActiveInHierarchy()) << id;
        ASSERT_NE(look.silhouette->sprite, nullptr) << id;
        ASSERT_NE(look.rim->sprite, nullptr) << id;
        EXPECT_EQ(look.speed->text, LockedCellLook::SpeedFactor(Radius(id), Radius(0)) + " FASTER");
    }
    EXPECT_FALSE(Look(0).details->ActiveSelf()) << "the first machine is owned";
    // Each machine its own shape, dark, and see-through around it.
    EXPECT_NE(Look(1).silhouette->sprite, Look(2).silhouette->sprite);
    const platform::Texture& shape = *Look(1).silhouette->sprite->texture;
    // A pixel next to the corner must be fully transparent, otherwise the silhouette would show as
    // a dark box.
    EXPECT_EQ(shape.GetPixel(1, 1).a, 0.f);
    const platform::Color middle = shape.GetPixel(shape.Width() / 2, shape.Height() / 2);
    EXPECT_GT(middle.a, 0.5f);
    // The three channels together stay under 0.3, an average below 0.1 each, so the shape reads as
    // nearly black.
    EXPECT_LT(middle.r + middle.g + middle.b, 0.3f);

    PressUnlock();
    RunRoulette();
    Frames(1);
    // The roulette picks the machine, so the test reads the winner from the preferences and does
    // not assume an id.
    const int won = Current();
    EXPECT_FALSE(Look(won).details->ActiveSelf());
    EXPECT_TRUE(Look(won).name->Object().ActiveInHierarchy()) << "an owned cell keeps its name";
}

TEST_F(ShopCells, ARouletteUnlockIsCelebratedOnceAndThePreviewIsTheShops) {
    Start(Price(1));
    OpenShop();
    PressUnlock();
    // -1 means that nothing is being celebrated.
    EXPECT_EQ(Party().CelebratedId(), -1) << "not before the roulette has shown its machine";
    RunRoulette();
    EXPECT_EQ(Party().CelebratedId(), Current());
    EXPECT_TRUE(Party().banner->ActiveSelf());
    EXPECT_NE(Party().title->text.find("NEW"), std::string::npos);
    ASSERT_FALSE(Party().confetti.empty());
    for (const platform::ParticleEffect* fx : Party().confetti) EXPECT_FALSE(fx->Particles().empty());
    EXPECT_FALSE(Party().ShowcaseShown()) << "the new machine is current: the shop's own preview shows it";
    // A second is 64 frames here. The cast drops a fraction of a frame, and the two extra frames
    // make sure the moment is over: 1.5 seconds would give 96 + 2 = 98.
    Frames(static_cast<int>(Party().seconds * 64) + 2);
    EXPECT_EQ(Party().CelebratedId(), -1);
    EXPECT_FALSE(Party().banner->ActiveSelf());
}

TEST_F(ShopCells, TheLastMachineIsShownInThePreviewForTheMomentThenTheCurrentOneReturns) {
    const int machines = static_cast<int>(content::PolishingDataFile().machines.size());
    const int last = machines - 1;
    // Owns everything but the highest id. With eight machines, (1 << 8) - 1 is 255, and clearing
    // bit 7 leaves 127.
    Start(1 << 20, ((1 << machines) - 1) & ~(1 << last), 0);
    OpenShop();
    // The model's pointer is kept so that the end of the test can tell that this same object was
    // hidden and shown again, not replaced.
    platform::SceneObject* current = shop->CurrentMachine;
    ASSERT_NE(current, nullptr);
    PressUnlock();
    // A single frame is enough, since one remaining machine leaves nothing for a roulette to
    // choose.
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

TEST_F(ShopCells, TheCellThePreviewAndTheBannerNameTheSameMachine) {
    // Looks the label up on every call, because each round of the loop below runs Start again.
    auto caption = [&] { return t->Find("MachineName")->GetComponent<platform::UiLabel>()->text; };
    const int machines = static_cast<int>(content::PolishingDataFile().machines.size());
    // Through the roulette (the new machine becomes current) and the last
    // one (shown in the preview without becoming current).
    for (int ownedMask : {1, ((1 << machines) - 1) & ~(1 << (machines - 1))}) {
        SCOPED_TRACE(ownedMask);
        Start(1 << 20, ownedMask, 0);
        OpenShop();
        EXPECT_EQ(caption(), Look(0).name->text);
        PressUnlock();
        Frames(2);
        // Only the roulette round has a waiting time. With one machine left, the caption may
        // already have changed by now.
        if (ownedMask == 1) {
            EXPECT_EQ(caption(), Look(0).name->text) << "the roulette has not shown its machine yet";
        }
        // Returns at once when no unlock is running, so both rounds can share this line.
        RunRoulette();
        Frames(1);
        const int id = Party().CelebratedId();
        // Must stop the test here: an id of -1 would turn into a huge index, and the at() inside
        // Cell would throw.
        ASSERT_GE(id, 0);
        const std::string name = Look(id).name->text;
        EXPECT_EQ(caption(), name);
        EXPECT_EQ(Party().title->text, "NEW: " + name + "!");
        Frames(static_cast<int>(Party().seconds * 64) + 2);
        // In the roulette round the current machine is the one just won; in the last-machine round
        // it is still machine 0.
        EXPECT_EQ(caption(), Look(Current()).name->text) << "the preview's own machine again";
    }
}

// The screen's parts, in window pixels, at the least and the most elongated
// phones the game is made for, the roulette's banner and the last row's
// pop included.
class ShopLayout : public ShopCells, public ::testing::WithParamInterface<platform::Vector2> {
protected:
    platform::ScreenRect RectOf(const platform::SceneObject& o) { return platform::UiSystem::RectOf(o, t->ScreenSize()); }
    platform::ScreenRect RectOf(const char* name) { return RectOf(*t->Find(name)); }
    static bool Overlap(const platform::ScreenRect& a, const platform::ScreenRect& b) {
        // The comparisons are strict, so rectangles that only share an edge do not overlap: one
        // spanning 0 to 10 and one spanning 10 to 20 are clear of each other.
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }
    static bool Inside(const platform::ScreenRect& in, const platform::ScreenRect& out, float slack = 0.5f) {
        return in.x >= out.x - slack && in.y >= out.y - slack && in.x + in.width <= out.x + out.width + slack &&
               in.y + in.height <= out.y + out.height + slack;
    }
    // The window's box around the preview model's meshes.
    platform::ScreenRect ModelOnScreen() {
        platform::Camera* cam = t->MainCamera();
        // The box starts inside out, so the first vertex sets all four sides. If no mesh is found
        // it keeps a width of -2e9, which passes Inside but can never raise the fill ratio above
        // 0.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        // A lambda cannot name itself, so it receives itself as the first argument in order to
        // walk the children.
        auto visit = [&](auto& self, const platform::SceneObject& o) -> void {
            // Leaving here skips the whole subtree, so hidden models do not widen the box.
            if (!o.ActiveSelf()) return;
            if (auto* mc = o.GetComponent<platform::MeshComponent>(); mc && mc->mesh) {
                // Projects every vertex, not the corners of a bounding box, which would come out
                // larger than the model once it is turned.
                for (const platform::Vector3& v : mc->mesh->Positions()) {
                    platform::Vector3 s = cam->WorldToScreenPoint(o.TransformPoint(v), t->ScreenSize());
                    x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
                }
            }
            for (const auto& c : o.Children()) self(self, *c);
        };
        visit(visit, *shop->MachineVisuzalizeParentT);
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

TEST_P(ShopLayout, TheBannerTheNameAndTheCellsKeepClearOfTheMachineAndOfEachOther) {
    // The size is set before Start, so the scene is laid out for this phone from its first frame.
    t->SetScreenSize(GetParam());
    Start(1 << 20);
    OpenShop();
    PressUnlock();
    RunRoulette();
    Frames(4);  // mid-pop
    ASSERT_TRUE(Party().banner->ActiveSelf());
    const platform::ScreenRect model = RectOf("ModelArea"), banner = RectOf(*Party().banner),
                               name = RectOf("MachineName"), header = RectOf(*shop->CloseShopBtn->Object().Parent()), panel = RectOf("CellsPanel");
    EXPECT_FALSE(Overlap(banner, model));
    EXPECT_FALSE(Overlap(banner, name));
    EXPECT_FALSE(Overlap(name, model));
    EXPECT_FALSE(Overlap(header, RectOf("Stage")));
    EXPECT_FALSE(Overlap(panel, RectOf("Stage")));
    EXPECT_FALSE(Overlap(panel, RectOf("OpenNewRandomButton")));
    for (int id = 0; id < Machines(); ++id) {
        SCOPED_TRACE(id);
        const platform::ScreenRect cell = RectOf(Cell(id).Object());
        EXPECT_TRUE(Inside(cell, panel));
        EXPECT_TRUE(Inside(RectOf(Cell(id).OpenedButton->Object()), cell)) << "the picture, popping or not";
        // A fifth of the screen's width: 108 pixels on a screen 540 wide, 78 on one 390 wide.
        EXPECT_GE(cell.height, GetParam().x * 0.2f) << "big enough to read";
        for (int other = id + 1; other < Machines(); ++other) {
            EXPECT_FALSE(Overlap(RectOf(Cell(id).CheckedMachineFrameImage->Object()), RectOf(Cell(other).Object())))
                << "the frame stays in the gap, before " << other;
        }
        const LockedCellLook& look = Look(id);
        const platform::ScreenRect shape = RectOf(look.silhouette->Object());
        EXPECT_FALSE(Overlap(RectOf(*look.speedTag), shape));
        EXPECT_FALSE(Overlap(RectOf(*look.details->FindChild("Lock")), shape)) << "the lock sits in a corner";
        // Measures the name's parent when it has one, so whatever lies around the text has to
        // clear the silhouette as well.
        EXPECT_FALSE(Overlap(RectOf(look.name->Object().Parent() ? *look.name->Object().Parent() : look.name->Object()), shape));
    }
}

TEST_P(ShopLayout, EveryMachineFillsThePreviewWithoutLeavingIt) {
    t->SetScreenSize(GetParam());
    const int machines = static_cast<int>(content::PolishingDataFile().machines.size());
    // Every machine is owned, so a tap on a cell selects it and no coins are needed.
    Start(0, (1 << machines) - 1, 0);
    OpenShop();
    for (int id = 0; id < machines; ++id) {
        SCOPED_TRACE(content::PolishingDataFile().machines[static_cast<std::size_t>(id)].name);
        Tap(Cell(id).OpenedButton->Object());
        // An eighth of a turn at a time: it fits however it stands, and fills
        // the stage's height or width as it stands broadest.
        float fills = 0;
        for (int turn = 0; turn < 8; ++turn) {
            shop->MachineVisuzalizeParentT->SetLocalRotation(platform::Quaternion::Euler({0, 45.f * static_cast<float>(turn), 0}));
            Frames(1);
            // Set again after the frame, because an untouched turntable spins by itself and would
            // no longer stand at the exact angle being measured.
            shop->MachineVisuzalizeParentT->SetLocalRotation(platform::Quaternion::Euler({0, 45.f * static_cast<float>(turn), 0}));
            const platform::ScreenRect area = RectOf("ModelArea"), model = ModelOnScreen();
            EXPECT_TRUE(Inside(model, area, 1.f)) << turn;
            // Keeps the best ratio over all eight angles, in either direction, so a long flat
            // machine can pass by its width and a tall one by its height.
            fills = std::max({fills, model.height / area.height, model.width / area.width});
        }
        EXPECT_GT(fills, 0.65f) << "two thirds of the stage, turned its broadest way";
    }
}

// Height to width runs from 1.78 (960/540) through 2.16 (844/390) to 2.22 (2400/1080).
INSTANTIATE_TEST_SUITE_P(Phones, ShopLayout,
                         ::testing::Values(platform::Vector2{540, 960}, platform::Vector2{390, 844},
                                           platform::Vector2{1080, 2400}));

}  // namespace
