// The frames that store progress, with the real SQLite save on this
// machine's disk against the same save on a RAM disk (/dev/shm), interleaved
// in one run: the frame in which polishing finishes and the TAKE frame,
// each against the median frame of its own run and the 16.7 ms budget.
//
//   save_frames_bench [--rounds N]   (other arguments are ignored)
//
// The built-in player plays the levels headless; the engine step of every
// frame is timed, its end-of-frame commit included.
#include <sys/vfs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplayer.h"
#include "game/game_controller.h"
#include "platform/sqlite/sqlite_preferences.h"
#include "support/quiet_game.h"

using namespace platform;
namespace fs = std::filesystem;
using WallClock = std::chrono::steady_clock;

namespace {

constexpr int kLevels = 4;
constexpr double kBudgetMs = 1000.0 / 60.0;

struct Samples {
    std::vector<double> all, finish, take;
    std::vector<long long> frameOfRun;  // the frame number within its run, for the worst frame
};

using bench::Median;
double Worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// One run of kLevels levels with the save in `folder`; adds its frame times.
bool Play(const fs::path& folder, Samples& s) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    bench::QuietGame<SqlitePreferences, HeadlessDevice> game(7, folder / "prefs.sqlite3");
    game.Play(content::kLoadingScene);
    Engine& engine = game.engine;
    SqlitePreferences& prefs = game.prefs;
    std::ostringstream lines, errors;
    app::Autoplayer player(kLevels, lines, errors);
    for (long long frame = 0; frame < 2'000'000 && !engine.QuitRequested(); ++frame) {
        player.BeforeFrame(engine);
        if (engine.QuitRequested()) break;
        const bool polishing = GameController::CurGemIndex >= 0 && GameController::Instance;
        const int level = prefs.GetInt("current_level");
        auto t0 = WallClock::now();
        engine.Step(1.f / 60.f);
        double ms = std::chrono::duration<double, std::milli>(WallClock::now() - t0).count();
        s.all.push_back(ms);
        s.frameOfRun.push_back(frame);
        if (polishing && GameController::CurGemIndex == -1) s.finish.push_back(ms);
        if (prefs.GetInt("current_level") != level && level > 0) s.take.push_back(ms);
    }
    GameController::CurGemIndex = -1;
    fs::remove_all(folder);
    if (player.LevelsPlayed() < kLevels) {
        std::fprintf(stderr, "save_frames_bench: the player stopped after %d levels: %s\n", player.LevelsPlayed(),
                     errors.str().c_str());
        return false;
    }
    return true;
}

const char* Kind(const fs::path& p) {
    struct statfs st {};
    if (statfs(p.c_str(), &st) != 0) return "?";
    return st.f_type == 0x01021994 ? "tmpfs" : "disk";
}

void Report(const char* where, const Samples& s) {
    std::printf("%-28s frames %6zu median %5.2f ms | polishing finish: %2zu frames, median %5.2f, worst %5.2f ms | "
                "TAKE: %2zu frames, median %5.2f, worst %5.2f ms | worst anywhere %5.2f ms: %s\n",
                where, s.all.size(), Median(s.all), s.finish.size(), Median(s.finish), Worst(s.finish),
                s.take.size(), Median(s.take), Worst(s.take), Worst(s.all),
                std::max(Worst(s.finish), Worst(s.take)) < kBudgetMs ? "within budget" : "OVER BUDGET");
    if (!s.all.empty()) {
        auto at = static_cast<std::size_t>(std::max_element(s.all.begin(), s.all.end()) - s.all.begin());
        std::printf("%-28s the worst frame is frame %lld of its run\n", "", s.frameOfRun[at]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    const char* diskBase = std::getenv("GLINTORA_BENCH_DISK_DIR");
    fs::path disk = fs::path(diskBase ? diskBase : "/var/tmp") / "glintora-save-bench";
    fs::path ram = "/dev/shm/glintora-save-bench";
    try {
        Samples onDisk, onRam;
        for (int r = 0; r < rounds; ++r) {  // interleaved, so both see the same machine
            if (!Play(disk, onDisk) || !Play(ram, onRam)) return 1;
        }
        std::printf("save on %s (%s) against %s (%s), %d rounds of %d levels each\n", disk.parent_path().c_str(),
                    Kind(disk.parent_path()), ram.parent_path().c_str(), Kind(ram.parent_path()), rounds, kLevels);
        Report("save on disk", onDisk);
        Report("save on RAM disk", onRam);
        std::printf("disk / RAM disk: polishing finish %.2fx, TAKE %.2fx, median frame %.2fx\n",
                    Median(onDisk.finish) / std::max(1e-9, Median(onRam.finish)),
                    Median(onDisk.take) / std::max(1e-9, Median(onRam.take)),
                    Median(onDisk.all) / std::max(1e-9, Median(onRam.all)));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "save_frames_bench: %s\n", e.what());
        return 2;
    }
}
