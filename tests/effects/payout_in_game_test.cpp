// The coins as placed in the game: the sell step shows them, every coin
// lands in the wallet on screen and the wallet pulses; and a seeded game
// plays the same with and without coins (the real binary, headless).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "effects/coins_spawner.h"
#include "effects/wallet_pulse.h"
#include "keys/preference_keys.h"
#include "support/game_fixture.h"
#include "support/temp_dir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Checks the payout's coins in the full game, first inside the test's process and then through the
// built binary. The fixture tests bring a level to the sell step, press TAKE or open the shop, and
// follow the coins, the wallet's pulse and the shown balance. The seeded test plays the same game
// twice as a child process, once with the coin count set to zero, and compares the printed lines
// and the saved preferences. Play runs the binary and ReadSaves reads the database it leaves.
class PayoutCoins : public testing_support::GameFixture {};

TEST_F(PayoutCoins, TheCoinsWaitOnTheirHeapForTakeThenEachLandsInTheWalletOnScreenAndPulsesIt) {
    StartLevel();
    SceneObject* payout = t->Find("Payout");
    ASSERT_NE(payout, nullptr);
    EXPECT_FALSE(payout->ActiveSelf()) << "waits for the sell step";
    auto* spawner = payout->GetComponent<CoinsSpawner>();
    SceneObject* wallet = t->Find("Wallet");
    auto* pulse = wallet->GetComponent<WalletPulse>();
    ScreenRect walletRect = UiSystem::RectOf(*wallet, t->ScreenSize());
    SceneObject* heap = payout->FindChild("CoinHeap");

    std::vector<Vector3> landings;  // screen points of the coins as they arrive
    float biggest = 0;
    spawner->CoinLanded().Join([&] {
        for (auto& coin : heap->Children()) {
            auto* anim = coin->GetComponent<Animator>();
            // CoinLanded passes no coin, so the handler picks the one that has been in Fly for at
            // least 0.12 s, less a rounding margin; a coin picked twice or missed shows in the
            // count of landings below.
            if (!coin->IsDestroyed() && anim->CurrentState() == "Fly" && anim->StateTime() >= 0.12f - 1e-4f)  // the one arriving now
                landings.push_back(t->MainCamera()->WorldToScreenPoint(coin->FindChild("Coin")->Position(), t->ScreenSize()));
        }
    });
    for (SceneObject* o : Gc().sharpObjects) o->Hide();
    Gc().CheckCutQuality(Gc().RefStoneVolume());  // a good cut: a count-up of ten steps
    Gc().InitSellStep();
    Frames(64 * 3);  // however long the player looks at the gem, the coins wait
    ASSERT_EQ(spawner->coinsCount, tunables.coins.count);
    ASSERT_GT(tunables.coins.count, 0);
    EXPECT_EQ(heap->ChildCount(), static_cast<std::size_t>(tunables.coins.count));
    EXPECT_EQ(pulse->Kicks(), 0);

    const int loads = t->SceneLoadCount();
    auto r = UiSystem::RectOf(Gc().takeCashButton->Object(), t->ScreenSize());
    // Rects count y from the bottom and the pointer from the top, hence the flip.
    t.Pointer(PointerAction::Down, r.Center().x, t->ScreenSize().y - r.Center().y);
    Frames(1);
    t.Pointer(PointerAction::Up, r.Center().x, t->ScreenSize().y - r.Center().y);
    std::vector<int> kicksByFrame, shownByFrame;
    std::size_t heapLeft = 0;
    while (t->SceneLoadCount() == loads) {  // until the next level loads
        Frames(1);
        // A reload replaces the scene, so the pulse, the heap and the money text must not be read
        // after it.
        if (t->SceneLoadCount() != loads) break;
        biggest = std::max(biggest, pulse->Swell());
        // This list and the next grow together, so one index means the same frame in both.
        kicksByFrame.push_back(pulse->Kicks());
        shownByFrame.push_back(std::stoi(Gc().moneyText->text));
        heapLeft = heap->ChildCount();
    }
    ASSERT_FALSE(kicksByFrame.empty());
    EXPECT_EQ(kicksByFrame.back(), tunables.coins.count) << "every coin is in before the reload";
    EXPECT_EQ(heapLeft, 0u) << "every coin removed itself on landing";
    // The first coins land while the balance still counts up.
    const int total = t.prefs.GetInt(keys::PlayerMoney);
    std::size_t firstLanding = 0;
    while (firstLanding < kicksByFrame.size() && kicksByFrame[firstLanding] == 0) ++firstLanding;
    // If no coin ever landed, the search above runs to the end of the list, and this stops the
    // test before the out-of-range read.
    ASSERT_LT(firstLanding, shownByFrame.size());
    EXPECT_LT(shownByFrame[firstLanding], total) << "first landing in frame " << firstLanding;
    ASSERT_EQ(landings.size(), static_cast<std::size_t>(tunables.coins.count));
    for (Vector3 p : landings) {
        EXPECT_GE(p.x, walletRect.x);
        EXPECT_LE(p.x, walletRect.x + walletRect.width);
        EXPECT_GE(p.y, walletRect.y);
        EXPECT_LE(p.y, walletRect.y + walletRect.height);
    }
    EXPECT_GT(biggest, 0.1f);
}

TEST_F(PayoutCoins, TheShopOpenedOnTheSellStepCoversTheCoinsAndTheDustySurfaces) {
    StartLevel();
    Gc().InitSellStep();
    Frames(2);
    SceneObject* payout = t->Find("Payout");
    SceneObject* surfaces = t->Find("WipeSurfaces");
    // Both must be showing first, or the checks after the shop opens would pass for the wrong
    // reason.
    ASSERT_TRUE(payout->ActiveInHierarchy() && surfaces->ActiveInHierarchy());
    ASSERT_NE(Gc().PolishShopBtn, nullptr);
    Tap(Gc().PolishShopBtn->Object());
    Frames(1);
    ASSERT_TRUE(Gc().PolishShopScreen->ActiveInHierarchy()) << "the shop is open";
    EXPECT_FALSE(payout->ActiveInHierarchy());
    EXPECT_FALSE(surfaces->ActiveInHierarchy());
}

// --- the real binary, seeded, with and without coins ---

struct GameRun {
    std::vector<std::string> lines;
    std::map<std::string, long long> saves;
};

std::map<std::string, long long> ReadSaves(const fs::path& file) {
    std::map<std::string, long long> out;
    sqlite3* db = nullptr;
    // Read-only, so a missing database isn't created; on failure the map returned is empty.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
            // SQLite's text pointer lasts only until the next step at most, so the map's key has
            // to be a copy.
            while (sqlite3_step(st) == SQLITE_ROW)
                out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int64(st, 1);
            sqlite3_finalize(st);
        }
    }
    // Also runs after a failed open, which can still leave a handle to free; closing null does
    // nothing.
    sqlite3_close(db);
    return out;
}

GameRun Play(const fs::path& dir, const fs::path& assets) {
    fs::create_directories(dir / "data");
    std::string command = "GLINTORA_ASSETS='" + assets.string() + "' '" GLINTORA_BINARY "' --headless --autoplay 3 --seed 11 --data-dir '" +
                          (dir / "data").string() + "' > '" + (dir / "out.txt").string() + "' 2>/dev/null";
    GameRun r;
    // EXPECT, as ASSERT returns without a value and so can't be used in a function that returns a
    // GameRun.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(dir / "out.txt");
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) r.lines.push_back(l);
    r.saves = ReadSaves(dir / "data" / "prefs.sqlite3");
    return r;
}

TEST(SeededGame, PlaysTheSameWithAndWithoutCoins) {
    testing_support::TempDir temp("glintora-coins");
    const fs::path& dir = temp.Path();
    // The same data files, but no coins at the payout.
    fs::path noCoins = dir / "assets";
    fs::copy(content::DefaultAssetsDir(), noCoins, fs::copy_options::recursive);
    nlohmann::json j;
    std::ifstream(noCoins / "tunables.json") >> j;
    // Without this check, operator[] would quietly create a missing "coins" object, and the zero
    // might switch nothing off.
    ASSERT_TRUE(j.contains("coins"));
    j["coins"]["count"] = 0;
    std::ofstream(noCoins / "tunables.json") << j.dump(2);

    GameRun with = Play(dir / "with", content::DefaultAssetsDir());
    GameRun without = Play(dir / "without", noCoins);
    ASSERT_EQ(with.lines.size(), 3u);
    EXPECT_EQ(with.lines, without.lines);
    // The first-visit mark is the wall clock's, not the game's.
    with.saves.erase(std::string(keys::VisitTime));
    without.saves.erase(std::string(keys::VisitTime));
    EXPECT_EQ(with.saves, without.saves);
    // Rules out two empty saves comparing equal: `at` throws if the level wasn't stored, and three
    // levels played from a fresh directory end on 4.
    EXPECT_EQ(with.saves.at(std::string(keys::CurrentLevel)), 4);
}

}  // namespace
