// A purchase and a kill: a child process plays the shop on the real game
// scene with the real SQLite store, buying machine after machine, and is
// killed (SIGKILL) at a random instant, mostly while a roulette runs. What
// the store holds afterwards must always be a whole number of purchases:
// never coins taken without the machine owned, nor a machine without its
// price.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <filesystem>
#include <thread>

#include "content/polishing/polishing_data.h"
#include "game/game_controller.h"
#include "keys/preference_keys.h"
#include "platform/sqlite/sqlite_preferences.h"
#include "shop/polish_shop_controller.h"
#include "statistics/statistic.h"
#include "support/class_level_state.h"
#include "support/game_scene.h"
#include "support/temp_dir.h"
#include "support/test_engine.h"

namespace {

namespace fs = std::filesystem;
using platform::PointerAction;

constexpr int kStartMoney = 30000;

void Say(int fd, char c) { (void)!write(fd, &c, 1); }

// The child: buys until everything is owned, reporting 'u' when it presses
// the unlock button and 'f' once the roulette has landed.
[[noreturn]] void PlayShop(const fs::path& file, int fd) {
    platform::SqlitePreferences prefs(file);
    testing_support::TestEngine t(prefs, {540, 960}, 11);
    testing_support::ResetClassLevelState();
    testing_support::StartGameScene(t);
    // Not a wait: a frame costs a millisecond at least, so the child's
    // purchases spread over the whole window the parent draws its kill from.
    auto frame = [&] {
        t.Frames(1, 1.f / 64);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    auto tap = [&](platform::SceneObject& widget) {
        platform::Vector2 c = platform::UiSystem::RectOf(widget, t->ScreenSize()).Center();
        t.Pointer(PointerAction::Down, c.x, 960 - c.y);
        frame();
        t.Pointer(PointerAction::Up, c.x, 960 - c.y);
        frame();
    };
    frame();
    GameController& gc = *GameController::Instance.Get();
    PolishShopController& shop = *gc.PolishShopC;
    Say(fd, 'r');
    for (;;) {
        if (!shop.OpenNewRandomBtn->Object().ActiveSelf())
            for (;;) pause();  // everything is owned: nothing left but the kill
        tap(gc.PolishShopBtn->Object());
        Say(fd, 'u');
        tap(shop.OpenNewRandomBtn->Object());
        while (shop.IsUnlocking()) frame();
        Say(fd, 'f');
        tap(shop.CloseShopBtn->Object());
    }
}

TEST(ShopKill, AKillAtAnyInstantLeavesWholePurchasesOnly) {
    // What the shop charges: entry k is paid when k machines are owned.
    const std::vector<int>& prices = content::PolishingDataFile().MachinePrices;
    const int machines = static_cast<int>(content::PolishingDataFile().machines.size());
    ASSERT_GE(static_cast<int>(prices.size()), machines);
    int everything = 0;
    for (int k = 1; k < machines; ++k) everything += prices[static_cast<std::size_t>(k)];
    ASSERT_LE(everything, kStartMoney) << "the child must be able to buy every machine";
    std::uint32_t lcg = 12345;
    int midRoulette = 0;
    const int rounds = 10;
    for (int round = 0; round < rounds; ++round) {
        testing_support::TempDir dir("glintora-shop-kill");
        fs::path file = dir.Path() / "prefs.sqlite3";
        {
            platform::SqlitePreferences prefs(file);
            prefs.SetInts({{keys::PlayerMoney, kStartMoney}, {keys::OpenedMachinesIds, 1}, {keys::CurMachineId, 0}});
        }
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            PlayShop(file, pipeFds[1]);
        }
        close(pipeFds[1]);
        char c = 0;
        ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
        ASSERT_EQ(c, 'r');
        lcg = lcg * 1103515245u + 12345u;
        const int delayMs = static_cast<int>((lcg >> 8) % 420);
        // Not a wait either: the kill's instant, drawn at random.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        char last = 'r';
        while (read(pipeFds[0], &c, 1) == 1) last = c;
        close(pipeFds[0]);
        if (last == 'u') ++midRoulette;

        platform::SqlitePreferences prefs(file);
        const int mask = prefs.GetInt(keys::OpenedMachinesIds) & 0xff;
        const int owned = std::popcount(static_cast<unsigned>(mask));
        int paid = 0;
        for (int k = 1; k < owned; ++k) paid += prices[static_cast<std::size_t>(k)];
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delayMs) + " ms");
        EXPECT_TRUE(mask & 1);
        EXPECT_LE(owned, machines);
        EXPECT_EQ(prefs.GetInt(keys::PlayerMoney), kStartMoney - paid) << "mask " << mask;
        const int current = prefs.GetInt(keys::CurMachineId);
        EXPECT_TRUE(current >= 0 && current < machines && (mask & (1 << current))) << "current " << current;
    }
    // The roulette takes most of the child's time, so most kills land in one.
    EXPECT_GE(midRoulette, rounds / 2);
}

}  // namespace
