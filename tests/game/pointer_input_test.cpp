// ObjectClicker and Rotator on a headless engine with real ray casts, and
// both as placed in the game: the sell step's gem turns under a drag and
// sparkles (with a haptic tick when vibration is on) when it is tapped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/gem_tap_sparkle.h"
#include "game/object_clicker.h"
#include "game/rotator.h"
#include "keys/preference_keys.h"
#include "platform/engine/physics/physics.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/scene.h"
#include "support/game_fixture.h"
#include "support/test_engine.h"

using namespace platform;

namespace {

// Every event raised, as "down A", "held A", "up B".
struct Recorder {
    // Grows in call order over all three events, so a test can compare one list to check the order
    // of events as well as their objects.
    std::vector<std::string> seen;
    int ids[3];
    // The handlers capture this, so a Recorder has to stay where it was built; a copy would leave
    // them writing into the first object and unsubscribe the same ids twice.
    Recorder() {
        ids[0] = ObjectClicker::SubscribeMouseDown([this](SceneObject* go) { seen.push_back("down " + go->Name()); });
        ids[1] = ObjectClicker::SubscribeMouseButton([this](SceneObject* go) { seen.push_back("held " + go->Name()); });
        ids[2] = ObjectClicker::SubscribeMouseUp([this](SceneObject* go) { seen.push_back("up " + go->Name()); });
    }
    // Subscriptions belong to the ObjectClicker class, not to an engine, so a handler left behind
    // would write into a destroyed vector when a later test presses.
    ~Recorder() {
        ObjectClicker::UnsubscribeMouseDown(ids[0]);
        ObjectClicker::UnsubscribeMouseButton(ids[1]);
        ObjectClicker::UnsubscribeMouseUp(ids[2]);
    }
};

// A camera at the origin looking along +z, boxes "A" (left) and "B" (right)
// 10 units away and "Far" beyond the ray's 100 units, straight ahead.
class Clicker : public ::testing::Test {
protected:
    void SetUp() override {
        t->RegisterScene("boxes", [](Scene& s) {
            s.CreateObject("Main Camera").AddComponent<Camera>();
            s.CreateObject("Clicker").AddComponent<ObjectClicker>();
            auto box = [&](const char* name, Vector3 at) {
                SceneObject& o = s.CreateObject(name);
                o.SetLocalPosition(at);
                // With sides of 2, A covers x from -3 to -1 and B from 1 to 3. The gap between
                // them lets a ray straight ahead pass on to Far, whose near face is at z = 119.
                o.AddComponent<BoxCollider>().size = {2, 2, 2};
            };
            box("A", {-2, 0, 10});
            box("B", {2, 0, 10});
            box("Far", {0, 0, 120});
        });
        t->LoadScene("boxes");
        t.Frames(1);
    }
    // Window pixels (y down) of a world point.
    Vector2 At(Vector3 world) {
        // The projected point counts y from the bottom while pointer events count it from the top,
        // hence the flip.
        Vector3 s = t->MainCamera()->WorldToScreenPoint(world, t->ScreenSize());
        return {s.x, t->ScreenSize().y - s.y};
    }
    void Pointer(PointerAction a, Vector2 p) { t.Pointer(a, p.x, p.y); }
    testing_support::TestEngine t;
};

TEST_F(Clicker, APressRaisesDownThenHeldAndTheReleaseNamesTheObjectUnderThePointerThen) {
    Recorder r;
    Pointer(PointerAction::Down, At({-2, 0, 10}));
    t.Frames(1);
    // Down and held both come in the frame of the press, in this order.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"down A", "held A"}));
    Pointer(PointerAction::Move, At({2, 0, 10}));
    t.Frames(1);
    Pointer(PointerAction::Up, At({2, 0, 10}));
    t.Frames(1);
    // Each frame with the pointer down adds one held for whatever lies under it at that time, so
    // the move gives "held B" without a new down. The frame of the release adds only the up.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"down A", "held A", "held B", "up B"}));
}

TEST_F(Clicker, NothingIsRaisedOverEmptySpaceOrBeyondAHundredUnits) {
    Recorder r;
    // The first point passes over the boxes, which reach only from y = -1 to 1; the second is the
    // centre of Far, so only the length of the ray keeps it silent.
    for (Vector3 p : {Vector3{0, 5, 10}, Vector3{0, 0, 120}}) {
        Pointer(PointerAction::Down, At(p));
        // The second frame gives a held event its chance too, not just the down.
        t.Frames(2);
        Pointer(PointerAction::Up, At(p));
        t.Frames(1);
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(r.seen.empty()) << r.seen.front();
}

TEST_F(Clicker, AnUnsubscribedHandlerHearsNothingMore) {
    std::vector<std::string> seen;
    int id = ObjectClicker::SubscribeMouseDown([&](SceneObject* go) { seen.push_back(go->Name()); });
    Pointer(PointerAction::Down, At({-2, 0, 10}));
    t.Frames(1);
    // The release makes the Down after unsubscribing a fresh press, which a live handler would
    // record as a second "A".
    Pointer(PointerAction::Up, At({-2, 0, 10}));
    t.Frames(1);
    ObjectClicker::UnsubscribeMouseDown(id);
    Pointer(PointerAction::Down, At({-2, 0, 10}));
    t.Frames(1);
    EXPECT_EQ(seen, std::vector<std::string>{"A"});
}

// Drags of half a screen width, as a finger makes them over several frames.
TEST(RotatorDrag, HalfAScreenWidthIsAQuarterTurnWhoseSenseDependsOnTheHalfOfTheScreen) {
    // Each drag covers 270 pixels of a 540 pixel wide screen: 270 x 180 / 540 = 90 degrees. Only
    // the sign differs between the cases.
    struct Case {
        const char* what;
        float fromX, fromY, toX, toY;  // window pixels, y down
        float degrees;
    } cases[] = {
        {"leftwards, lower half", 400, 800, 130, 800, 90},
        {"leftwards, upper half", 400, 200, 130, 200, -90},
        {"rightwards, lower half", 130, 800, 400, 800, -90},
        {"downwards, right half", 400, 300, 400, 570, 90},
    };
    for (const Case& c : cases) {
        // A new engine for each case, so that turns do not add up from one case to the next.
        testing_support::TestEngine t;
        Rotator* rotator = nullptr;
        t->RegisterScene("spin", [&](Scene& s) {
            SceneObject& o = s.CreateObject("Turned");
            o.SetLocalEulerAngles({30, 0, 10});  // its own up axis is not the world's
            // Set while LoadScene builds the scene, so the pointer may be used only after that
            // call.
            rotator = &o.AddComponent<Rotator>();
        });
        t->LoadScene("spin");
        SceneObject& o = rotator->Object();
        const Quaternion before = o.LocalRotation();
        t.Frames(1);
        t.Pointer(PointerAction::Down, c.fromX, c.fromY);
        t.Frames(1);
        // Six moves of 45 pixels turn by 7.5 degrees each; the sum must match the whole drag.
        for (int i = 1; i <= 6; ++i) {
            t.Pointer(PointerAction::Move, c.fromX + (c.toX - c.fromX) * i / 6.f, c.fromY + (c.toY - c.fromY) * i / 6.f);
            t.Frames(1);
        }
        t.Pointer(PointerAction::Up, c.toX, c.toY);
        t.Frames(1);
        // Multiplying on the right applies the turn in the object's own axes; on the left it would
        // turn about the world's up axis.
        Quaternion expected = before * Quaternion::AngleAxis(c.degrees, {0, 1, 0});
        Quaternion got = o.LocalRotation();
        // q and -q are the same rotation, so the sign of the dot product is dropped. It is the
        // cosine of half the angle between the two, so a tolerance of 1e-5 allows about half a
        // degree.
        float dot = std::fabs(expected.x * got.x + expected.y * got.y + expected.z * got.z + expected.w * got.w);
        EXPECT_NEAR(dot, 1.f, 1e-5f) << c.what;
        // A turn about an axis leaves that axis in place, whereas one about the world's up would
        // swing this tilted axis around.
        Vector3 up = got * Vector3{0, 1, 0}, upBefore = before * Vector3{0, 1, 0};
        EXPECT_NEAR((up - upBefore).Length(), 0.f, 1e-5f) << c.what << ": the turn is about the object's own up axis";
    }
}

class SellGem : public testing_support::GameFixture {
protected:
    // The sell step of level 1, begun as the sell button begins it.
    void ToSellStep(bool vibration) {
        // Stored before the level starts, so the scene comes up with the setting already in place.
        t.prefs.SetInt(keys::VibroEnabled, vibration ? 1 : 0);
        StartLevel();
        Gc().InitSellStep();
        Frames(2);
    }
    // The stand, not the gem, is what a drag turns; it also carries the tap component and the
    // sparkle.
    SceneObject& Stand() { return *Gc().refStoneSellSpawn; }
    Vector2 GemOnScreen() {
        Vector3 s = t->MainCamera()->WorldToScreenPoint(Gc().SellRefStone()->Position(), t->ScreenSize());
        return {s.x, t->ScreenSize().y - s.y};
    }
    ParticleEffect& Sparkle() { return *Stand().FindChild("TapSparkle")->GetComponent<ParticleEffect>(); }
};

TEST_F(SellGem, TappingTheGemMakesItSparkleAndTicksOnlyWhenVibrationIsOn) {
    for (bool vibration : {true, false}) {
        ToSellStep(vibration);
        // The device outlives both rounds and its counter runs on, so only the difference belongs
        // to this tap.
        const int ticks = t.device.vibrations;
        Vector2 gem = GemOnScreen();
        t.Pointer(PointerAction::Down, gem.x, gem.y);
        Frames(1);
        t.Pointer(PointerAction::Up, gem.x, gem.y);
        Frames(1);
        EXPECT_FALSE(Sparkle().Particles().empty()) << "vibration " << vibration;
        EXPECT_EQ(t.device.vibrations - ticks, vibration ? 1 : 0);
        // One in both rounds: the count starts again with the level.
        EXPECT_EQ(Stand().GetComponent<GemTapSparkle>()->Taps(), 1);
    }
}

TEST_F(SellGem, ATapBesideTheGemDoesNothingAndADragTurnsIt) {
    ToSellStep(true);
    Vector2 gem = GemOnScreen();
    const int ticks = t.device.vibrations;
    const Quaternion before = Stand().LocalRotation();
    // Across the empty sky above the gem, from right to left.
    t.Pointer(PointerAction::Down, gem.x + 200, gem.y - 200);
    Frames(1);
    // Eight moves of 50 pixels go from 200 right of the gem to 200 left of it, staying 200 above
    // it.
    for (int i = 1; i <= 8; ++i) {
        t.Pointer(PointerAction::Move, gem.x + 200 - 50 * i, gem.y - 200);
        Frames(1);
    }
    t.Pointer(PointerAction::Up, gem.x - 200, gem.y - 200);
    Frames(1);
    EXPECT_TRUE(Sparkle().Particles().empty());
    EXPECT_EQ(t.device.vibrations, ticks);
    // 400 pixels in the upper half: 400 x 180 / 540 = 133 degrees one way.
    Quaternion turned = Stand().LocalRotation();
    // Negative because a leftward drag in the upper half turns that way, as in the RotatorDrag
    // cases.
    Quaternion expected = before * Quaternion::AngleAxis(-400.f * 180.f / 540.f, {0, 1, 0});
    float dot = std::fabs(expected.x * turned.x + expected.y * turned.y + expected.z * turned.z + expected.w * turned.w);
    EXPECT_NEAR(dot, 1.f, 1e-4f);
}

}  // namespace
