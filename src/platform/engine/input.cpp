/*
 * Replays the queued events in order, so position and held state end as the last event left them,
 * while a press or release anywhere in the frame still shows.
 */
#include "platform/engine/input.h"

namespace platform {

void Input::BeginFrame(float screenHeight) {
    down_ = up_ = false;
    frameEvents_.swap(queued_);
    queued_.clear();
    for (const PointerEvent& e : frameEvents_) {
        position_ = {e.x, screenHeight - e.y};
        switch (e.action) {
            case PointerAction::Down:
                // A repeated Down while held is no new press.
                if (!held_) down_ = true;
                held_ = true;
                break;
            case PointerAction::Move:
                break;
            case PointerAction::Up:
                if (held_) up_ = true;
                held_ = false;
                break;
        }
    }
}

}  // namespace platform
