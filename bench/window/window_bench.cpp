// Frame time of the game's three steps in the real window, grinding,
// polishing and selling, and the time from start to the first frame on
// screen, each against an empty window measured in the same run (so figures
// compare across machines). Run under a display:
//   xvfb-run -s "-screen 0 540x960x24" build/window_bench
// A scripted finger plays each step while its frames are timed: it holds the
// GRIND button while the grinder cuts the stone; it rubs the gem back and
// forth while polishing; on the sell screen it waits for the bars, taps TAKE
// and the screen is held through the payout (the coins fly to the wallet and
// the balance counts up), up to the reload that follows. "core wait" is what
// a timed frame's threads waited for a core on the median: other work on the
// same cores, not the game's (see support/core_wait.h).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "game/game_controller.h"
#include "platform/window/window_device.h"
#include "platform/window/window_runtime.h"
#include "support/core_wait.h"
#include "support/quiet_game.h"

using namespace platform;
using WallClock = std::chrono::steady_clock;

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;

// Runs a script on every frame, with the frame's index.
class Script final : public Component {
public:
    std::function<void(Engine&, long long)> onFrame;
    void OnFrame() override {
        if (onFrame) onFrame(Runtime(), Runtime().GetTime().FrameIndex());
    }
};

// The input layer takes window pixels (y down); layout gives screen pixels (y up).
void Touch(Engine& engine, PointerAction action, Vector2 screen) {
    engine.GetInput().Queue({action, screen.x, engine.ScreenSize().y - screen.y});
}

Vector2 CentreOf(Engine& engine, const SceneObject& widget) {
    return UiSystem::RectOf(widget, engine.ScreenSize()).Center();
}

// Presses a widget at one frame and lets go at another, as a finger would.
void Press(Engine& engine, long long frame, const SceneObject* widget, long long downAt, long long upAt) {
    if (!widget || (frame != downAt && frame != upAt)) return;
    Touch(engine, frame == downAt ? PointerAction::Down : PointerAction::Up, CentreOf(engine, *widget));
}

enum class Step { Empty, Grinding, Polishing, Selling };

struct Plan {
    long long frames = 0;           // the run
    long long from = 0, to = 0;     // the timed frames
};

Plan PlanOf(Step step) {
    switch (step) {
        case Step::Empty: return {200, 20, 200};
        case Step::Grinding: return {340, 40, 330};
        case Step::Polishing: return {360, 60, 350};
        case Step::Selling: return {420, 50, 420};
    }
    return {};
}

// Frames into the run at which the sell step starts and TAKE is tapped.
constexpr long long kSellAt = 22;
constexpr long long kTakeAt = kSellAt + 90;

void Steer(Step step, Engine& engine, long long frame) {
    GameController* gc = GameController::Instance.Get();
    if (!gc) return;
    switch (step) {
        case Step::Empty: break;
        case Step::Grinding: Press(engine, frame, engine.Find("GrindButton"), 30, 330); break;
        case Step::Polishing: {
            if (frame == 20) gc->RunOperation("InitPolishStep");
            if (frame < 40 || frame > 350 || !gc->stoneReference || !engine.MainCamera()) return;
            // Back and forth over the gem, on a path that does not repeat,
            // while the gem spins underneath.
            const Vector3 s =
                engine.MainCamera()->WorldToScreenPoint(gc->stoneReference->Position(), engine.ScreenSize());
            const double t = static_cast<double>(frame - 40) / 60.0;
            const float reach = engine.ScreenSize().x * 0.12f;
            const Vector2 p{s.x + reach * static_cast<float>(std::sin(2 * std::numbers::pi * 0.9 * t)),
                            s.y + reach * static_cast<float>(std::sin(2 * std::numbers::pi * 0.37 * t + 0.5))};
            Touch(engine, frame == 40 ? PointerAction::Down : frame == 350 ? PointerAction::Up : PointerAction::Move,
                  p);
            break;
        }
        case Step::Selling:
            if (frame == 20) gc->RunOperation("InitPolishStep");
            if (frame == kSellAt) gc->InitSellStep();
            if (gc->takeCashButton) Press(engine, frame, &gc->takeCashButton->Object(), kTakeAt, kTakeAt + 4);
            break;
    }
}

struct Result {
    double median = 0, p90 = 0, firstFrame = 0, stepMedian = 0;
    double waitedMedian = 0;  // ms a timed frame's threads waited for a core (other work on its cores)
    long long timed = 0;      // frames timed
};

using bench::Median;

Result Measure(Step step) {
    const Plan plan = PlanOf(step);
    const auto start = WallClock::now();
    bench::QuietGame<MemoryPreferences, WindowDevice> run(1);
    Engine& engine = run.engine;
    if (step == Step::Empty) {
        engine.RegisterScene("Empty", [](Scene& s) { s.CreateObject("Main Camera").AddComponent<Camera>(); });
        engine.LoadScene("Empty");
    } else {
        run.Play(content::kGameScene);
        engine.AppScene().CreateObject("BenchFinger").AddComponent<Script>().onFrame = [step](Engine& e, long long f) {
            Steer(step, e, f);
        };
    }
    const int loadsAtStart = engine.SceneLoadCount();
    long long reloadAt = -1;  // the first frame begun after a scene load (the one before built it)
    WindowStats stats;
    WindowOptions options;
    options.frames = plan.frames;
    options.stats = &stats;
    options.title = "Glintora Bench";
    options.beforeFrame = [&](Engine& e, long long frame) {
        if (reloadAt < 0 && e.SceneLoadCount() != loadsAtStart) reloadAt = frame;
    };
    bench::CoreWait coreWait;
    std::vector<double> waited;  // ms, by frame
    options.afterFrame = [&](Engine&, long long) { waited.push_back(coreWait.SinceLastMs()); };
    RunWindow(engine, options);
    // A payout ends in the next level's scene: its frames are not the step's.
    long long to = std::min<long long>(plan.to, static_cast<long long>(stats.frameSeconds.size()));
    if (reloadAt >= 0) to = std::min(to, reloadAt - 1);
    to = std::max(to, plan.from + 1);
    auto timed = [&](const std::vector<double>& all) {
        const auto size = static_cast<long long>(all.size());
        return std::vector<double>(all.begin() + std::min(plan.from, size), all.begin() + std::min(to, size));
    };
    std::vector<double> window = timed(stats.frameSeconds);
    const std::vector<double> steps = timed(stats.stepSeconds);
    Result r;
    r.waitedMedian = Median(timed(waited));
    std::sort(window.begin(), window.end());
    r.median = window[window.size() / 2] * 1000;
    r.p90 = window[window.size() * 9 / 10] * 1000;
    r.stepMedian = Median(steps) * 1000;
    r.firstFrame = std::chrono::duration<double>(stats.firstFrameShown - start).count() * 1000;
    r.timed = static_cast<long long>(window.size());
    return r;
}

}  // namespace

int main() {
    try {
        const Result empty = Measure(Step::Empty);
        struct Row {
            const char* name;
            Result r;
        };
        const Row steps[] = {{"grinding", Measure(Step::Grinding)},
                             {"polishing", Measure(Step::Polishing)},
                             {"selling", Measure(Step::Selling)}};
        std::printf("%-30s %7s %10s %10s %14s %14s %18s %14s\n", "", "frames", "median ms", "p90 ms", "engine step ms",
                    "first frame ms", "median / empty", "core wait ms");
        std::printf("%-30s %7lld %10.2f %10.2f %14.2f %14.1f %18s %14.2f\n", "empty window (baseline)", empty.timed,
                    empty.median, empty.p90, empty.stepMedian, empty.firstFrame, "1.00x", empty.waitedMedian);
        bool met = true;
        for (const Row& row : steps) {
            const std::string name = std::string("Release_Game, ") + row.name;
            const Result& r = row.r;
            std::printf("%-30s %7lld %10.2f %10.2f %14.2f %14.1f %17.2fx %14.2f\n", name.c_str(), r.timed, r.median,
                        r.p90, r.stepMedian, r.firstFrame, r.median / empty.median, r.waitedMedian);
            met = met && row.r.median < kBudgetMs;
        }
        std::printf("ratio p90 / empty median:");
        for (const Row& row : steps) std::printf(" %s %.2fx", row.name, row.r.p90 / empty.median);
        std::printf("; first frame, grinding / empty: %.2fx\n", steps[0].r.firstFrame / empty.firstFrame);
        std::printf("budget %.1f ms: every step's median frame %s\n", kBudgetMs, met ? "met" : "MISSED");
        for (const Row& row : steps)
            if (row.r.median >= kBudgetMs) std::printf("  %s: median %.2f ms MISSED\n", row.name, row.r.median);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window_bench: %s\n", e.what());
        return 2;
    }
    return 0;
}
