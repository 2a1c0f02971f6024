// The game's window under a private Xvfb: real clicks and typing from
// xdotool reach the widgets, the preference behind a toggle button is stored
// in SQLite, the recording says what happened, and the pictures drawn agree
// with what the camera picks. Each test opens its own window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/engine/physics/physics.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/engine/scene/scene.h"
#include "platform/headless/input_script.h"
#include "platform/sqlite/sqlite_preferences.h"
#include "platform/window/window_device.h"
#include "platform/window/window_runtime.h"
#include "support/test_engine.h"
#include "xvfb_session.h"

using namespace platform;
namespace fs = std::filesystem;
using window_testing::Image;

namespace {

// Plays scenes in real windows and checks what comes out. A fixture starts an Xvfb server and a
// scratch folder; a test registers and loads a scene, then RunWindow plays it on the test's own
// thread until a frame limit or a quit request. Small probe components inside the scenes act
// during frames or note what they saw, while xdotool runs in a child process beside the game.
// Afterwards the tests read the probes, the screenshot, the recording and the preferences. A scene
// has to be loaded before widget positions are asked for, and the xdotool script started before
// RunWindow blocks.
std::shared_ptr<Mesh> Box(float half) {
    auto m = std::make_shared<Mesh>("box");
    platform::VertexList<Vector3> p;
    platform::VertexList<Vector2> uv;
    std::vector<int> tri;
    // Six faces, four unshared corners each (flat, as the cutter makes them).
    const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float sgn : {-1.f, 1.f}) {
            // The axes cycle, so a = 2 gives n along z, u along x and v along y. The texture's u
            // therefore grows with x on both z faces, and the erased-dirt test picks its sample
            // points by that.
            Vector3 n = axes[a] * sgn, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            int base = static_cast<int>(p.size());
            for (auto [su, sv] : {std::pair{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}}) {
                p.push_back((n + u * su + v * sv) * half);
                uv.push_back({(su + 1) / 2, (sv + 1) / 2});
            }
            // Two triangles share the diagonal from base to base + 2. The second face has base 4
            // and adds 4, 5, 6 and 4, 6, 7; the box ends with 24 vertices and 36 indices.
            tri.insert(tri.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    m->SetPositions(p);
    m->SetUvs(uv);
    m->SetSubmesh(0, tri);
    return m;
}

// gtest builds a new fixture for each test, so each gets its own server and folder. The xvfb
// member is destroyed after TearDown, which keeps the display up until the test body's engine is
// gone.
class WindowSession : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // Start sets DISPLAY and SDL_VIDEODRIVER for this process, so it has to come before a
        // window is opened; scripts started later inherit both. A failed ASSERT here makes gtest
        // skip the test body.
        ASSERT_TRUE(xvfb.Start(error)) << error;
        ASSERT_TRUE(window_testing::ToolExists("xdotool")) << "xdotool is not installed: run scripts/setup";
        // The process id and test name together keep test processes running at the same time out
        // of each other's folders.
        dir = fs::temp_directory_path() / ("glintora-window-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
    }
    void TearDown() override {
        // GLINTORA_KEEP_SHOTS=DIR keeps the pictures for a look.
        if (const char* keep = std::getenv("GLINTORA_KEEP_SHOTS"))
            for (auto& f : fs::directory_iterator(dir))
                if (f.path().extension() == ".png") fs::copy_file(f.path(), fs::path(keep) / f.path().filename(), fs::copy_options::overwrite_existing);
        // The pictures have been copied by now. copy_file does not create the target folder, so
        // GLINTORA_KEEP_SHOTS must name one that exists.
        fs::remove_all(dir);
    }

    window_testing::XvfbServer xvfb;
    fs::path dir;
};

// Flips "VibroEnabled" on every click of its button, as the game's vibration
// toggle does, and ends the run once the player has clicked and typed.
class ToggleProbe final : public Component {
public:
    UiButton* button = nullptr;
    UiTextInput* input = nullptr;
    int focusGains = 0;
    // -1 until the click and the typing have both been seen, then the number of frames since, the
    // first one included.
    int framesAfterDone = -1;
    void OnStart() override {
        button->Clicked().Join([this] {
            auto& prefs = Runtime().Prefs();
            // A click that arrived twice would flip the value back to 0, and the run would then go
            // on to its frame limit.
            prefs.SetInt("VibroEnabled", prefs.GetInt("VibroEnabled") == 1 ? 0 : 1);
        });
    }
    void OnFocusGained() override { ++focusGains; }
    void OnFrame() override {
        if (framesAfterDone < 0 && Runtime().Prefs().GetInt("VibroEnabled") == 1 && input->text == "ab1")
            framesAfterDone = 0;
        // The frame that sets 0 already counts up to 1 here, so the count passes 5, and the quit
        // is requested, five frames later.
        if (framesAfterDone >= 0 && ++framesAfterDone > 5) Runtime().RequestQuit(0);
    }
};

TEST_F(WindowSession, ARealClickFlipsTheStoredPreferenceAndTypingFillsTheField) {
    // The engine is given pointers to these objects, so they are declared before it and destroyed
    // after it.
    SqlitePreferences prefs(dir / "prefs.sqlite3");
    prefs.SetInt("VibroEnabled", 0);
    WindowDevice device;
    NullMailClient mail;
    testing_support::RecordingAnalytics analytics;
    testing_support::RecordingAttribution attribution;
    Settings settings;
    Engine engine({&prefs, &device, &mail, &analytics, &attribution, &settings}, {540, 960}, 5);
    ToggleProbe* probe = nullptr;
    engine.RegisterScene("ui", [&](Scene& s) {
        SceneObject& cam = s.CreateObject("Main Camera");
        cam.AddComponent<Camera>();
        cam.SetLocalPosition({0, 0, -5});
        SceneObject& stone = s.CreateObject("Stone");
        stone.AddComponent<MeshComponent>(Box(0.6f));
        auto gem = std::make_shared<Material>("gem", Shading::Gem, Color::Hex(0x49b6ff));
        stone.AddComponent<MeshRenderer>(std::vector<std::shared_ptr<Material>>{gem});
        stone.SetLocalEulerAngles({25, 35, 0});

        SceneObject& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<UiCanvas>();
        SceneObject& buttonObject = canvas.AddChild("VibroButton");
        auto& rect = buttonObject.AddComponent<UiRect>();
        rect.offset = {0, 300};
        rect.size = {300, 96};
        auto& image = buttonObject.AddComponent<UiImage>();
        image.color = Color::Hex(0xff8a3d);
        image.cornerRadius = 24;
        auto& button = buttonObject.AddComponent<UiButton>();
        SceneObject& caption = buttonObject.AddChild("Text");
        caption.AddComponent<UiRect>().anchorMax = {1, 1};
        caption.GetComponent<UiRect>()->anchorMin = {0, 0};
        caption.GetComponent<UiRect>()->size = {0, 0};
        caption.AddComponent<UiLabel>().text = "VIBRATION";
        caption.AddComponent<UiTextOutline>().effectColor = Color::Hex(0x7a3300);

        SceneObject& field = canvas.AddChild("Review");
        auto& fieldRect = field.AddComponent<UiRect>();
        fieldRect.offset = {0, -300};
        fieldRect.size = {420, 90};
        field.AddComponent<UiImage>().color = Color::Clear();
        auto& input = field.AddComponent<UiTextInput>();
        input.placeholder = "Write a review";

        probe = &canvas.AddComponent<ToggleProbe>();
        probe->button = &button;
        probe->input = &input;
    });
    engine.LoadScene("ui");

    auto centreOf = [&](const char* name) {
        ScreenRect r = UiSystem::RectOf(*engine.Find(name), {540, 960});
        Vector2 c = r.Center();
        // Screen points have y going up, while xdotool counts down from the top: a centre at y 780
        // becomes 180. The casts drop fractions, and the recording check below compares with this
        // same text.
        return std::to_string(static_cast<int>(c.x)) + " " + std::to_string(static_cast<int>(960 - c.y));
    };
    // The script may start before the window exists: --sync waits for a visible window whose whole
    // title matches, so the pattern and options.title must stay the same. The sleeps keep moves,
    // clicks and typing apart; at 60 Hz, 0.1 s is about six frames.
    std::string script =
        "W=$(timeout 20 xdotool search --sync --onlyvisible --name '^Glintora Test$' | head -1) || exit 3; "
        "sleep 0.3; xdotool mousemove --window $W " + centreOf("VibroButton") + " sleep 0.1 click 1 sleep 0.3 "
        "mousemove --window $W " + centreOf("Review") + " sleep 0.1 click 1 sleep 0.4 type --delay 80 ab1";
    window_testing::BackgroundScript player(script);

    WindowOptions options;
    options.title = "Glintora Test";
    options.frames = 1200;  // 20 s at 60 Hz: only a safety net
    options.screenshotPath = (dir / "shot.png").string();
    options.recordPath = (dir / "play.rec").string();
    options.seed = 5;
    EXPECT_EQ(RunWindow(engine, options), 0);
    EXPECT_EQ(player.Wait(), 0) << "xdotool did not find or drive the window";

    EXPECT_EQ(prefs.GetInt("VibroEnabled"), 1);
    // A second object on the same file, opened while prefs is still alive, shows that the value
    // was written without waiting for prefs to close.
    EXPECT_EQ(SqlitePreferences(dir / "prefs.sqlite3").GetInt("VibroEnabled"), 1) << "stored, not only cached";
    EXPECT_EQ(probe->input->text, "ab1");
    EXPECT_GE(probe->focusGains, 1) << "mapping the window gives focus";
    // Frame indexes start at 0, so a run stopped by the limit of 1200 ends at 1199. The return
    // value cannot tell the two endings apart: the tests below expect 0 from runs that reach their
    // limit.
    EXPECT_LT(engine.GetTime().FrameIndex(), 1199) << "the run ended by the game, not the frame limit";

    Image shot;
    ASSERT_TRUE(window_testing::LoadPng(options.screenshotPath, shot));
    EXPECT_EQ(shot.width, 540);
    EXPECT_EQ(shot.height, 960);
    EXPECT_GT(shot.DistinctColours(), 200) << "a real picture: gradient, stone, button, text";

    // The recording: header, a duration for every frame, and both clicks as
    // down/up pairs at the widgets' centres.
    std::ifstream rec(options.recordPath);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(rec, line)) lines.push_back(line);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "# seed 5");
    EXPECT_EQ(lines[2], "# size 540x960");
    EXPECT_EQ(lines[3].rfind("0 dt ", 0), 0u);
    int frames = 0, downs = 0, ups = 0;
    std::string firstDown;
    // A line reads as a frame number, a word and its values. Header lines give "#" as the frame
    // and words such as "seed", which match none of the tests.
    for (auto& l : lines) {
        std::istringstream in(l);
        std::string frame, word;
        in >> frame >> word;
        if (word == "dt") ++frames;
        // Keeps the first press without its frame number, as the frame a click lands in depends on
        // timing.
        if (word == "down" && downs++ == 0) firstDown = l.substr(l.find("down"));
        if (word == "up") ++ups;
    }
    EXPECT_EQ(frames, engine.GetTime().FrameIndex() + 1);
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(ups, 2);
    EXPECT_EQ(firstDown, "down " + centreOf("VibroButton"));

    // ... and the headless runtime reads it back as it was played.
    InputScript replay = InputScript::Load(options.recordPath);
    EXPECT_EQ(replay.seed, 5u);
    ASSERT_TRUE(replay.size.has_value());
    EXPECT_EQ(replay.size->x, 540);
    EXPECT_EQ(replay.size->y, 960);
    EXPECT_EQ(replay.events.size(), 4u);
    EXPECT_EQ(static_cast<long long>(replay.frameDurations.size()), engine.GetTime().FrameIndex() + 1);
}

// Erases a rectangle of the dirt mask on frame 3, as the polishing eraser does.
class Eraser final : public Component {
public:
    std::shared_ptr<Texture> dirt;
    void OnFrame() override {
        // Frames 0 to 2 run with the full mask, so the change has to reach a texture already in
        // use. The run has 6 frames, which leaves 4 and 5 to show it.
        if (Runtime().GetTime().FrameIndex() != 3) return;
        std::vector<Color> clean(static_cast<std::size_t>(dirt->Width() * dirt->Height()), Color::Clear());
        dirt->SetPixelsRect(clean, {0, 0, dirt->Width() / 2, dirt->Height()});
        dirt->Apply();
    }
};

TEST_F(WindowSession, WhatIsDrawnAtAWorldPointIsWhatARayThroughThatPixelHitsAndErasedDirtIsGone) {
    testing_support::TestEngine t;
    Camera* camera = nullptr;
    std::shared_ptr<Texture> dirt = std::make_shared<Texture>(64, 64, "splash");
    t->RegisterScene("pick", [&](Scene& s) {
        SceneObject& cam = s.CreateObject("Main Camera");
        camera = &cam.AddComponent<Camera>();
        cam.SetLocalPosition({0, 3.85f, -10});
        cam.SetLocalEulerAngles({9.4f, 0, 0});

        SceneObject& marker = s.CreateObject("Marker");
        marker.AddComponent<MeshComponent>(Box(0.4f));
        auto red = std::make_shared<Material>("red", Shading::Unlit, Color{1, 0, 0, 1});
        marker.AddComponent<MeshRenderer>(std::vector<std::shared_ptr<Material>>{red});
        // Full edge lengths: a box with half size 0.4 is 0.8 wide, so the collider matches the
        // drawn mesh.
        marker.AddComponent<BoxCollider>().size = {0.8f, 0.8f, 0.8f};
        marker.SetLocalPosition({-1.6f, 4.6f, 2});

        // A gem slab covered with green dirt; the eraser clears its left half.
        std::vector<Color> green(64 * 64, Color{0.1f, 0.8f, 0.1f, 1});
        dirt->SetPixels(green);
        dirt->Apply();
        SceneObject& slab = s.CreateObject("Slab");
        slab.AddComponent<MeshComponent>(Box(1.f));
        auto gem = std::make_shared<Material>("gem", Shading::Gem, Color{0.1f, 0.2f, 1, 1});
        gem->SetTexture("_SplashTex", dirt);
        slab.AddComponent<MeshRenderer>(std::vector<std::shared_ptr<Material>>{gem});
        slab.SetLocalPosition({1, 1.5f, 0});
        slab.AddComponent<Eraser>().dirt = dirt;
    });
    t->LoadScene("pick");

    WindowOptions options;
    options.title = "Glintora Pick";
    options.frames = 6;
    options.screenshotPath = (dir / "pick.png").string();
    EXPECT_EQ(RunWindow(*t, options), 0);
    Image shot;
    ASSERT_TRUE(window_testing::LoadPng(options.screenshotPath, shot));

    SceneObject* marker = t->Find("Marker");
    Vector3 p = camera->WorldToScreenPoint(marker->Position(), {540, 960});
    // Screen y grows upward and image rows count down from the top, so y 0.5 reads row 959 and y
    // 959.5 reads row 0.
    const unsigned char* px = shot.At(static_cast<int>(p.x), 959 - static_cast<int>(p.y));
    EXPECT_GT(px[0], 240);
    EXPECT_LT(px[1], 20);
    EXPECT_LT(px[2], 20);
    RaycastHit hit;
    ASSERT_TRUE(t->Raycast(camera->ScreenPointToRay({p.x, p.y}, {540, 960}), 100.f, hit));
    EXPECT_EQ(hit.object, marker);
    // Just outside the marker's drawn edge there is no red and nothing to hit.
    Vector3 edge = camera->WorldToScreenPoint(marker->Position() + Vector3{0.8f, 0, -0.4f}, {540, 960});
    // The point lies 0.8 to the side in the plane of the front face, whose edge is at 0.4, so it
    // misses by a clear margin. The row is that of the marker's centre.
    const unsigned char* out = shot.At(static_cast<int>(edge.x), 959 - static_cast<int>(p.y));
    EXPECT_FALSE(out[0] > 200 && out[1] < 60);
    // The ray may still hit another object, so just a hit on the marker counts as a failure. hit
    // is read after Raycast has returned true.
    EXPECT_FALSE(t->Raycast(camera->ScreenPointToRay({edge.x, p.y}, {540, 960}), 100.f, hit) && hit.object == marker);

    // The slab's front face: u runs along x, so the left half is clean.
    SceneObject* slab = t->Find("Slab");
    auto pixelAt = [&](Vector3 local) {
        Vector3 s = camera->WorldToScreenPoint(slab->TransformPoint(local), {540, 960});
        return shot.At(static_cast<int>(s.x), 959 - static_cast<int>(s.y));
    };
    // u is (x + 1) / 2: x = -0.6 gives 0.2, in the erased half, and x = 0.6 gives 0.8, in the
    // dirty one. z = -1 is the face towards the camera.
    const unsigned char* clean = pixelAt({-0.6f, 0, -1});
    const unsigned char* dirty = pixelAt({0.6f, 0, -1});
    EXPECT_GT(clean[2], clean[1]) << "the erased half shows the blue gem";
    EXPECT_GT(dirty[1], dirty[2] + 40) << "the other half is still green dirt";
}

// Notes how long every frame said it was.
class FrameDurations final : public Component {
public:
    std::vector<float> seen;
    void OnFrame() override { seen.push_back(Runtime().GetTime().FrameDuration()); }
};

// With the step fixed, slow frames (here every other one takes 50 ms) still
// advance the game by exactly 1/60 s, so a frame count names one moment.
TEST_F(WindowSession, AFixedStepAdvancesEveryFrameByASixtiethWhateverTheFrameTook) {
    testing_support::TestEngine t;
    FrameDurations* probe = nullptr;
    t->RegisterScene("steps", [&](Scene& s) {
        s.CreateObject("Main Camera").AddComponent<Camera>();
        probe = &s.CreateObject("Probe").AddComponent<FrameDurations>();
    });
    t->LoadScene("steps");
    WindowOptions options;
    options.title = "Glintora Steps";
    options.frames = 12;
    options.fixedStep = true;
    options.beforeFrame = [](Engine&, long long frame) {
        if (frame % 2 == 1) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    EXPECT_EQ(RunWindow(*t, options), 0);
    ASSERT_EQ(probe->seen.size(), 12u);
    for (float dt : probe->seen) EXPECT_EQ(dt, 1.f / 60.f);
    // The first frame is at time 0, so 12 frames hold 11 steps. The step is the float 1/60 widened
    // to double, because 1.0 / 60 differs from it by more than this check allows.
    EXPECT_DOUBLE_EQ(t->GetTime().NowPrecise(), 11 * static_cast<double>(1.f / 60.f));
}

TEST(WindowErrors, NoDisplayOrNoFontIsAClearErrorNotACrash) {
    testing_support::TestEngine t;
    // The last case has the unreachable display of the second one as well, so it passes just when
    // the missing fonts are reported ahead of the display.
    struct Case {
        const char* display;
        const char* driver;
        const char* fonts;
        const char* mustMention;
    } cases[] = {
        {nullptr, nullptr, "/usr/share/fonts/truetype/dejavu", "--headless"},
        {":7391", "x11", "/usr/share/fonts/truetype/dejavu", "--headless"},
        {":7391", "x11", "/nonexistent/fonts", "fonts-dejavu-core"},
    };
    for (const Case& c : cases) {
        // These changes stay in the process after the test. XvfbServer::Start sets DISPLAY and
        // SDL_VIDEODRIVER again, so window tests that run later do not depend on them.
        if (c.display) setenv("DISPLAY", c.display, 1);
        else unsetenv("DISPLAY");
        // Otherwise SDL could find the desktop's Wayland session, and the expected error might not
        // come.
        unsetenv("WAYLAND_DISPLAY");
        if (c.driver) setenv("SDL_VIDEODRIVER", c.driver, 1);
        else unsetenv("SDL_VIDEODRIVER");
        WindowOptions o;
        o.frames = 1;
        o.fontDirectory = c.fonts;
        try {
            RunWindow(*t, o);
            ADD_FAILURE() << "no error for display " << (c.display ? c.display : "(none)");
        } catch (const WindowError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mustMention), std::string::npos) << e.what();
        }
    }
}

}  // namespace
