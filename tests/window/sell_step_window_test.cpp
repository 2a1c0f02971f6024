// The sell step of the real game scene in a real window under a private
// Xvfb: the payout's coins drawn heaped and then in flight to the wallet,
// and real xdotool drags that wipe the two dusty surfaces along their path
// and turn the gem. GLINTORA_KEEP_SHOTS=DIR keeps the pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "content/scenes.h"
#include "effects/coins_spawner.h"
#include "game/game_controller.h"
#include "platform/engine/physics/physics2d.h"
#include "platform/window/window_runtime.h"
#include "polish/draw_lines.h"
#include "polish/draw_lines2.h"
#include "statistics/statistic.h"
#include "stepped_pointer.h"
#include "support/class_level_state.h"
#include "support/game_scene.h"
#include "support/test_engine.h"
#include "xvfb_session.h"

using namespace platform;
namespace fs = std::filesystem;
using window_testing::Image;

namespace {

class SellStepWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(xvfb.Start(error)) << error;
        ASSERT_TRUE(window_testing::ToolExists("xdotool")) << "xdotool is not installed: run scripts/setup";
        dir = fs::temp_directory_path() / ("glintora-sell-window-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        testing_support::ResetClassLevelState();
        tunables = content::Tunables::Load(content::DefaultAssetsDir());
    }
    void TearDown() override {
        if (const char* keep = std::getenv("GLINTORA_KEEP_SHOTS"))
            for (auto& f : fs::directory_iterator(dir))
                if (f.path().extension() == ".png")
                    fs::copy_file(f.path(), fs::path(keep) / f.path().filename(), fs::copy_options::overwrite_existing);
        fs::remove_all(dir);
        testing_support::ResetClassLevelState();
    }
    // The sell step of level 1 on an engine of its own, with or without coins.
    void StartSellStep(testing_support::TestEngine& e, bool coins) {
        testing_support::ResetClassLevelState();
        testing_support::StartGameScene(e, tunables, 1.f / 60);
        if (!coins) e->Find("Payout")->GetComponent<CoinsSpawner>()->coinsCount = 0;
        // Only one engine runs at a time, so its controller is the instance.
        GameController& gc = *GameController::Instance;
        gc.RunOperation("InitPolishStep");
        e.Frames(2, 1.f / 60);
        gc.InitSellStep();
        e.Frames(2, 1.f / 60);
    }
    Image Shoot(testing_support::TestEngine& e, const std::string& name, long long frames) {
        WindowOptions o;
        o.title = "Glintora Sell";
        o.frames = frames;
        o.fixedStep = true;
        o.paced = false;
        o.screenshotPath = (dir / name).string();
        EXPECT_EQ(RunWindow(*e, o), 0);
        Image img;
        EXPECT_TRUE(window_testing::LoadPng(o.screenshotPath, img));
        return img;
    }
    // Screen pixels (y up) of a world point.
    Vector2 OnScreen(Vector3 w) {
        Vector3 s = t->MainCamera()->WorldToScreenPoint(w, {540, 960});
        return {s.x, s.y};
    }
    // Pixels that differ clearly between two pictures in a band of screen rows (y up).
    static int Differing(const Image& a, const Image& b, float yLow, float yHigh) {
        int n = 0;
        for (int y = std::max(0, static_cast<int>(yLow)); y < std::min(960, static_cast<int>(yHigh)); ++y)
            for (int x = 0; x < a.width; ++x) {
                const unsigned char *p = a.At(x, 959 - y), *q = b.At(x, 959 - y);
                if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60) ++n;
            }
        return n;
    }

    window_testing::XvfbServer xvfb;
    testing_support::TestEngine t;
    content::Tunables tunables;
    fs::path dir;
};

// The same moment of the sell step drawn with and without coins (a fixed
// step and seeded effects make both pictures alike in everything else):
// what differs is the coins.
TEST_F(SellStepWindow, TheCoinsLieHeapedUntilTakeThenFlyUpToTheWallet) {
    Vector2 heapAt{};
    ScreenRect wallet{};
    // `frames` drawn from the sell step's start, or from the TAKE press when `take`.
    auto shoot = [&](const std::string& name, long long frames, bool coins, bool take = false) {
        testing_support::TestEngine e;
        StartSellStep(e, coins);
        if (take) {
            e.Frames(40, 1.f / 60);  // TAKE opens half a second into the sell step
            GameController::Instance->takeCashButton->Click();
        }
        Vector3 s = e->MainCamera()->WorldToScreenPoint(e->Find("CoinHeap")->Position(), {540, 960});
        heapAt = {s.x, s.y};
        wallet = UiSystem::RectOf(*e->Find("Wallet"), {540, 960});
        return Shoot(e, name, frames);
    };
    // 1.5 s into the sell step the coins lie heaped, waiting; six frames
    // after TAKE a stream of them is on its way up.
    Image heaped = shoot("coins_heaped.png", 90, true), heapedBare = shoot("coins_heaped_none.png", 90, false);
    Image flying = shoot("coins_flying.png", 6, true, true), flyingBare = shoot("coins_flying_none.png", 6, false, true);
    // Between the heap's top and the wallet's bottom only flying coins differ.
    const float skyLow = heapAt.y + 90, skyHigh = wallet.y - 4;
    ASSERT_LT(skyLow, skyHigh) << "heap at " << heapAt.x << ", " << heapAt.y;
    EXPECT_GT(Differing(heaped, heapedBare, heapAt.y - 60, heapAt.y + 60), 400) << "a heap round the heap's place";
    EXPECT_LT(Differing(heaped, heapedBare, skyLow, skyHigh), 20) << "nothing in the air yet";
    EXPECT_GT(Differing(flying, flyingBare, skyLow, skyHigh), 300) << "coins in flight between the heap and the wallet";
}

TEST_F(SellStepWindow, RealDragsWipeBothSurfacesAlongTheirPathAndTurnTheGem) {
    StartSellStep(t, true);
    auto* card = t->Find("GemCard")->GetComponent<DrawLines>();
    auto* plaque = t->Find("HallmarkPlaque")->GetComponent<DrawLines2>();
    SceneObject& stand = *GameController::Instance->refStoneSellSpawn;
    const Quaternion before = stand.LocalRotation();

    // Each drag runs left to right across the middle of a surface, in window pixels.
    auto across = [&](SceneObject& o) {
        Bounds2D b = WorldBounds(*o.GetComponent<BoxCollider2D>());
        float y = (b.min.y + b.max.y) / 2, z = o.Position().z;
        Vector2 from = OnScreen({b.min.x + 0.15f * b.Size().x, y, z});
        Vector2 to = OnScreen({b.max.x - 0.15f * b.Size().x, y, z});
        return std::pair{Vector2{from.x, 960 - from.y}, Vector2{to.x, 960 - from.y}};
    };
    auto [cardFrom, cardTo] = across(card->Object());
    auto [plaqueFrom, plaqueTo] = across(plaque->Object());
    ASSERT_LT(cardFrom.y, 480) << "the surfaces are in the upper half";
    std::vector<window_testing::PointerStep> steps = window_testing::Drag(cardFrom, cardTo, 8);
    for (const auto& step : window_testing::Drag(plaqueFrom, plaqueTo, 8)) steps.push_back(step);
    window_testing::SteppedPointer player("Glintora Drag", steps);
    WindowOptions o;
    o.title = "Glintora Drag";
    o.fixedStep = true;
    o.frames = 60 * 60 * 10;  // a safety net: the player ends the run when its last step is taken
    o.beforeFrame = player.BeforeFrame();
    o.screenshotPath = (dir / "wiped.png").string();
    EXPECT_EQ(RunWindow(*t, o), 0);
    ASSERT_EQ(player.Finish(), "");

    // Along each path the mask is erased; far above and below it, it is not.
    auto erased = [](const std::vector<Color>& px, int x, int y) {
        const Color& c = px[static_cast<std::size_t>(x + y * 256)];
        return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 1;
    };
    for (int x = 60; x <= 196; x += 8) {
        EXPECT_TRUE(erased(card->WorkingPixels(), x, 88)) << "card, column " << x;
        EXPECT_TRUE(erased(plaque->MaskPixels(), x, 88)) << "plaque, column " << x;
        EXPECT_EQ(plaque->CleanPixels()[static_cast<std::size_t>(x + 88 * 256)], Color::Clear()) << "plaque's tarnish, column " << x;
        EXPECT_FALSE(erased(card->WorkingPixels(), x, 10));
        EXPECT_FALSE(erased(plaque->MaskPixels(), x, 166));
    }
    // Both drags were rightwards in the upper half: +180 degrees per screen width of drag.
    auto px = [](float v) { return static_cast<int>(v); };  // xdotool moves in whole pixels
    int pixels = (px(cardTo.x) - px(cardFrom.x)) + (px(plaqueTo.x) - px(plaqueFrom.x));
    Quaternion expected = before * Quaternion::AngleAxis(static_cast<float>(pixels) * 180.f / 540.f, {0, 1, 0});
    Quaternion got = stand.LocalRotation();
    float dot = std::fabs(expected.x * got.x + expected.y * got.y + expected.z * got.z + expected.w * got.w);
    float off = 2.f * std::acos(std::min(dot, 1.f)) * 180.f / 3.14159265f;
    EXPECT_LT(off, 2.f) << "the gem turned by the drags' length (" << pixels * 180 / 540 << " degrees)";
}

}  // namespace
