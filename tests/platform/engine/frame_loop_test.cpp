/*
 * Checks the order in which a frame reaches components, routines, delayed calls, scene loads and
 * pointer handlers. Probe components append an entry such as "p.frame" to one shared list, which
 * the fixture empties before each test and the tests compare with what they expect. A test
 * registers a scene builder, loads the scene, then steps time with Frames. A load asked for
 * outside a frame has built its scene by the time it returns; one asked for during a frame or
 * another load waits. Raw pointers taken out of a builder hold only until that scene is replaced.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/scene/scene.h"
#include "platform/engine/ui/ui.h"
#include "support/test_engine.h"

using namespace platform;

namespace {

std::vector<std::string> g_calls;

class Probe final : public Component {
public:
    // Starts empty and prefixes the entries, so a test that names its probe late gets ".create"
    // and has to clear the list before comparing.
    std::string id;
    void OnCreate() override { g_calls.push_back(id + ".create"); }
    void OnStart() override { g_calls.push_back(id + ".start"); }
    void OnFrame() override { g_calls.push_back(id + ".frame"); }
    void OnPhysicsStep() override { g_calls.push_back(id + ".physics"); }
    void OnDeactivate() override { g_calls.push_back(id + ".deactivate"); }
    void OnFocusGained() override { g_calls.push_back(id + ".focus"); }
    // A call delayed with Invoke arrives here under its name, so Invoke("Later") shows up as
    // "p.op:Later".
    bool RunOperation(std::string_view op) override {
        g_calls.push_back(id + ".op:" + std::string(op));
        return true;
    }
    // The tick comes before the wait, so the first is recorded as soon as the routine is started
    // and the others follow 0.5 s apart.
    Routine Count(int n) {
        for (int i = 0; i < n; ++i) {
            g_calls.push_back(id + ".tick" + std::to_string(i));
            co_await WaitSeconds{0.5f};
        }
    }
};

class FrameLoop : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    testing_support::TestEngine t;
};

TEST_F(FrameLoop, OneFrameRunsStartPhysicsFrameAndDelayedCallsInOrder) {
    Probe* probe = nullptr;
    t->RegisterScene("s", [&](Scene& s) {
        probe = &s.CreateObject("o").AddComponent<Probe>();
        probe->id = "p";  // set after AddComponent: OnCreate must still see it
    });
    t->LoadScene("s");
    // Sent before the first frame, so focus is recorded ahead of the start, which waits for that
    // frame.
    t->NotifyFocusGained();
    probe->Invoke("Later", 0.25f);
    t.Frames(1, 0.25f);  // at t = 0: nothing due yet; 12 physics steps in 0.25 s
    t.Frames(1, 0.25f);  // at t = 0.25: the call is due, after the frame
    std::vector<std::string> expect{"p.create", "p.focus", "p.start"};
    for (int i = 0; i < 12; ++i) expect.push_back("p.physics");
    expect.push_back("p.frame");
    // The counts fit a step of 0.02 s: 0.25 s holds 12.5 steps, so the first frame runs 12 and the
    // half left over makes it 13 in the second, 25 for 0.5 s.
    for (int i = 0; i < 13; ++i) expect.push_back("p.physics");
    expect.push_back("p.frame");
    expect.push_back("p.op:Later");
    EXPECT_EQ(g_calls, expect);
}

TEST_F(FrameLoop, RoutinesWaitGameTimeAndStopAllAtOnce) {
    Probe* probe = nullptr;
    t->RegisterScene("s", [&](Scene& s) { probe = &s.CreateObject("o").AddComponent<Probe>(); });
    t->LoadScene("s");
    probe->id = "p";
    t.Frames(1);
    g_calls.clear();
    probe->StartRoutine(probe->Count(5));
    // No frame has run since the list was cleared: StartRoutine itself carries the routine to its
    // first wait.
    EXPECT_EQ(g_calls, std::vector<std::string>{"p.tick0"});
    t.Frames(2);  // 0.5 s later
    // Being last in the list, the tick also shows that a waiting routine resumes after the
    // components' OnFrame.
    EXPECT_EQ(g_calls.back(), "p.tick1");
    probe->StopAllRoutines();
    t.Frames(8);
    EXPECT_EQ(g_calls.back(), "p.frame");
}

TEST_F(FrameLoop, ASceneLoadTakesEffectAfterTheFrameAndEmptiesOldReferences) {
    int builds = 0;
    // Unlike the raw pointers in the other tests, a Ref can be asked whether its component still
    // exists.
    Ref<Probe> first;
    t->RegisterScene("s", [&](Scene& s) {
        ++builds;
        auto& p = s.CreateObject("o").AddComponent<Probe>();
        p.id = "p" + std::to_string(builds);
        // Only the first build is remembered; otherwise the reload would point the reference at
        // the new, living probe.
        if (builds == 1) first = &p;
    });
    t->LoadScene("s");
    t.Frames(1);
    struct Loader final : Component {
        // Asks again on each frame it runs, so the test steps just one frame before it counts two
        // builds.
        void OnFrame() override { Runtime().LoadScene("s"); }
    };
    // Placed in the application scene, which a scene load does not replace, so the loader is not
    // destroyed by its own request.
    t->AppScene().CreateObject("app").AddComponent<Loader>();
    t.Frames(1);
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(first);  // the first scene's probe is gone
    EXPECT_EQ(t->AppScene().Roots().size(), 1u);  // the application object survives
}

TEST_F(FrameLoop, HidingAnObjectDeactivatesItsComponentsButTeardownDoesNot) {
    Probe* probe = nullptr;
    t->RegisterScene("s", [&](Scene& s) {
        probe = &s.CreateObject("o").AddComponent<Probe>();
        probe->id = "p";
    });
    t->LoadScene("s");
    t.Frames(1);
    probe->Object().Hide();
    EXPECT_EQ(g_calls.back(), "p.deactivate");
    // Shown again so that the object is active when its scene is torn down; a hidden one has
    // already had its deactivation and would prove nothing.
    probe->Object().Show();
    g_calls.clear();
    t->LoadScene("s");
    for (auto& c : g_calls) EXPECT_NE(c, "p.deactivate");
}

TEST_F(FrameLoop, AClickOnAButtonNeedsPressAndReleaseOverItAndInteractable) {
    UiButton* button = nullptr;
    t->RegisterScene("s", [&](Scene& s) {
        SceneObject& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<UiCanvas>();
        SceneObject& b = canvas.AddChild("Button");
        auto& r = b.AddComponent<UiRect>();
        r.size = {100, 100};  // centred: 220..320 x 430..530 in 540x960
        b.AddComponent<UiImage>();
        button = &b.AddComponent<UiButton>();
    });
    t->LoadScene("s");
    int clicks = 0;
    button->Clicked().Join([&] { ++clicks; });
    // A frame runs after the press and another after the release, so the two are handled in
    // separate frames. The canvas is 540x960, so (270, 480) is the button's centre and (10, 10)
    // lies outside it.
    auto tap = [&](float x, float y) {
        t.Pointer(PointerAction::Down, x, y);
        t.Frames(1);
        t.Pointer(PointerAction::Up, x, y);
        t.Frames(1);
    };
    tap(270, 480);
    EXPECT_EQ(clicks, 1);
    tap(10, 10);
    EXPECT_EQ(clicks, 1);
    button->interactable = false;
    tap(270, 480);
    EXPECT_EQ(clicks, 1);
    // A press that began while the button could not be pressed does not
    // click, even when the button becomes pressable before the release.
    t.Pointer(PointerAction::Down, 270, 480);
    t.Frames(1);
    button->interactable = true;
    t.Pointer(PointerAction::Up, 270, 480);
    t.Frames(1);
    EXPECT_EQ(clicks, 1);
    // Not released, so the pointer is still down on the button when the engine is asked.
    t.Pointer(PointerAction::Down, 270, 480);
    t.Frames(1);
    EXPECT_TRUE(t->IsPointerOverUi());
}

class Thrower final : public Component {
public:
    void OnUiPress() override { throw std::runtime_error("press handler failed"); }
    void OnUiRelease() override { throw std::runtime_error("release handler failed"); }
};

TEST_F(FrameLoop, HandlersThatThrowAreLoggedAndTheFrameGoesOn) {
    UiButton* button = nullptr;
    Probe* probe = nullptr;
    t->RegisterScene("s", [&](Scene& s) {
        SceneObject& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<UiCanvas>();
        SceneObject& b = canvas.AddChild("Button");
        b.AddComponent<UiRect>().size = {100, 100};
        b.AddComponent<UiImage>();
        // Shares the button's object, so its exceptions arise during the same press and release
        // that the button needs for its click.
        b.AddComponent<Thrower>();
        button = &b.AddComponent<UiButton>();
        probe = &s.CreateObject("o").AddComponent<Probe>();
        probe->id = "p";
    });
    t->LoadScene("s");
    button->Clicked().Join([] { throw std::runtime_error("click handler failed"); });
    testing_support::LogCapture log;
    t.Pointer(PointerAction::Down, 270, 480);
    t.Frames(1);
    t.Pointer(PointerAction::Up, 270, 480);
    // Cleared before the frame that handles the release, so the "p.frame" found afterwards must
    // come from that very frame.
    g_calls.clear();
    ASSERT_NO_THROW(t.Frames(1));
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls.back(), "p.frame") << "the rest of the frame ran";
    // The click message matters most: it can appear only if the button still received both press
    // and release although its neighbour threw on each.
    for (const char* m : {"press handler failed", "release handler failed", "click handler failed"})
        EXPECT_TRUE(log.Contains(m)) << m;
}

// Asks for another scene from its OnCreate, while its own scene is being woken.
class LoadsOnCreate final : public Component {
public:
    std::string next;
    void OnCreate() override {
        // Were the load carried out at once, this component would be destroyed inside its own
        // OnCreate. The entry below is added after the call returns, so it also shows that the
        // request came back first.
        Runtime().LoadScene(next);
        g_calls.push_back("asked for " + next);
    }
};

TEST_F(FrameLoop, ASceneLoadAskedForDuringALoadWaitsUntilItIsDone) {
    t->RegisterScene("first", [&](Scene& s) {
        // Setting the name after AddComponent is early enough, because OnCreate runs only once the
        // builder is done.
        s.CreateObject("a").AddComponent<LoadsOnCreate>().next = "second";
        // Objects woken after the request must still be alive when woken.
        for (int i = 0; i < 3; ++i) s.CreateObject("p" + std::to_string(i)).AddComponent<Probe>().id = "first" + std::to_string(i);
    });
    t->RegisterScene("second", [&](Scene& s) { s.CreateObject("b").AddComponent<Probe>().id = "second"; });
    t->LoadScene("first");
    EXPECT_EQ(t->ActiveScene()->Name(), "first");
    // No "second.create" yet: the request is still pending after LoadScene has returned, and the
    // three probes were woken normally.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"asked for second", "first0.create", "first1.create", "first2.create"}));
    // The pending load is carried out within this frame; the new scene's own OnFrame is looked for
    // after the next one.
    t.Frames(1);
    EXPECT_EQ(t->ActiveScene()->Name(), "second");
    t.Frames(1);
    EXPECT_EQ(g_calls.back(), "second.frame");
}

}  // namespace
