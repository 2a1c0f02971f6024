// Frame time of the grinding step in the real window and the time from
// start to the first frame on screen, each with an empty window measured in
// the same run as the baseline (so figures compare across machines).
// Run under a display: xvfb-run -s "-screen 0 540x960x24" build/window_bench
// The grinding run holds the GRIND button from frame 30 to 330, so the stone
// is lowered and cut by the grinder while the frames are timed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/window/window_device.h"
#include "platform/window/window_runtime.h"
#include "support/quiet_game.h"

using namespace platform;
using WallClock = std::chrono::steady_clock;

namespace {

// Presses a widget from one frame to another, as a finger would.
class Finger final : public Component {
public:
    std::string target;
    long long downAt = 0, upAt = 0;
    void OnFrame() override {
        long long f = Runtime().GetTime().FrameIndex();
        if (f != downAt && f != upAt) return;
        SceneObject* o = Runtime().Find(target);
        if (!o) return;
        Vector2 size = Runtime().ScreenSize();
        Vector2 c = UiSystem::RectOf(*o, size).Center();
        Runtime().GetInput().Queue({f == downAt ? PointerAction::Down : PointerAction::Up, c.x, size.y - c.y});
    }
};

struct Result {
    double median = 0, p90 = 0, firstFrame = 0, stepMedian = 0;
};

using bench::Median;

Result Measure(bool game, long long frames, long long from, long long to) {
    const auto start = WallClock::now();
    bench::QuietGame<MemoryPreferences, WindowDevice> run(1);
    Engine& engine = run.engine;
    if (game) {
        run.Play(content::kGameScene);
        auto& finger = engine.AppScene().CreateObject("BenchFinger").AddComponent<Finger>();
        finger.target = "GrindButton";
        finger.downAt = 30;
        finger.upAt = 330;
    } else {
        engine.RegisterScene("Empty", [](Scene& s) { s.CreateObject("Main Camera").AddComponent<Camera>(); });
        engine.LoadScene("Empty");
    }
    WindowStats stats;
    WindowOptions options;
    options.frames = frames;
    options.stats = &stats;
    options.title = "Glintora Bench";
    RunWindow(engine, options);
    std::vector<double> window(stats.frameSeconds.begin() + from,
                               stats.frameSeconds.begin() + std::min<long long>(to, static_cast<long long>(stats.frameSeconds.size())));
    std::sort(window.begin(), window.end());
    Result r;
    r.median = window[window.size() / 2] * 1000;
    r.p90 = window[window.size() * 9 / 10] * 1000;
    std::vector<double> steps(stats.stepSeconds.begin() + from, stats.stepSeconds.begin() + static_cast<long>(window.size()) + from);
    r.stepMedian = Median(steps) * 1000;
    r.firstFrame = std::chrono::duration<double>(stats.firstFrameShown - start).count() * 1000;
    return r;
}

}  // namespace

int main() {
    try {
        Result empty = Measure(false, 200, 20, 200);
        Result grind = Measure(true, 340, 40, 330);
        std::printf("%-30s %10s %10s %14s %14s\n", "", "median ms", "p90 ms", "engine step ms", "first frame ms");
        for (auto [name, r] : {std::pair{"empty window (baseline)", empty}, std::pair{"Release_Game, grinding", grind}})
            std::printf("%-30s %10.2f %10.2f %14.2f %14.1f\n", name, r.median, r.p90, r.stepMedian, r.firstFrame);
        std::printf("ratio grinding / empty: frame %.2fx, first frame %.2fx\n", grind.median / empty.median,
                    grind.firstFrame / empty.firstFrame);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window_bench: %s\n", e.what());
        return 2;
    }
    return 0;
}
