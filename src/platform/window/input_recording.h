// Writes what the player did in the window so the headless runtime can play
// it back frame for frame. One line each, in the headless input format:
//   # glintora recording 1      header
//   # seed N                    the engine's random seed
//   # size WxH                  screen pixels at the start
//   FRAME dt SECONDS            the duration the window gave frame FRAME
//   FRAME down|move|up X Y      pointer events consumed by frame FRAME (window pixels, y down)
//   # resize FRAME WxH          the window was resized before frame FRAME (a
//                               comment: a replay keeps the starting size)
// FRAME counts Step calls from 0. It does not read recordings.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/input.h"

namespace platform {

class InputRecording {
public:
    // Throws WindowError when the file cannot be created.
    InputRecording(const std::string& path, std::uint32_t seed, int width, int height);
    ~InputRecording();
    InputRecording(const InputRecording&) = delete;
    InputRecording& operator=(const InputRecording&) = delete;

    void Resized(long long frame, int width, int height);
    void Frame(long long frame, float dt, const std::vector<PointerEvent>& events);
    void Flush();

private:
    std::FILE* file_ = nullptr;
};

}  // namespace platform
