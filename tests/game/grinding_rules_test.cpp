// The rules of grinding on a small scene made here: a cube stone around a
// cube target shape, the grinder's trigger 0.02 under the cutting plane, a
// grind button and a polish button. Pointer events go through the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "content/gems/gem_template.h"
#include "content/shapes.h"
#include "content/ui/ui_kit.h"
#include "game/game_controller.h"
#include "game/sharp_button_controller.h"
#include "game/sharp_collisions.h"
#include "keys/preference_keys.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "statistics/statistic.h"
#include "support/class_level_state.h"
#include "support/test_engine.h"

using namespace platform;

namespace {

// A cube centred on the origin with half side h, so Cube(0.9f) is 1.8 wide. Its faces share no
// vertices: 6 quads of 6 vertices give 36, and each vertex carries the flat normal of its own
// face.
std::shared_ptr<Mesh> Cube(float h, const std::string& name) {
    platform::VertexList<Vector3> p, n;
    platform::VertexList<Vector2> uv;
    std::vector<int> idx;
    // Adds one face from a corner o and two edges. The normal is u x v, so the order of the edges
    // decides which way the face looks: up then right on the front gives -z, and swapping them
    // would turn the face inwards.
    auto quad = [&](Vector3 o, Vector3 u, Vector3 v) {
        Vector3 normal = Vector3::Cross(u, v).Normalized();
        Vector3 c[4] = {o, o + u, o + u + v, o + v};
        Vector2 t[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // Two triangles, 0-1-2 and 0-2-3, with corners 0 and 2 written twice. The index is taken
        // before the push, so it names the vertex about to be added.
        for (int k : {0, 1, 2, 0, 2, 3}) {
            idx.push_back(static_cast<int>(p.size()));
            p.push_back(c[k]);
            n.push_back(normal);
            uv.push_back(t[k]);
        }
    };
    float s = 2 * h;
    quad({-h, -h, -h}, {0, s, 0}, {s, 0, 0});  // front (-z)
    quad({-h, -h, h}, {s, 0, 0}, {0, s, 0});   // back
    quad({-h, -h, -h}, {0, 0, s}, {0, s, 0});  // left
    quad({h, -h, -h}, {0, s, 0}, {0, 0, s});   // right
    quad({-h, -h, -h}, {s, 0, 0}, {0, 0, s});  // bottom
    quad({-h, h, -h}, {0, 0, s}, {s, 0, 0});   // top
    return content::MeshOfLists(name, std::move(p), std::move(n), std::move(uv), std::move(idx), 2);
}

constexpr float kRest = GameController::RestingStoneHeight();
// A power of two, so adding up frame times brings no rounding: 64 frames are exactly one second.
constexpr float kDt = 1.f / 64.f;

// One engine with the small scene; thresholds are set before Start().
class GrindScene {
public:
    // Only registers the scene; Build runs when Start() loads it, which leaves a test time to
    // change the thresholds. The reset is needed because contact, lowering and the controller
    // instance are static and would carry over from an earlier scene. The lambda holds this, so
    // the object must stay where it was made.
    GrindScene() {
        testing_support::ResetClassLevelState();
        Statistics::Statistic::Initialize({Statistics::ServiceType::AnalyticsService});
        te->RegisterScene("Grind", [this](Scene& s) { Build(s); });
    }
    // The body of a destructor runs before the members go, so the static state is reset while the
    // engine still exists.
    ~GrindScene() { testing_support::ResetClassLevelState(); }

    void Build(Scene& s) {
        // The half sides nest: 0.9 for the stone, 0.5 for the target and 0.25 for its inner part.
        // That leaves 0.4 of rock, in mesh units, to grind away on a side before the target is
        // reached.
        content::GemShapes shapes{"Cube", Cube(0.9f, "stone"), Cube(0.5f, "clean"), Cube(0.25f, "inner"),
                                  Color::White()};
        SceneObject& tpl = content::BuildGemTemplate(s, shapes);

        SceneObject& root = s.CreateObject("Controller");
        gc = &root.AddComponent<GameController>();
        gc->stoneTemplates = {&tpl};
        gc->stoneSpawn = &s.CreateObject("Spawn");
        gc->tableWrapper = &s.CreateObject("Table");
        gc->tableWrapper->SetLocalPosition({0, 0.5f, 0});  // cutting plane at y = 1.35
        // The limits are handed over during the load, so success and fail must hold their final
        // values before Start().
        gc->volumeDiffPercentageList = success;
        gc->volumeDiffFailPercentageList = fail;

        SceneObject& trigger = s.CreateObject("Trigger");
        trigger.SetLocalPosition({0, 1.15f, 0});  // top at 1.33
        auto& box = trigger.AddComponent<BoxCollider>();
        box.isTrigger = true;
        // Half the height is 0.18, and 1.15 + 0.18 gives the top at 1.33. The 3.4 sides are wider
        // than the diagonal of the stone mesh, about 2.55, so a turned stone still lies within the
        // trigger.
        box.size = {3.4f, 0.36f, 3.4f};
        trigger.AddComponent<SharpCollisions>();

        SceneObject& ui = s.CreateObject("UI");
        SceneObject& canvas = content::Canvas(ui, "Canvas");
        auto& grind = content::Button(canvas, "Grind", content::Bottom(90, {260, 120}), "GRIND", Color::White());
        grind.Object().AddComponent<SharpButtonController>();
        gc->grindButton = &grind.Object();
        gc->polishButton = &content::Button(canvas, "Polish", content::Bottom(90, {300, 120}), "POLISH", Color::White());
        // This button and the fail screen start hidden, so a test can read either one being active
        // as a verdict.
        gc->polishButton->Object().Hide();
        gc->FailScreenGO = &s.CreateObject("Fail");
        gc->FailScreenGO->Hide();
        auto& sparks = s.CreateObject("Sparks").AddComponent<Animator>();
        sparks.AddState({"Idle", 1.f, true, "", nullptr, {}});
        sparks.AddState({"Grinding_Anim", 1.f, true, "", nullptr, {}});
        gc->sparksAnimator = &sparks;
    }

    // Must come before anything that uses gc or the stone: gc is null until Build has run. The
    // frame after the load lets the scene start up.
    void Start() {
        te->LoadScene("Grind");
        Frame();
    }
    void Frame(int n = 1) { te.Frames(n, kDt); }
    float Y() { return gc->stone->LocalPosition().y; }
    int Cuts() {
        int n = 0;
        for (auto& l : log.lines)
            if (l.rfind("GRIND newVolume stone ", 0) == 0) ++n;
        return n;
    }
    // UI rectangles measure y from the bottom and pointer events from the top, hence the flip: a
    // centre 100 above the bottom of a screen 960 high becomes y 860.
    Vector2 GrindButtonPoint() {
        Vector2 c = UiSystem::RectOf(*gc->grindButton, te->ScreenSize()).Center();
        return {c.x, te->ScreenSize().y - c.y};
    }
    void PressGrind() { te.Pointer(PointerAction::Down, GrindButtonPoint().x, GrindButtonPoint().y); }
    void ReleaseGrind() { te.Pointer(PointerAction::Up, GrindButtonPoint().x, GrindButtonPoint().y); }
    // Frames until `until` holds (at most n); returns whether it did.
    template <class F>
    bool FramesUntil(int n, F until) {
        for (int i = 0; i < n; ++i) {
            Frame();
            // Checked after the frame, so a condition that already holds still costs one frame,
            // and with n at 0 the answer is false.
            if (until()) return true;
        }
        return false;
    }

public:
    testing_support::TestEngine te;
    testing_support::LogCapture log;
    GameController* gc = nullptr;
    // One entry for the one gem template. A measure at or below its entry reaches it, so 100 is an
    // easy limit for success and 0.01 a hard one for failure.
    std::vector<float> success{100.f}, fail{0.01f};
};

// The measures one cut at stone height 1.6 leaves on the stone and the target.
std::pair<float, float> MeasuresAfterOneCut() {
    // A separate scene with no limits, so that the cut is measured without any judgement. The
    // results serve as exact thresholds elsewhere, which works only if the other cuts are made at
    // the same height and in the same order of calls.
    GrindScene probe;
    probe.success.clear();
    probe.fail.clear();
    probe.Start();
    probe.gc->stone->SetLocalPosition({0, 1.6f, 0});
    probe.gc->SharpStone();
    auto m = [](SceneObject* o) { return o->GetComponent<MeshComponent>()->mesh->BoundsMeasure(); };
    return {m(probe.gc->stone), m(probe.gc->stoneReference)};
}

// Inheriting the scene lets tests use its members directly. Each test gets a new one, not yet
// started, so it has to call Start() itself.
class Grinding : public ::testing::Test, public GrindScene {};

}  // namespace

TEST_F(Grinding, FailureIsJudgedFirstAndAMeasureEqualToAThresholdReachesIt) {
    auto [stoneAfter, cleanAfter] = MeasuresAfterOneCut();
    // Compared with an uncut cube of the target's size. If the cut missed the target, the failure
    // rows below would judge an untouched shape.
    ASSERT_LT(cleanAfter, Cube(0.5f, "")->BoundsMeasure());  // the cut went into both
    // Only a direction for nextafter: it yields the closest float under the measure, so the "just
    // missed" rows miss by the smallest possible step.
    float below = -1.f;
    struct Case {
        const char* what;
        std::vector<float> success, fail;
        bool failed, succeeded;
    } cases[] = {
        {"both thresholds met: failure wins", {stoneAfter}, {cleanAfter}, true, false},
        {"stone exactly at success", {stoneAfter}, {std::nextafter(cleanAfter, below)}, false, true},
        {"both just missed", {std::nextafter(stoneAfter, below)}, {std::nextafter(cleanAfter, below)}, false, false},
        {"no entry for the gem: no judgement", {}, {}, false, false},
    };
    for (const Case& c : cases) {
        // A new scene for each row, because a verdict hides and shows objects that the next row
        // reads.
        GrindScene run;
        run.success = c.success;
        run.fail = c.fail;
        run.Start();
        // The same height as in MeasuresAfterOneCut, with no frame before the cut, so the measures
        // come out equal to the last bit.
        run.gc->stone->SetLocalPosition({0, 1.6f, 0});
        run.gc->SharpStone();
        EXPECT_EQ(run.gc->FailScreenGO->ActiveSelf(), c.failed) << c.what;
        EXPECT_EQ(run.gc->polishButton->Object().ActiveSelf(), c.succeeded) << c.what;
        // The grind button stays only while there is no verdict; either outcome takes it away.
        EXPECT_EQ(run.gc->grindButton->ActiveSelf(), !c.failed && !c.succeeded) << c.what;
        int failEvents = 0;
        for (auto& e : run.te.analytics.events)
            if (e.name == "ap_FailsGroup" && e.params.count("ap_gemFail")) ++failEvents;
        EXPECT_EQ(failEvents, c.failed ? 1 : 0) << c.what;
        if (c.succeeded) {
            EXPECT_GT(run.gc->CutQualityValue(), 0.f) << c.what;
        }
        // Both measures are logged even in the row with no limits, which Cuts() depends on in the
        // other tests.
        EXPECT_TRUE(run.log.Contains("GRIND newVolume stone ")) << c.what;
        EXPECT_TRUE(run.log.Contains("GRIND newVolume clear stone ")) << c.what;
    }
}

TEST_F(Grinding, PullBackCutsOnceAndARiseWithoutContactCutsNothing) {
    Start();
    // A short press: the stone goes down a little and comes back untouched.
    PressGrind();
    // Eight frames are 1/8 s; at 1.5 units a second the stone sinks by less than 0.2 and does not
    // reach the grinder.
    Frame(8);
    ReleaseGrind();
    ASSERT_TRUE(FramesUntil(200, [&] { return Y() >= kRest; }));
    EXPECT_EQ(Cuts(), 0);

    // Down onto the grinder, a little into the stone, then let go.
    PressGrind();
    ASSERT_TRUE(FramesUntil(200, [&] { return SharpCollisions::HasCollision; }));
    // In contact the stone sinks at 0.25 units a second, so ten frames take it about 0.04 further
    // in.
    Frame(10);
    // Touching the grinder with rock alone does not cut; the cut waits for the release.
    ASSERT_EQ(Cuts(), 0);
    ReleaseGrind();
    Frame();
    EXPECT_EQ(Cuts(), 1);
    // The stone has not been turned, so the lowest corner of its bounds is also the lowest in the
    // world.
    float bottom = gc->stone->TransformPoint(gc->stone->GetComponent<MeshComponent>()->mesh->GetBounds().min).y;
    EXPECT_NEAR(bottom, 1.35f, 1e-4f);  // cut at the plane
    ASSERT_TRUE(FramesUntil(200, [&] { return Y() >= kRest; }));
    // The contact was used up by the cut, so the rest of the way up must not cut again.
    EXPECT_EQ(Cuts(), 1);
    EXPECT_FALSE(SharpCollisions::HasCollision);
}

TEST_F(Grinding, TargetShapeContactCutsAtOnceAndStopsLoweringWithTheButtonHeld) {
    Start();
    PressGrind();
    // The button is not let go in here, so the cut can only come from reaching the target. Going
    // through 0.4 of rock at 0.25 a second takes about 1.6 s, or 102 frames, well under the 800
    // allowed.
    ASSERT_TRUE(FramesUntil(800, [&] { return Cuts() > 0; }));
    EXPECT_EQ(Cuts(), 1);
    // The cut itself ends the lowering; the held button must not start it again.
    EXPECT_FALSE(GameController::MoveToGrinder);
    float low = Y();
    Frame(3);  // the button is still held
    EXPECT_GT(Y(), low);
    EXPECT_EQ(Cuts(), 1);
    // The finger resting on the button does not turn the stone now that
    // drag turning is back on.
    EXPECT_NEAR(gc->stone->LocalEulerAngles().z, 0.f, 1e-3f);
    // The clean cube's bottom was ground off at the plane.
    auto& clean = *gc->stoneReference;
    float cleanBottom = clean.TransformPoint(clean.GetComponent<MeshComponent>()->mesh->GetBounds().min).y;
    // Contact needs the target's bottom down at about 1.33, the top of the trigger. A bottom above
    // 1.34 therefore shows that it was cut and not merely touched.
    EXPECT_GT(cleanBottom, 1.34f);
    ReleaseGrind();
    Frame();
    EXPECT_EQ(Cuts(), 1);
}

TEST_F(Grinding, DragTurnsTheStoneLikeADialAndLowersItOnlyOffTheUiWithTheShopClosed) {
    // 90 pixels at 180 / 540 degrees per pixel: 30 degrees.
    struct Case {
        const char* what;
        Vector2 from, to;  // window pixels, y down
        bool shopOpen;
        float turn;        // expected signed turn about z, degrees (+: counter-clockwise on screen)
        bool lowers;
    } cases[] = {
        {"right half, downwards: clockwise", {430, 400}, {430, 490}, false, -30, true},
        {"left half, downwards: counter-clockwise", {110, 400}, {110, 490}, false, 30, true},
        {"upper half, to the right: clockwise", {200, 200}, {290, 200}, false, -30, true},
        {"released over the grind button", {270, 600}, {0, 0}, false, 0, false},
        {"shop open: the drag is the shop's", {430, 400}, {430, 490}, true, 0, false},
    };
    // Taken by value, since the row for the grind button has its end point filled in below.
    for (Case c : cases) {
        GrindScene run;
        run.Start();
        // An x of 0 marks the row that ends on the grind button, whose position is known only once
        // the scene is up.
        if (c.to.x == 0) c.to = run.GrindButtonPoint();
        run.gc->shopOpened = c.shopOpen;
        run.te.Pointer(PointerAction::Down, c.from.x, c.from.y);
        run.Frame();
        for (int i = 1; i <= 3; ++i) {
            // Equal steps along a straight line: from y 400 to 490 the moves land on 430, 460 and
            // 490.
            Vector2 p = c.from + (c.to - c.from) * (static_cast<float>(i) / 3.f);
            run.te.Pointer(PointerAction::Move, p.x, p.y);
            run.Frame();
        }
        run.te.Pointer(PointerAction::Up, c.to.x, c.to.y);
        run.Frame();
        // The row released over the button expects no particular turn, so its angle is left
        // unchecked; with the shop open a turn of 0 is a real expectation.
        if (c.turn != 0 || c.shopOpen) {
            float z = run.gc->stone->LocalEulerAngles().z;
            // Angles are read back between 0 and 360, so a clockwise turn of 30 arrives as 330 and
            // becomes -30 here.
            float signedZ = z > 180 ? z - 360 : z;
            EXPECT_NEAR(signedZ, c.turn, 0.01f) << c.what;
        }
        run.Frame(8);
        // Eight frames at 1.5 units a second lower the stone by about 0.19, clearly past the 0.1
        // margin.
        EXPECT_EQ(run.Y() < kRest - 0.1f, c.lowers) << c.what;
    }
}

TEST_F(Grinding, SinksAtThreeSpeedsRisesAtOneAndSignalsContact) {
    // Vibration has to be switched on, or the count below would say nothing about contact.
    te.prefs.SetInt(keys::VibroEnabled, 1);
    struct Case {
        bool moveDown, contact, reference;
        float speed;  // units per second, + up
        bool sparks;
    } cases[] = {
        {true, false, false, -1.5f, false},
        {true, true, false, -0.25f, true},
        {true, true, true, -1.5f / 18.f, true},
        {false, false, false, 1.5f, false},
    };
    Start();
    // The flags are set by hand, so each speed is tested without bringing the stone to the
    // grinder. The row with the target comes after the other sinking rows, so no later row depends
    // on sinking without it.
    for (const Case& c : cases) {
        gc->stone->SetLocalPosition({0, 2.5f, 0});  // clear of the grinder
        GameController::MoveToGrinder = c.moveDown;
        SharpCollisions::HasCollision = c.contact;
        if (c.reference) gc->OnReferenceCollision();
        // The device counts vibrations over its whole life, so each row compares with its own
        // starting count.
        int vibrations = te.device.vibrations;
        Frame(4);  // 1/16 s: a whole number of physics steps is not needed
        // Four frames are 0.0625 s: 0.09375 units at full speed, 0.015625 in rock and about 0.0052
        // on the target, all far larger than the tolerance.
        EXPECT_NEAR(Y() - 2.5f, c.speed * 4 * kDt, 1e-5f) << c.speed;
        EXPECT_EQ(gc->sparksAnimator->Object().ActiveSelf(), c.sparks) << c.speed;
        EXPECT_EQ(te.device.vibrations > vibrations, c.contact) << c.speed;
        if (c.sparks) {
            EXPECT_EQ(gc->sparksAnimator->CurrentState(), "Grinding_Anim");
        }
    }
}

TEST_F(Grinding, AStoneTheCutterRefusesIsNotJudgedAndItsPullBackStillClearsTheContact) {
    Start();
    te->Destroy(*gc->stone->GetComponent<MeshRenderer>());  // the cutter needs a renderer
    PressGrind();
    ASSERT_TRUE(FramesUntil(200, [&] { return SharpCollisions::HasCollision; }));
    ReleaseGrind();
    Frame();
    // The contact must go even though nothing was cut; if it stayed, the next descent would begin
    // as if already on the grinder.
    EXPECT_FALSE(SharpCollisions::HasCollision);
    EXPECT_EQ(Cuts(), 0);
    // Build hides both verdict objects, so finding them hidden still shows that no judgement was
    // made.
    EXPECT_FALSE(gc->polishButton->Object().ActiveSelf());
    EXPECT_FALSE(gc->FailScreenGO->ActiveSelf());
}
