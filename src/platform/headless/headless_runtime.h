// The headless runtime: the same frame loop with no window, at a simulated
// 60 frames per second, as fast as the machine allows. Input comes from an
// input script and from an optional per-frame driver (the built-in player).
#pragma once

#include <functional>

#include "platform/engine/engine.h"
#include "platform/headless/input_script.h"

namespace platform {

struct HeadlessOptions {
    long long frames = -1;        // stop after this many frames (exit 0); -1: until quit
    const InputScript* input = nullptr;
    float frameDuration = 1.f / 60.f;
    // Called before every frame with its index; may queue input or quit.
    std::function<void(Engine&, long long frame)> beforeFrame;
};

// Runs frames until the engine is asked to quit or the frame limit is hit;
// returns the exit code.
int RunHeadless(Engine& engine, const HeadlessOptions& options);

}  // namespace platform
