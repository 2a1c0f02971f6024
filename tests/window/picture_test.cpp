// Every screen of the shipped binary, drawn by Mesa's software renderer in a
// real window on SDL's offscreen video driver (no display needed), at a
// fixed seed and frame with --fixed-step, compared with its stored picture
// in tests/window/pictures/. A moved, resized, hidden or overlapping widget
// fails the test; the message says how many pixels differ and where, and a
// diff picture (differences in magenta) is written beside the shot.
//
// When a screen changes on purpose: scripts/update-pictures (or
// GLINTORA_UPDATE_PICTURES=1 with this test) stores the new shots as the
// references. Look at them before committing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "content/scenes.h"
#include "keys/preference_keys.h"
#include "picture_compare.h"
#include "platform/engine/ui/ui.h"
#include "platform/sqlite/sqlite_preferences.h"
#include "support/test_engine.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct Aspect {
    const char* name;
    int width, height;
};
// The least and the most elongated portrait screens the layout is made for.
constexpr Aspect kAspects[] = {{"16x9", 360, 640}, {"21x9", 360, 840}};

// A finger on a widget of the game scene, at a frame.
struct Touch {
    long long down, up;
    const char* widget;
};

struct Screen {
    const char* name;
    std::vector<std::pair<std::string_view, int>> prefs;  // stored before the run
    const char* flags;                                     // the scene, or the built-in player
    long long frames;                                      // the picture is of the last one
    std::vector<Touch> touches;
};

const std::vector<Screen>& Screens() {
    static const std::vector<Screen> screens = {
        {"loading", {}, "--scene Loading", 20, {}},
        {"consent", {}, "--scene Loading", 150, {}},
        // After consent the bar goes into the game by itself, on the same
        // frame every run however long the renderer takes to get ready.
        {"entering", {{keys::PolicyAccepted, 1}}, "--scene Loading", 200, {}},
        // Long enough idle for the tutorial hint to show.
        {"grinding", {{keys::PolicyAccepted, 1}}, "--scene Release_Game", 330, {}},
        // GRIND pressed again and again: each press cuts deeper, the ninth
        // into the gem inside (at about frame 880), and the failure screen is up.
        {"failure", {{keys::PolicyAccepted, 1}}, "--scene Release_Game", 925,
         {{30, 120, "GrindButton"}, {130, 220, "GrindButton"}, {230, 320, "GrindButton"}, {330, 420, "GrindButton"},
          {430, 520, "GrindButton"}, {530, 620, "GrindButton"}, {630, 720, "GrindButton"}, {730, 820, "GrindButton"},
          {830, 920, "GrindButton"}}},
        {"shop", {{keys::PolicyAccepted, 1}}, "--scene Release_Game", 80, {{30, 34, "PolishShopButton"}}},
        // An unlock through the roulette (seven machines left: 4.5 s of
        // jumps from the press at frame 60), just shown: confetti, the
        // banner, the new cell.
        {"unlock", {{keys::PolicyAccepted, 1}, {keys::PlayerMoney, 1000}}, "--scene Release_Game", 420,
         {{30, 34, "PolishShopButton"}, {60, 64, "OpenNewRandomButton"}}},
        // The last machine: no roulette, not made current, shown in the preview all the same.
        {"unlock_last", {{keys::PolicyAccepted, 1}, {keys::PlayerMoney, 9000}, {keys::OpenedMachinesIds, 127}},
         "--scene Release_Game", 80, {{30, 34, "PolishShopButton"}, {60, 64, "OpenNewRandomButton"}}},
        // The built-in player rubbing the gem, then the sell step.
        {"polishing", {{keys::PolicyAccepted, 1}}, "--scene Release_Game --autoplay 1", 962, {}},
        // A tap on the caption mid-polishing lifts the built-in player's finger
        // for good (it goes on moving, no longer pressing): the rubbing stalls,
        // and after two seconds the dirt left glints.
        {"glints", {{keys::PolicyAccepted, 1}}, "--scene Release_Game --autoplay 1", 1022, {{862, 863, "Header"}}},
        {"selling", {{keys::PolicyAccepted, 1}}, "--scene Release_Game --autoplay 1", 1561, {}},
        // TAKE pressed at frame 1571: coins in flight while the wallet counts up.
        {"payout", {{keys::PolicyAccepted, 1}}, "--scene Release_Game --autoplay 1", 1579, {}},
        // The second level opens with the first one's gem.
        {"opening", {{keys::PolicyAccepted, 1}}, "--scene Release_Game --autoplay 2", 1636, {}},
        // The fifth level's payout may ask for a rating.
        {"rating", {{keys::PolicyAccepted, 1}, {keys::CurrentLevel, 4}}, "--scene Release_Game --autoplay 1", 1586, {}},
    };
    return screens;
}

// Window pixels (y down) of a widget's middle, from the game scene built here.
Vector2 WidgetCentre(const char* name, const Aspect& a) {
    static std::map<std::pair<std::string, int>, Vector2> known;
    auto key = std::make_pair(std::string(name), a.height);
    if (auto it = known.find(key); it != known.end()) return it->second;
    Vector2 screen{static_cast<float>(a.width), static_cast<float>(a.height)};
    testing_support::LogCapture quiet;  // the scene's start-up lines are not this test's business
    testing_support::TestEngine t(screen);
    content::Tunables tunables = content::Tunables::Load(content::DefaultAssetsDir());
    content::CreateApplicationObject(*t, t.settings);
    content::RegisterScenes(*t, tunables);
    t->LoadScene(content::kGameScene);
    t.Frames(1, 1.f / 60);
    SceneObject* widget = t->Find(name);
    if (!widget) return known[key] = {-1, -1};
    Vector2 c = UiSystem::RectOf(*widget, screen).Center();
    return known[key] = {c.x, screen.y - c.y};
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Updating() {
    const char* v = std::getenv("GLINTORA_UPDATE_PICTURES");
    return v && std::string(v) == "1";
}

class Pictures : public ::testing::TestWithParam<std::pair<std::size_t, std::size_t>> {
protected:
    const Screen& screen() const { return Screens()[GetParam().first]; }
    const Aspect& aspect() const { return kAspects[GetParam().second]; }
    std::string Name() const { return std::string(screen().name) + "_" + aspect().name; }

    void SetUp() override {
        dir = fs::temp_directory_path() / ("glintora-picture-" + Name() + "-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        fs::create_directories(GLINTORA_PICTURES_OUT);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Takes the picture; answers why it could not, or "".
    std::string Shoot(const fs::path& shot) {
        if (!screen().prefs.empty()) {
            SqlitePreferences prefs(dir / "data" / "prefs.sqlite3");
            for (auto& [key, value] : screen().prefs) prefs.SetInt(key, value);
        }
        std::string input;
        if (!screen().touches.empty()) {
            fs::path script = dir / "touches.input";
            std::ofstream out(script);
            out << "# size " << aspect().width << "x" << aspect().height << "\n";
            for (const Touch& t : screen().touches) {
                Vector2 c = WidgetCentre(t.widget, aspect());
                if (c.x < 0) return std::string("the game scene has no widget ") + t.widget;
                out << t.down << " down " << c.x << " " << c.y << "\n" << t.up << " up " << c.x << " " << c.y << "\n";
            }
            input = " --input '" + script.string() + "'";
        }
        fs::remove(shot);
        // Mesa's software renderer everywhere, so a machine with a graphics
        // card draws what the references were taken with. Sanitizer builds:
        // Mesa's and SDL's own leaks are not the game's.
        std::string cmd = "LSAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                          "LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe XDG_DATA_HOME='" + dir.string() + "' '"
                          GLINTORA_APP "' --data-dir '" + (dir / "data").string() + "' --fixed-step --seed 1 --size " +
                          std::to_string(aspect().width) + "x" + std::to_string(aspect().height) + " --frames " +
                          std::to_string(screen().frames) + " " + screen().flags + input + " --screenshot '" +
                          shot.string() + "' > '" + (dir / "stdout.txt").string() + "' 2> '" +
                          (dir / "stderr.txt").string() + "'";
        int status = std::system(cmd.c_str());
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::string err = ReadAll(dir / "stderr.txt");
        if (code != 0 || !fs::exists(shot)) {
            std::ostringstream why;
            why << "the game ended with code " << code << " and no picture";
            if (err.find("window cannot be created") != std::string::npos ||
                err.find("OpenGL ES") != std::string::npos || err.find("offscreen") != std::string::npos)
                why << ": SDL's offscreen video driver needs Mesa's EGL and software renderer (scripts/setup "
                       "installs libegl-mesa0 and libgl1-mesa-dri)";
            why << "\n--- its stderr:\n" << err;
            return why.str();
        }
        return "";
    }

    fs::path dir;
};

TEST_P(Pictures, LookAsStored) {
    const fs::path out = fs::path(GLINTORA_PICTURES_OUT) / (Name() + ".png");
    const fs::path diff = fs::path(GLINTORA_PICTURES_OUT) / (Name() + ".diff.png");
    const fs::path reference = fs::path(GLINTORA_PICTURES_DIR) / (Name() + ".png");
    fs::remove(diff);
    const std::string problem = Shoot(out);
    ASSERT_TRUE(problem.empty()) << problem;

    if (Updating()) {
        fs::create_directories(reference.parent_path());
        fs::copy_file(out, reference, fs::copy_options::overwrite_existing);
        std::printf("stored %s\n", reference.string().c_str());
        return;
    }
    window_testing::Image actual, stored;
    ASSERT_TRUE(window_testing::LoadPng(out.string(), actual)) << out;
    ASSERT_TRUE(window_testing::LoadPng(reference.string(), stored))
        << "no stored picture " << reference << ": look at " << out
        << " and, if it is right, store it with scripts/update-pictures";

    const window_testing::PictureTolerance tolerance;
    window_testing::PictureDifference d = window_testing::ComparePictures(actual, stored, tolerance);
    if (!d.Within(tolerance)) {
        if (d.sameSize) window_testing::SavePng(diff.string(), d.diff);
        ADD_FAILURE() << Name() << ": " << d.Describe() << "; at most " << std::setprecision(3)
                      << tolerance.differingShare * 100 << "% may differ by more than " << tolerance.channel
                      << " in a channel.\n  shot: " << out
                      << "\n  stored: " << reference << (d.sameSize ? "\n  diff: " + diff.string() : std::string())
                      << "\n  If the change is meant, scripts/update-pictures stores the new shots.";
    } else if (d.differing > 0) {
        std::printf("%s: %s (within the tolerance)\n", Name().c_str(), d.Describe().c_str());
    }
}

std::vector<std::pair<std::size_t, std::size_t>> AllShots() {
    std::vector<std::pair<std::size_t, std::size_t>> all;
    for (std::size_t s = 0; s < Screens().size(); ++s)
        for (std::size_t a = 0; a < std::size(kAspects); ++a) all.emplace_back(s, a);
    return all;
}

INSTANTIATE_TEST_SUITE_P(Screens, Pictures, ::testing::ValuesIn(AllShots()), [](const auto& info) {
    return std::string(Screens()[info.param.first].name) + "_" + kAspects[info.param.second].name;
});

// The comparison itself: a tolerance that lets rounding through and stops a
// moved widget, and a box around what moved.
TEST(PictureComparison, CountsOnlyChannelsBeyondTheToleranceAndBoxesThem) {
    window_testing::Image a;
    a.width = 100;
    a.height = 20;
    a.rgba.assign(100 * 20 * 4, 128);
    window_testing::Image b = a;
    auto px = [](window_testing::Image& i, int x, int y) { return const_cast<unsigned char*>(i.At(x, y)); };
    const window_testing::PictureTolerance t;  // 0.2% of 2000 pixels: 4 may differ
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x) px(b, x, y)[1] = 128 + 16;  // rounding everywhere
    EXPECT_EQ(window_testing::ComparePictures(b, a, t).differing, 0);

    // A 3x2 widget moved: six pixels, one colour channel far off.
    for (int y = 10; y < 12; ++y)
        for (int x = 40; x < 43; ++x) px(b, x, y)[2] = 0;
    window_testing::PictureDifference d = window_testing::ComparePictures(b, a, t);
    EXPECT_EQ(d.differing, 6);
    EXPECT_EQ(std::make_pair(d.left, d.right), std::make_pair(40, 42));
    EXPECT_EQ(std::make_pair(d.top, d.bottom), std::make_pair(10, 11));
    EXPECT_FALSE(d.Within(t));
    EXPECT_TRUE(d.Within({16, 0.003}));
    EXPECT_EQ(d.diff.At(41, 10)[0], 255);
    EXPECT_EQ(d.diff.At(41, 10)[1], 0);

    window_testing::Image shorter = a;
    shorter.height = 19;
    shorter.rgba.resize(100 * 19 * 4);
    EXPECT_FALSE(window_testing::ComparePictures(shorter, a, t).Within(t));
}

}  // namespace
