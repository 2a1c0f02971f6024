// The shop in the shipped binary, in a real window under a private Xvfb with
// real xdotool clicks: open the shop with enough coins, buy, watch the lit
// highlight jump between the locked cells, close, and find the new machine
// on the shop button and in the polishing step. Xvfb keeps its screen in a
// file, so the roulette can be looked at while it runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "content/scenes.h"
#include "game/game_controller.h"
#include "platform/sqlite/sqlite_preferences.h"
#include "polish/polish_machine.h"
#include "shop/polish_shop_controller.h"
#include "statistics/statistic.h"
#include "support/class_level_state.h"
#include "support/game_scene.h"
#include "support/test_engine.h"
#include "xvfb_session.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr int kMachines = 8;

struct ShopLayout {
    ScreenRect shopButton, unlock, close;
    std::vector<ScreenRect> cells;
    std::vector<Color> buttonPictureMeans;  // per machine: mean colour of its shop button picture
    std::vector<std::string> modelNames;
};

Color MeanOf(const Sprite& s) {
    double r = 0, g = 0, b = 0, n = 0;
    for (int y = s.rect.y + s.rect.height / 6; y < s.rect.y + s.rect.height * 5 / 6; ++y)
        for (int x = s.rect.x + s.rect.width / 6; x < s.rect.x + s.rect.width * 5 / 6; ++x) {
            Color c = s.texture->GetPixel(x, y);
            r += c.r * c.a;
            g += c.g * c.a;
            b += c.b * c.a;
            n += 1;
        }
    return {static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n), 1};
}

// The same scene headless: where the widgets are, once the shop is open.
ShopLayout Layout() {
    testing_support::ResetClassLevelState();
    testing_support::TestEngine t;
    testing_support::StartGameScene(t, 1.f / 60);
    t.Frames(1, 1.f / 60);
    GameController& gc = *GameController::Instance.Get();
    ShopLayout l;
    Vector2 s{540, 960};
    l.shopButton = UiSystem::RectOf(gc.PolishShopBtn->Object(), s);
    gc.PolishShopBtn->Click();
    t.Frames(2, 1.f / 60);
    l.unlock = UiSystem::RectOf(gc.PolishShopC->OpenNewRandomBtn->Object(), s);
    l.close = UiSystem::RectOf(gc.PolishShopC->CloseShopBtn->Object(), s);
    for (auto* cell : gc.PolishShopC->polishElemList) l.cells.push_back(UiSystem::RectOf(cell->Object(), s));
    for (const auto& e : gc.PolishLogic->PolishMachinesList) {
        l.buttonPictureMeans.push_back(MeanOf(*e.ShopBtnSprite));
        l.modelNames.push_back(e.MachineTemplate->Name());
    }
    testing_support::ResetClassLevelState();
    return l;
}

std::string At(Vector2 p) { return std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(960 - p.y)); }

// Share of a cell that shows the roulette's gold.
float GoldShare(const window_testing::Image& img, const ScreenRect& r) {
    int gold = 0, n = 0;
    for (float y = r.y + 4; y < r.y + r.height - 4; y += 3)
        for (float x = r.x + 4; x < r.x + r.width - 4; x += 3) {
            const unsigned char* p = img.At(static_cast<int>(x), 959 - static_cast<int>(y));
            if (p[0] > 225 && p[1] > 140 && p[1] < 225 && p[2] < 120) ++gold;
            ++n;
        }
    return n ? static_cast<float>(gold) / static_cast<float>(n) : 0.f;
}

Color MeanOf(const window_testing::Image& img, const ScreenRect& r) {
    double c[3] = {0, 0, 0}, n = 0;
    for (float y = r.y + r.height / 6; y < r.y + r.height * 5 / 6; ++y)
        for (float x = r.x + r.width / 6; x < r.x + r.width * 5 / 6; ++x) {
            const unsigned char* p = img.At(static_cast<int>(x), 959 - static_cast<int>(y));
            for (int k = 0; k < 3; ++k) c[k] += p[k] / 255.0;
            n += 1;
        }
    return {static_cast<float>(c[0] / n), static_cast<float>(c[1] / n), static_cast<float>(c[2] / n), 1};
}

float Distance(Color a, Color b) {
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

TEST(ShopWindow, ABuyWithRealClicksShowsTheRouletteAndTheNewMachine) {
    ShopLayout l = Layout();
    ASSERT_EQ(l.cells.size(), static_cast<std::size_t>(kMachines));
    fs::path dir = fs::temp_directory_path() / ("glintora-shop-window-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "fb");
    {
        SqlitePreferences prefs(dir / "data" / "prefs.sqlite3");
        prefs.SetInt("PlayerMoney", 1000);
    }
    window_testing::XvfbServer xvfb;
    std::string error;
    ASSERT_TRUE(xvfb.Start(error, (dir / "fb").string())) << error;
    ASSERT_TRUE(window_testing::ToolExists("xdotool")) << "xdotool is not installed: run scripts/setup";

    const std::string d = dir.string();
    // The game runs until the script has seen the shop closed again; the
    // screen file shows every moment, whatever the frame rate.
    // A loaded machine (or a sanitizer build) starts the game slowly: a
    // short headless run first leaves the gems in the disk cache, so the
    // window's level is built at once, and the first click waits for the
    // window's first frame.
    std::string script = std::string("LSAN_OPTIONS=detect_leaks=0 '" GLINTORA_APP "' --headless --scene Release_Game --frames 3 --data-dir '") +
                         d + "/data' > /dev/null 2>&1 || exit 4; " +
                         "LSAN_OPTIONS=detect_leaks=0 GLINTORA_FIRST_FRAME_NOTICE=1 XDG_DATA_HOME='" + d +
                         "' '" GLINTORA_APP "' --data-dir '" + d + "/data' --scene Release_Game > /dev/null 2>'" + d +
                         "/stderr' & G=$!; "
                         "W=$(timeout 20 xdotool search --sync --onlyvisible --name '^Glintora$' | head -1) || exit 3; "
                         "for i in $(seq 400); do grep -q 'first frame done' '" + d + "/stderr' && break; sleep 0.05; done; "
                         "sleep 2; xdotool mousemove --window $W " + At(l.shopButton.Center()) + " sleep 0.1 click 1; "
                         "sleep 2; xdotool mousemove --window $W " + At(l.unlock.Center()) + " sleep 0.1 click 1; "
                         "for i in $(seq 10 50); do sleep 0.08; cp '" + d + "/fb/Xvfb_screen0' '" + d + "/snap_'$i'.xwd'; done; "
                         "xdotool mousemove --window $W " + At(l.close.Center()) + " sleep 0.1 click 1; "
                         "sleep 0.8; cp '" + d + "/fb/Xvfb_screen0' '" + d + "/end.xwd'; kill $G; wait $G; exit 0";
    // Real clicks on a loaded machine (a sanitizer build among a whole
    // suite) can land before the game takes them; a run in which nothing was
    // bought changed nothing, so it is played again, up to three times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        window_testing::BackgroundScript run(script);
        ASSERT_EQ(run.Wait(), 0);
        if (SqlitePreferences(dir / "data" / "prefs.sqlite3").GetInt("PlayerMoney") != 1000) break;
    }

    SqlitePreferences prefs(dir / "data" / "prefs.sqlite3");
    const int won = prefs.GetInt("cur_machine_id");
    ASSERT_GT(won, 0) << "the roulette made the new machine current";
    ASSERT_LT(won, kMachines);
    EXPECT_EQ(prefs.GetInt("opened_machines_ids"), 1 | (1 << won));
    EXPECT_EQ(prefs.GetInt("PlayerMoney"), 700);

    // The highlight lit one locked cell at a time and moved; the last one lit won.
    std::vector<int> lit;
    bool landed = false;  // the roulette had ended before the close
    for (int i = 10; i <= 50; ++i) {
        window_testing::Image img;
        ASSERT_TRUE(window_testing::LoadXwd(d + "/snap_" + std::to_string(i) + ".xwd", img)) << i;
        int litCell = -1, count = 0;
        for (int c = 0; c < kMachines; ++c)
            if (GoldShare(img, l.cells[static_cast<std::size_t>(c)]) > 0.25f) {
                litCell = c;
                ++count;
            }
        EXPECT_LE(count, 1) << "snapshot " << i;
        if (litCell >= 0 && (lit.empty() || lit.back() != litCell)) lit.push_back(litCell);
        landed = litCell < 0 && !lit.empty();
    }
    ASSERT_GE(lit.size(), 2u) << "the highlight moved";
    for (int c : lit) EXPECT_NE(c, 0) << "machine 0 is owned; the roulette skips it";
    if (landed) {
        EXPECT_EQ(lit.back(), won) << "the last cell lit is the one bought";
    }

    // Closed again: the shop button shows the new machine's picture.
    window_testing::Image end;
    ASSERT_TRUE(window_testing::LoadXwd(d + "/end.xwd", end));
    Color seen = MeanOf(end, l.shopButton);
    int nearest = 0;
    for (int m = 1; m < kMachines; ++m)
        if (Distance(seen, l.buttonPictureMeans[static_cast<std::size_t>(m)]) <
            Distance(seen, l.buttonPictureMeans[static_cast<std::size_t>(nearest)]))
            nearest = m;
    EXPECT_EQ(nearest, won);

    // And the polishing step of the next level polishes with it.
    testing_support::ResetClassLevelState();
    platform::HeadlessDevice device;
    platform::NullMailClient mail;
    testing_support::RecordingAnalytics analytics;
    testing_support::RecordingAttribution attribution;
    platform::Settings settings;
    {
        Engine engine({&prefs, &device, &mail, &analytics, &attribution, &settings, {}}, {540, 960}, 1);
        content::CreateApplicationObject(engine, settings);
        content::RegisterScenes(engine, content::Tunables::Load(content::DefaultAssetsDir()));
        engine.LoadScene(content::kGameScene);
        engine.Step(1.f / 60);
        GameController::Instance->InitPolishStep();
        engine.Step(1.f / 60);
        engine.Step(1.f / 60);
        PolishMachine* polisher = engine.Find("PolishMachine")->GetComponent<PolishMachine>();
        ASSERT_NE(polisher->CurrentMachineGO, nullptr);
        EXPECT_EQ(polisher->CurrentMachineGO->Name(), l.modelNames[static_cast<std::size_t>(won)]);
        testing_support::ResetClassLevelState();
    }
    fs::remove_all(dir);
}

}  // namespace
