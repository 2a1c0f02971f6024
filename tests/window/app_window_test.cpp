// The shipped binary in a real window under a private Xvfb: the game scene
// draws its grinding step, and a real click on the vibration toggle is
// stored in DATA_DIR/prefs.sqlite3. Where to look and click is taken from
// the same scene built here headless, so layout changes do not break it.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "content/scenes.h"
#include "game/game_controller.h"
#include "platform/engine/ui/ui.h"
#include "platform/sqlite/sqlite_preferences.h"
#include "support/game_scene.h"
#include "support/test_engine.h"
#include "xvfb_session.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct Layout {
    ScreenRect header, grind, vibro;
    Vector3 stone, table;  // screen points of the stone and the grinder table
    std::string caption;
};

Layout GameLayout() {
    testing_support::TestEngine t;
    testing_support::StartGameScene(t, 1.f / 60);
    Layout l;
    Vector2 s{540, 960};
    l.header = UiSystem::RectOf(*t->Find("Header"), s);
    l.grind = UiSystem::RectOf(*t->Find("GrindButton"), s);
    l.vibro = UiSystem::RectOf(*t->Find("VibroButton"), s);
    l.caption = t->Find("Header")->GetComponent<UiLabel>()->text;
    GameController* gc = GameController::Instance.Get();
    l.stone = t->MainCamera()->WorldToScreenPoint(gc->stone->Position(), s);
    l.table = t->MainCamera()->WorldToScreenPoint(gc->tableWrapper->Position(), s);
    return l;
}

// Polls until `done` holds; false if it still does not after `seconds`
// (generous: the machine may be shared by many builds).
bool WaitUntil(const std::function<bool()>& done, int seconds = 120) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Whether the recording shows a frame that took `action` at window pixel (x, y).
bool Recorded(const fs::path& recording, const std::string& action, int x, int y) {
    std::ifstream in(recording);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        long long frame = 0;
        std::string word;
        float ex = 0, ey = 0;
        if (fields >> frame >> word >> ex >> ey && word == action && std::fabs(ex - static_cast<float>(x)) < 0.5f &&
            std::fabs(ey - static_cast<float>(y)) < 0.5f)
            return true;
    }
    return false;
}

class AppWindow : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("glintora-app-window-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "fb");
        std::string error;
        ASSERT_TRUE(xvfb.Start(error, (dir / "fb").string())) << error;
        ASSERT_TRUE(window_testing::ToolExists("xdotool")) << "xdotool is not installed: run scripts/setup";
    }
    void TearDown() override {
        if (const char* keep = std::getenv("GLINTORA_KEEP_SHOTS"))
            if (fs::exists(dir / "game.png"))
                fs::copy_file(dir / "game.png", fs::path(keep) / "game.png", fs::copy_options::overwrite_existing);
        fs::remove_all(dir);
    }
    std::string Run(const std::string& extra) const {
        // Sanitizer builds: Mesa's and SDL's own leaks are not the game's (see xvfb_session.cpp).
        return std::string("LSAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME='") + dir.string() + "' '" GLINTORA_APP "' --data-dir '" +
               (dir / "data").string() + "' --scene Release_Game " + extra;
    }
    // Starts the game in the window, to run until Stop, and waits until the
    // grinding step is on the screen (a first launch makes the gem shapes
    // before the level shows).
    void Play(const std::string& extra, const Layout& l) {
        game = std::make_unique<window_testing::BackgroundScript>("exec env " + Run(extra));
        std::string seen = "no screen file";
        ASSERT_TRUE(WaitUntil([&] {
            window_testing::Image screen;
            if (!window_testing::LoadXwd((dir / "fb" / "Xvfb_screen0").string(), screen) || screen.height != 960)
                return false;
            const unsigned char* g = screen.At(static_cast<int>(l.grind.Center().x),
                                               959 - static_cast<int>(l.grind.y + l.grind.height * 0.2f));
            seen = std::to_string(g[0]) + " " + std::to_string(g[1]) + " " + std::to_string(g[2]);
            return g[0] > 200 && g[0] > g[2] + 80;
        })) << "the grinding step never showed: the grind button's place is " << seen;
        const std::string found =
            window_testing::CommandOutput("timeout 60 xdotool search --onlyvisible --name '^Glintora$' | head -1");
        window = found.substr(0, found.find('\n'));
        ASSERT_FALSE(window.empty()) << "no window titled Glintora";
    }
    bool Xdotool(const std::string& actions) const {
        return std::system(("xdotool " + actions + " > /dev/null 2>&1").c_str()) == 0;
    }
    std::string At(int x, int y) const {
        return "mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y);
    }
    // SDL turns SIGTERM into a quit: the game ends as when its window is closed.
    int Stop() {
        game->Signal(SIGTERM);
        return game->Wait();
    }
    window_testing::XvfbServer xvfb;
    fs::path dir;
    std::unique_ptr<window_testing::BackgroundScript> game;
    std::string window;
};

TEST_F(AppWindow, TheGrindingStepIsDrawnWithItsCaptionAndButtons) {
    Layout l = GameLayout();
    ASSERT_EQ(l.caption, "LEVEL 1");
    ASSERT_GT(l.stone.y, l.table.y) << "the stone hangs above the grinder";
    std::string shot = (dir / "game.png").string();
    ASSERT_EQ(std::system(Run("--frames 120 --screenshot '" + shot + "' > /dev/null 2>&1").c_str()), 0);

    window_testing::Image img;
    ASSERT_TRUE(window_testing::LoadPng(shot, img));
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);
    EXPECT_GT(img.DistinctColours(), 1000);
    auto pixel = [&](float x, float yUp) { return img.At(static_cast<int>(x), 959 - static_cast<int>(yUp)); };
    // The caption: white letters with a dark outline somewhere in its rect.
    int light = 0, dark = 0;
    for (float y = l.header.y; y < l.header.y + l.header.height; y += 2)
        for (float x = l.header.x; x < l.header.x + l.header.width; x += 2) {
            const unsigned char* p = pixel(x, y);
            if (p[0] > 235 && p[1] > 235 && p[2] > 235) ++light;
            if (p[0] < 60 && p[1] < 60 && p[2] < 60) ++dark;
        }
    EXPECT_GT(light, 50) << "caption letters";
    EXPECT_GT(dark, 20) << "caption outline";
    // The grind button is orange in its middle; the stone is grey rock.
    const unsigned char* g = pixel(l.grind.Center().x, l.grind.y + l.grind.height * 0.2f);
    EXPECT_GT(g[0], 200);
    EXPECT_GT(g[0], g[2] + 80);
    const unsigned char* st = pixel(l.stone.x, l.stone.y);
    EXPECT_LT(std::abs(st[0] - st[2]), 40) << "rock, not the blue backdrop";
}

TEST_F(AppWindow, ClickingTheVibrationToggleStoresVibroEnabled) {
    Layout l = GameLayout();
    const int x = static_cast<int>(l.vibro.Center().x), y = static_cast<int>(960 - l.vibro.Center().y);
    const fs::path rec = dir / "game.rec";
    ASSERT_NO_FATAL_FAILURE(Play("--record '" + rec.string() + "' > /dev/null 2>&1", l));
    ASSERT_TRUE(Xdotool(At(x, y) + " click 1"));
    ASSERT_TRUE(WaitUntil([&] { return Recorded(rec, "up", x, y); })) << "the click was never taken";
    ASSERT_EQ(Stop(), 0);
    SqlitePreferences prefs(dir / "data" / "prefs.sqlite3");
    EXPECT_EQ(prefs.GetInt("VibroEnabled"), 1);
}

std::vector<std::string> GrindLines(const fs::path& log) {
    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("GRIND ", 0) == 0) lines.push_back(line);
    return lines;
}

// A game played in the window with --record replays headless, frame for frame,
// to the same end: the same cuts (to the last digit of their measures) and the
// same saved settings. Each real input waits for what the game shows it took
// (the screen, the recording, the debug log), never for the clock: on a busy
// machine a click read with the window's first focus is dropped, and a drag
// whose press and release share a frame turns nothing.
TEST_F(AppWindow, ARecordedGameReplaysHeadlessToTheSameEnd) {
    Layout l = GameLayout();
    auto px = [](float v) { return static_cast<int>(v); };
    const int vx = px(l.vibro.Center().x), vy = px(960 - l.vibro.Center().y);
    fs::path rec = dir / "game.rec", windowLog = dir / "window.log", replayLog = dir / "replay.log";
    ASSERT_NO_FATAL_FAILURE(Play("--seed 7 --record '" + rec.string() + "' > /dev/null 2> '" + windowLog.string() + "'", l));

    // The vibration toggle, clicked once.
    ASSERT_TRUE(Xdotool(At(vx, vy) + " click 1"));
    ASSERT_TRUE(WaitUntil([&] { return Recorded(rec, "up", vx, vy); })) << "the click was never taken";
    // A drag around the stone, released on the backdrop, lowers it onto the
    // grinder: its moves come after a frame took the press, its release after
    // one took the last move, so the stone is held and turned in between.
    const int x0 = px(l.stone.x - 120), y0 = px(960 - l.stone.y);
    ASSERT_TRUE(Xdotool(At(x0, y0) + " mousedown 1"));
    ASSERT_TRUE(WaitUntil([&] { return Recorded(rec, "down", x0, y0); })) << "the press was never taken";
    int x = x0, y = y0;
    for (int i = 1; i <= 8; ++i) {
        x = px(l.stone.x - 120 + 10 * static_cast<float>(i));
        y = px(960 - (l.stone.y + 18 * static_cast<float>(i)));
        ASSERT_TRUE(Xdotool(At(x, y)));
    }
    ASSERT_TRUE(WaitUntil([&] { return Recorded(rec, "move", x, y); })) << "the drag's last move was never taken";
    ASSERT_TRUE(Xdotool("mouseup 1"));
    ASSERT_TRUE(WaitUntil([&] { return Recorded(rec, "up", x, y); })) << "the release was never taken";
    ASSERT_TRUE(WaitUntil([&] { return !GrindLines(dir / "data" / "debug.log").empty(); }))
        << "the drag should have ground the stone";
    ASSERT_EQ(Stop(), 0);

    fs::create_directories(dir / "replay");
    std::string replay = std::string("LSAN_OPTIONS=detect_leaks=0 '") + GLINTORA_APP + "' --headless --data-dir '" +
                         (dir / "replay").string() + "' --scene Release_Game --input '" +
                         rec.string() + "' > /dev/null 2> '" + replayLog.string() + "'";
    ASSERT_EQ(std::system(replay.c_str()), 0);

    // The grinder's lines are in each run's debug log (stderr stays quiet without --verbose).
    std::vector<std::string> played = GrindLines(dir / "data" / "debug.log"),
                             replayed = GrindLines(dir / "replay" / "debug.log");
    EXPECT_FALSE(played.empty());
    EXPECT_EQ(played, replayed);
    SqlitePreferences a(dir / "data" / "prefs.sqlite3"), b(dir / "replay" / "prefs.sqlite3");
    EXPECT_EQ(a.GetInt("VibroEnabled"), 1);
    EXPECT_EQ(b.GetInt("VibroEnabled"), 1);
}

}  // namespace
