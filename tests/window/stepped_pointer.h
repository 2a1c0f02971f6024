// Real xdotool pointer input for a window that runs in the test's own
// process, sent one event at a time: each press, move and release goes out
// only once the game has taken the one before in a frame, so however slow
// the machine, no two of them share a frame and none is lost. (A move that
// lands in the frame of the press or of the release is never held, so a
// drag timed by the clock loses a step whenever a frame runs late.)
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/math/vector.h"

namespace window_testing {

struct PointerStep {
    platform::PointerAction action;
    int x, y;  // window pixels, y down
};

// A press at `from`, `moves` even steps to `to` and a release there (window
// pixels, y down; xdotool moves in whole pixels).
std::vector<PointerStep> Drag(platform::Vector2 from, platform::Vector2 to, int moves);

class SteppedPointer {
public:
    // Plays `steps` into the window titled exactly `title` once it shows.
    SteppedPointer(std::string title, std::vector<PointerStep> steps,
                   std::chrono::seconds stepTimeout = std::chrono::seconds(60));
    ~SteppedPointer();
    SteppedPointer(const SteppedPointer&) = delete;
    SteppedPointer& operator=(const SteppedPointer&) = delete;

    // For WindowOptions::beforeFrame: shows the player what the last frame
    // took, and ends the run once every step was taken (or one never was).
    std::function<void(platform::Engine&, long long)> BeforeFrame();
    // After the run: empty when every step was taken in a frame of its own,
    // else what went wrong.
    std::string Finish();

private:
    void Play();
    bool WaitForTaken(const PointerStep& step, std::size_t from);

    const std::string title_;
    const std::vector<PointerStep> steps_;
    const std::chrono::seconds stepTimeout_;
    std::mutex mutex_;
    std::condition_variable changed_;
    long long frames_ = 0;
    std::vector<platform::PointerEvent> taken_;  // every pointer event the game's frames took
    bool done_ = false;     // every step taken, or one failed: the run may end
    bool runOver_ = false;  // no more frames will come
    std::string error_;
    std::thread player_;
};

}  // namespace window_testing
