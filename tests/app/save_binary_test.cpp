// The real binary against the real save: a second copy on one data folder,
// a disk that fills up during play, and kills at random instants of a
// seeded run. Money and level must always move together.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "keys/preference_keys.h"
#include "platform/sqlite/sqlite_preferences.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace {

using testing_support::ReadAll;
using testing_support::TempDir;

namespace fs = std::filesystem;
using nlohmann::json;

// Starts the game on `data`; stdout and stderr go to files in `dir`.
pid_t Start(const fs::path& dir, const fs::path& data, const std::vector<std::string>& extra) {
    std::ofstream(dir / "settings.json") << "{}";
    std::fflush(stdout);  // or the child's freopen writes our buffered lines again
    pid_t pid = fork();
    if (pid != 0) return pid;
    std::vector<std::string> args{GLINTORA_BINARY, "--headless", "--data-dir", data.string(),
                                  "--settings", (dir / "settings.json").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!freopen((dir / "out.txt").c_str(), "w", stdout) || !freopen((dir / "err.txt").c_str(), "w", stderr))
        _exit(99);
    execv(argv[0], argv.data());
    _exit(98);
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    std::string verdict = "cannot run";
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return verdict;
}

// The save after a run that may have been cut short at any instant: it opens
// as it is, it is whole, and money, level and gem agree with the lines the
// player printed (one per level paid; the last one may be missing when the
// run ended between TAKE and the next frame's print).
struct Progress {
    int level = 1, money = 0, gem = 0, owned = 1;
};

int OwnedMachines(int mask) { return mask == 0 ? 1 : __builtin_popcount(static_cast<unsigned>(mask) & 0xffu); }

Progress Stored(const fs::path& data) {
    platform::SqlitePreferences prefs(data / "prefs.sqlite3");
    return {std::max(1, prefs.GetInt(keys::CurrentLevel)), prefs.GetInt(keys::PlayerMoney), prefs.GetInt(keys::CurGem),
            OwnedMachines(prefs.GetInt(keys::OpenedMachinesIds))};
}

// What the k-th machine bought costs (the shop's price list).
int MachinePrice(int ownedBefore) {
    std::ifstream in(std::string(GLINTORA_ASSETS_SOURCE) + "/polishing.json");
    json prices = json::parse(in)["MachinePrices"];
    return ownedBefore < static_cast<int>(prices.size()) ? prices[static_cast<std::size_t>(ownedBefore)].get<int>() : 0;
}

// The save after a run that may have been cut short at any instant: it opens
// as it is, it is whole, and money, level and gem agree with the lines the
// player printed (one per level paid, with the balance after it; the last one
// may be missing when the run ended between TAKE and the next frame's print).
// Machines bought since the last line account for the rest of the balance.
// With `lostAllowed` (a run that said it could not save), the save may be
// behind the printed lines, but never ahead of them and never split.
void ExpectConsistentSave(const fs::path& dir, const fs::path& data, const std::string& trial, Progress before = {},
                          bool lostAllowed = false) {
    SCOPED_TRACE(trial);
    std::vector<json> lines;
    {
        std::istringstream out(ReadAll(dir / "out.txt"));
        for (std::string l; std::getline(out, l);)
            if (!l.empty() && l[0] == '{') lines.push_back(json::parse(l));
    }
    fs::path file = data / "prefs.sqlite3";
    if (!fs::exists(file)) {
        EXPECT_TRUE(lines.empty());
        return;
    }
    platform::SqlitePreferences prefs(file);
    EXPECT_TRUE(prefs.SetAsidePath().empty()) << "a save was thrown away";
    EXPECT_EQ(IntegrityCheck(file), "ok");
    int level = std::max(1, prefs.GetInt(keys::CurrentLevel));
    int finished = level - before.level;
    int printed = static_cast<int>(lines.size());
    ASSERT_TRUE(printed == finished || printed == finished - 1 || (lostAllowed && printed > finished))
        << "stored level " << level << ", printed " << printed << " levels";
    if (printed > finished) return;  // progress reported as lost: the level and the rest are checked above
    int money = prefs.GetInt(keys::PlayerMoney);
    int anchor = printed > 0 ? lines.back()["balance"].get<int>() : before.money;
    int ownedAtAnchor = printed > 0 ? static_cast<int>(lines.back()["owned"].size()) : before.owned;
    int spentSince = 0;
    for (int k = ownedAtAnchor; k < OwnedMachines(prefs.GetInt(keys::OpenedMachinesIds)); ++k) spentSince += MachinePrice(k);
    if (printed == finished) {
        EXPECT_EQ(money, anchor - spentSince) << "money and level disagree";
    } else {
        int unprinted = money - (anchor - spentSince);
        EXPECT_GT(unprinted, 0) << "the unprinted level was not paid";
        EXPECT_LE(unprinted, 300);
    }
    int gem = before.gem;  // the gems come in order and wrap after the last
    for (int i = 0; i < finished; ++i) gem = (gem > 23 ? 0 : gem) + 1;
    EXPECT_EQ(prefs.GetInt(keys::CurGem), gem);
}

TEST(SaveBinary, ASecondCopyOnTheSameDataFolderIsTurnedAway) {
    TempDir d("glintora-savebin");
    fs::create_directories(d.Path() / "a");
    fs::create_directories(d.Path() / "b");
    pid_t first = Start(d.Path() / "a", d.Path() / "data", {"--scene", "Release_Game", "--frames", "1000000"});
    // The game locks its data folder before it opens the save, so a save on
    // disk means the lock is taken; the copy must still be running to hold it.
    ASSERT_TRUE(testing_support::WaitUntil("the first copy to open its save",
                                           [&] { return fs::exists(d.Path() / "data" / "prefs.sqlite3"); }));
    ASSERT_EQ(waitpid(first, nullptr, WNOHANG), 0) << ReadAll(d.Path() / "a" / "err.txt");
    pid_t second = Start(d.Path() / "b", d.Path() / "data", {"--scene", "Release_Game", "--frames", "10"});
    EXPECT_EQ(Wait(second), 2);
    EXPECT_NE(ReadAll(d.Path() / "b" / "err.txt").find("is in use by another copy of the game"), std::string::npos)
        << ReadAll(d.Path() / "b" / "err.txt");
    kill(first, SIGKILL);
    Wait(first);
    // The lock died with the first copy.
    pid_t third = Start(d.Path() / "b", d.Path() / "data", {"--scene", "Release_Game", "--frames", "10"});
    EXPECT_EQ(Wait(third), 0) << ReadAll(d.Path() / "b" / "err.txt");
}

TEST(SaveBinary, ADiskThatFillsUpDuringPlayEndsWithExitThreeAndAWholeSave) {
    testing_support::SmallDisk disk(512);
    if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNot();
    TempDir d("glintora-savebin");
    fs::path data = disk.Dir() / "data";
    ASSERT_EQ(Wait(Start(d.Path(), data, {"--scene", "Release_Game", "--frames", "2"})), 0);
    {
        // Leave room for the opening and a few commits, not for two levels.
        std::ofstream filler(disk.Dir() / "filler", std::ios::binary);
        std::string block(1024, 'f');
        auto space = fs::space(disk.Dir()).available;
        for (std::uintmax_t n = 0; n + 56 * 1024 < space; n += block.size()) filler.write(block.data(), 1024);
    }
    int code = Wait(Start(d.Path(), data, {"--autoplay", "2", "--seed", "3"}));
    std::string err = ReadAll(d.Path() / "err.txt");
    EXPECT_EQ(code, 3) << err.substr(0, 2000);
    EXPECT_NE(err.find("progress could not be saved: the disk is full"), std::string::npos) << err.substr(0, 2000);
    fs::remove(disk.Dir() / "filler");
    ExpectConsistentSave(d.Path(), data, "full disk", {}, true);
}

TEST(SaveBinary, KillsAtRandomInstantsNeverPartMoneyFromLevel) {
    // The suite runs a handful of short runs; GLINTORA_KILL_TRIALS=100 is the
    // full check, on runs of 20 levels.
    int trials = 8;
    std::string levels = "6";
    if (const char* n = std::getenv("GLINTORA_KILL_TRIALS")) {
        trials = std::max(1, std::atoi(n));
        levels = "20";
    }
    TempDir d("glintora-savebin");
    // How long a whole run takes here, to spread the kills over it.
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(Start(d.Path(), d.Path() / "probe", {"--autoplay", levels, "--seed", "11"})), 0)
        << ReadAll(d.Path() / "err.txt");
    double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::mt19937 pick(20261223);
    for (int i = 0; i < trials; ++i) {
        fs::path data = d.Path() / ("trial" + std::to_string(i));
        // Part of the trials start from a save a killed run left behind.
        Progress before;
        fs::path previous = d.Path() / ("trial" + std::to_string(i - 1));
        if (i % 4 == 3 && fs::exists(previous)) {
            fs::copy(previous, data, fs::copy_options::recursive);
            if (fs::exists(data / "prefs.sqlite3")) before = Stored(data);
        }
        double at = whole * static_cast<double>(pick() % 10000) / 10000.0;
        pid_t game = Start(d.Path(), data, {"--autoplay", levels, "--seed", "11"});
        timespec ts{static_cast<time_t>(at), static_cast<long>((at - static_cast<long>(at)) * 1e9)};
        nanosleep(&ts, nullptr);
        kill(game, SIGKILL);
        Wait(game);
        ExpectConsistentSave(d.Path(), data, "trial " + std::to_string(i) + " killed at " + std::to_string(at) + " s",
                             before);
        if (fs::exists(data / "prefs.sqlite3")) {
            Progress after = Stored(data);
            std::printf("trial %d killed at %.3f s of %.3f: level %d -> %d, money %d -> %d\n", i, at, whole,
                        before.level, after.level, before.money, after.money);
        }
    }
}

}  // namespace
