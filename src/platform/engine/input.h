// The primary pointer (mouse or first touch) as the game sees it, one frame
// at a time. Backends queue raw events in window pixels (y down); BeginFrame
// turns them into this frame's state in screen pixels (origin bottom-left,
// y up). Several events may fall into one frame: a press and a release in the
// same frame give PointerDown() and PointerUp() both true.
#pragma once

#include <vector>

#include "platform/math/vector.h"

namespace platform {

enum class PointerAction { Down, Move, Up };

struct PointerEvent {
    PointerAction action;
    float x, y;  // window pixels, y down from the top
};

class Input {
public:
    bool PointerDown() const { return down_; }    // went down this frame
    bool PointerHeld() const { return held_; }
    bool PointerUp() const { return up_; }        // released this frame
    Vector2 PointerPosition() const { return position_; }
    int TouchCount() const { return held_ ? 1 : 0; }

    void Queue(PointerEvent e) { queued_.push_back(e); }
    void BeginFrame(float screenHeight);
    const std::vector<PointerEvent>& FrameEvents() const { return frameEvents_; }

private:
    std::vector<PointerEvent> queued_;
    std::vector<PointerEvent> frameEvents_;
    bool down_ = false, held_ = false, up_ = false;
    Vector2 position_{};
};

}  // namespace platform
