// The shipped binary in a real window under a private Xvfb: the game scene
// draws its grinding step, and a real click on the vibration toggle is
// stored in DATA_DIR/prefs.sqlite3. Where to look and click is taken from
// the same scene built here headless, so layout changes do not break it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "content/scenes.h"
#include "game/game_controller.h"
#include "platform/sqlite/sqlite_preferences.h"
#include "platform/ui.h"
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

class AppWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(xvfb.Start(error)) << error;
        ASSERT_TRUE(window_testing::ToolExists("xdotool")) << "xdotool is not installed: run scripts/setup";
        dir = fs::temp_directory_path() / ("glintora-app-window-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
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
    window_testing::XvfbServer xvfb;
    fs::path dir;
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
    Vector2 c = l.vibro.Center();
    std::string at = std::to_string(static_cast<int>(c.x)) + " " + std::to_string(static_cast<int>(960 - c.y));
    std::string script = Run("--frames 180 > /dev/null 2>&1 & G=$!; "
                             "W=$(timeout 20 xdotool search --sync --onlyvisible --name '^Glintora$' | head -1) || exit 3; "
                             "sleep 0.5; xdotool mousemove --window $W " + at + " sleep 0.1 click 1; wait $G");
    window_testing::BackgroundScript run(script);
    ASSERT_EQ(run.Wait(), 0);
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
// same saved settings.
TEST_F(AppWindow, ARecordedGameReplaysHeadlessToTheSameEnd) {
    Layout l = GameLayout();
    Vector2 v = l.vibro.Center();
    auto xy = [](float x, float yUp) {
        return std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(960 - yUp));
    };
    // A drag around the stone, released on the backdrop, lowers it onto the grinder.
    std::string drag = "xdotool mousemove --window $W " + xy(l.stone.x - 120, l.stone.y) + " mousedown 1";
    for (int i = 1; i <= 8; ++i) drag += " mousemove --window $W " + xy(l.stone.x - 120 + 10 * i, l.stone.y + 18 * i) + " sleep 0.03";
    drag += " mouseup 1";
    fs::path rec = dir / "game.rec", windowLog = dir / "window.log", replayLog = dir / "replay.log";
    std::string script = Run("--seed 7 --frames 600 --record '" + rec.string() + "' > /dev/null 2> '" +
                             windowLog.string() + "' & G=$!; "
                             "W=$(timeout 20 xdotool search --sync --onlyvisible --name '^Glintora$' | head -1) || exit 3; "
                             // The first launch makes the gem shapes before the level shows: give it time.
                             "sleep 2; xdotool mousemove --window $W " + xy(v.x, v.y) + " sleep 0.1 click 1; " + drag +
                             "; wait $G");
    window_testing::BackgroundScript run(script);
    ASSERT_EQ(run.Wait(), 0);

    fs::create_directories(dir / "replay");
    std::string replay = std::string("LSAN_OPTIONS=detect_leaks=0 '") + GLINTORA_APP + "' --headless --data-dir '" +
                         (dir / "replay").string() + "' --scene Release_Game --frames 600 --input '" + rec.string() +
                         "' > /dev/null 2> '" + replayLog.string() + "'";
    ASSERT_EQ(std::system(replay.c_str()), 0);

    // The grinder's lines are in each run's debug log (stderr stays quiet without --verbose).
    std::vector<std::string> played = GrindLines(dir / "data" / "debug.log"),
                             replayed = GrindLines(dir / "replay" / "debug.log");
    EXPECT_FALSE(played.empty()) << "the drag should have ground the stone";
    EXPECT_EQ(played, replayed);
    SqlitePreferences a(dir / "data" / "prefs.sqlite3"), b(dir / "replay" / "prefs.sqlite3");
    EXPECT_EQ(a.GetInt("VibroEnabled"), 1);
    EXPECT_EQ(b.GetInt("VibroEnabled"), 1);
}

}  // namespace
