// The frames around a level change against the median frame of the same
// run. A level change is the frame whose end builds the new scene (the
// loading screen's way into the game counts) plus the frame after it, where
// every new component starts and, in the window, the new scene is first drawn.
//
//   level_change_bench --headless   the built-in player plays 10 levels; engine step per frame
//   level_change_bench --window     10 level loads in the real window (run under a display)
//
// Headless, the loading screen's frames are paced to 60 a second (the rest
// run back to back). In the window the loading screen goes into the game by
// itself, then a driver loads the levels instead of the player (who plays in
// real time: ten levels would take minutes); each load advances the saved
// level and gem first, so every load builds a different gem's level. The
// window's frames at a level change are also set against the game's other
// frames, with what the threads of each frame over budget waited for a core:
// on a machine whose cores other work shares, that wait, not the level
// change, is what makes a frame miss.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/autoplayer.h"
#include "platform/storage/preferences.h"
#include "support/core_wait.h"
#include "support/quiet_game.h"
#ifdef GLINTORA_HAVE_WINDOW
#include "platform/window/window_device.h"
#include "platform/window/window_runtime.h"
#endif

using namespace platform;
using bench::Median;
using WallClock = std::chrono::steady_clock;

namespace {

constexpr int kLevels = 10;
constexpr double kBudgetMs = 1000.0 / 60.0;

struct Frames {
    std::vector<double> ms;            // every frame
    std::vector<std::size_t> changes;  // frames whose end loaded a scene
};

void Report(const char* what, const Frames& f, bool detail = false) {
    if (detail) {
        std::printf("%s, each level change (the loading frame / the next):", what);
        for (std::size_t at : f.changes)
            std::printf(" %.1f/%.1f", f.ms[at], at + 1 < f.ms.size() ? f.ms[at + 1] : 0.0);
        std::printf(" ms\n");
    }
    std::vector<double> change;
    double worstChange = 0;
    for (std::size_t at : f.changes)
        for (std::size_t k = at; k < at + 2 && k < f.ms.size(); ++k) {
            change.push_back(f.ms[k]);
            worstChange = std::max(worstChange, f.ms[k]);
        }
    double median = Median(f.ms);
    double worst = f.ms.empty() ? 0 : *std::max_element(f.ms.begin(), f.ms.end());
    // The loading screen's frames, where the window gets its renderers ready.
    double worstLoading = 0;
    for (std::size_t k = 1; k < f.ms.size() && (f.changes.empty() || k < f.changes.front()); ++k)
        worstLoading = std::max(worstLoading, f.ms[k]);
    std::printf("%-34s frames %6zu  level changes %2zu  median %6.2f ms  worst at a level change %6.2f ms (%.1fx median)"
                "  worst anywhere %6.2f ms  worst loading-screen frame after the first %6.2f ms\n"
                "%-34s budget %.1f ms: worst at a level change %s, median frame %s\n",
                what, f.ms.size(), f.changes.size(), median, worstChange, median > 0 ? worstChange / median : 0, worst,
                worstLoading, "", kBudgetMs, worstChange < kBudgetMs ? "met" : "MISSED", median < kBudgetMs ? "met" : "MISSED");
}

int Headless() {
    bench::QuietGame<MemoryPreferences, HeadlessDevice> game(7);
    game.Play(content::kLoadingScene);
    Engine& engine = game.engine;
    std::ostringstream lines, errors;
    app::Autoplayer player(kLevels, lines, errors);
    engine.NotifyFocusGained();
    Frames f;
    for (long long frame = 0; frame < 2'000'000 && !engine.QuitRequested(); ++frame) {
        player.BeforeFrame(engine);
        if (engine.QuitRequested()) break;
        int loads = engine.SceneLoadCount();
        auto t0 = WallClock::now();
        engine.Step(1.f / 60.f);
        auto t1 = WallClock::now();
        if (engine.SceneLoadCount() != loads) f.changes.push_back(f.ms.size());
        f.ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        // The loading screen runs in real time, as it does in front of a
        // player: what is made on workers meanwhile gets the time it would.
        if (f.changes.empty()) std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
    }
    if (player.LevelsPlayed() < kLevels) {
        std::fprintf(stderr, "level_change_bench: the player stopped after %d levels: %s\n", player.LevelsPlayed(),
                     errors.str().c_str());
        return 1;
    }
    Report("headless, engine step", f, std::getenv("GLINTORA_BENCH_DETAIL") != nullptr);
    return 0;
}

#ifdef GLINTORA_HAVE_WINDOW
double Percentile(std::vector<double> v, double share) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(static_cast<double>(v.size()) * share))];
}

// The frames at a level change against the game's other frames of the same
// run, and how many of the frames over budget had threads waiting for a
// core meanwhile (other work on the machine's cores), so a level change that
// costs more than any frame can be told from a busy machine.
void ReportAgainstTheRest(const Frames& f, const std::vector<double>& waitedMs) {
    if (f.changes.empty()) return;
    std::vector<bool> atChange(f.ms.size(), false);
    for (std::size_t at : f.changes)
        for (std::size_t k = at; k < at + 2 && k < f.ms.size(); ++k) atChange[k] = true;
    std::vector<double> rest;
    for (std::size_t k = f.changes.front(); k < f.ms.size(); ++k)
        if (!atChange[k]) rest.push_back(f.ms[k]);
    constexpr double kWaitedMs = 2.0;
    int over = 0, overWaiting = 0, changeOver = 0, changeOverWaiting = 0;
    double totalWait = 0;
    for (std::size_t k = 0; k < f.ms.size(); ++k) {
        const double w = k < waitedMs.size() ? waitedMs[k] : 0;
        totalWait += w;
        if (k == 0 || f.ms[k] < kBudgetMs) continue;
        ++over;
        overWaiting += w >= kWaitedMs;
        changeOver += atChange[k];
        changeOverWaiting += atChange[k] && w >= kWaitedMs;
    }
    std::printf("window, the game's other frames: median %.2f ms  p90 %.2f ms  p99 %.2f ms  worst %.2f ms\n",
                Percentile(rest, 0.5), Percentile(rest, 0.9), Percentile(rest, 0.99), Percentile(rest, 1.0));
    std::printf("window, frames over budget after the first: %d (%d at a level change); of them with threads waiting "
                "%.0f ms or more for a core: %d (%d at a level change); waited in all %.0f ms, median a frame %.2f ms\n",
                over, changeOver, kWaitedMs, overWaiting, changeOverWaiting, totalWait, Median(waitedMs));
}

// The loading screen goes into the game by itself (the first level change);
// from then on the next level is loaded every so many frames.
class LevelDriver final : public Component {
public:
    int loadsDone = 0;
    long long every = 40;
    void OnFrame() override {
        const int loads = Runtime().SceneLoadCount();
        if (loads < 2) return;  // the loading screen is still up
        if (loads != seenLoads_) {
            seenLoads_ = loads;
            ++loadsDone;
            framesSince_ = 0;
        }
        if (++framesSince_ < every) return;
        if (loadsDone >= kLevels) {
            Runtime().RequestQuit(0);
            return;
        }
        Preferences& prefs = Runtime().Prefs();
        prefs.SetInt("current_level", prefs.GetInt("current_level") + 1);
        prefs.SetInt("cur_gem", (prefs.GetInt("cur_gem") + 1) % 6);
        Runtime().LoadScene(content::kGameScene);
    }

private:
    int seenLoads_ = 1;
    long long framesSince_ = 0;
};

int Window() {
    bench::QuietGame<MemoryPreferences, WindowDevice> game(7);
    game.prefs.SetInt("PolicyAccepted", 1);
    game.Play(content::kLoadingScene);
    Engine& engine = game.engine;
    engine.AppScene().CreateObject("BenchLevelDriver").AddComponent<LevelDriver>();
    std::vector<int> loadsBefore;
    WindowStats stats;
    WindowOptions options;
    options.title = "Glintora Bench";
    options.stats = &stats;
    options.beforeFrame = [&](Engine& e, long long) { loadsBefore.push_back(e.SceneLoadCount()); };
    bench::CoreWait coreWait;
    std::vector<double> waited;  // ms, by frame
    options.afterFrame = [&](Engine&, long long) { waited.push_back(coreWait.SinceLastMs()); };
    RunWindow(engine, options);
    Frames f;
    for (std::size_t i = 0; i < stats.frameSeconds.size(); ++i) {
        // A load during frame i shows as a higher count before frame i + 1.
        if (i + 1 < loadsBefore.size() && loadsBefore[i + 1] != loadsBefore[i]) f.changes.push_back(i);
        f.ms.push_back(stats.frameSeconds[i] * 1000);
    }
    Frames steps = f;
    for (std::size_t i = 0; i < stats.stepSeconds.size(); ++i) steps.ms[i] = stats.stepSeconds[i] * 1000;
    Report("window (Xvfb, llvmpipe), whole frame", f, std::getenv("GLINTORA_BENCH_DETAIL") != nullptr);
    Report("window, engine step", steps);
    ReportAgainstTheRest(f, waited);
    std::printf("window: shader variants met cold once the warm-up began: %d (0 expected)\n", stats.variantsMetCold);
    return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    try {
        std::string mode = argc > 1 ? argv[1] : "--headless";
        if (mode == "--headless") return Headless();
#ifdef GLINTORA_HAVE_WINDOW
        if (mode == "--window") return Window();
#endif
        std::fprintf(stderr, "usage: level_change_bench --headless | --window\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "level_change_bench: %s\n", e.what());
        return 2;
    }
}
