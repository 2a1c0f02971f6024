// The window's frame pacer: a running deadline, one period per frame.
#include "platform/window/frame_pacer.h"

#include <thread>
#include <utility>

namespace platform {

FramePacer::FramePacer(Duration period, Duration slack, Now now, Sleep sleep)
    : period_(period), slack_(slack), now_(std::move(now)), sleep_(std::move(sleep)) {}

FramePacer FramePacer::SixtyHertz() {
    // The nanosecond is rounded up so sixty frames never take less than a second.
    const auto period = std::chrono::duration_cast<Duration>(std::chrono::nanoseconds(16'666'667));
    const auto slack = std::chrono::duration_cast<Duration>(std::chrono::milliseconds(1));
    return FramePacer(period, slack, [] { return Clock::now(); }, [](Duration d) { std::this_thread::sleep_for(d); });
}

void FramePacer::FrameDone() {
    const Clock::time_point now = now_();
    if (!started_) {
        started_ = true;
        deadline_ = now + period_;
        return;
    }
    const Duration remaining = deadline_ - now;
    if (remaining > slack_) {
        sleep_(remaining);
        deadline_ += period_;
    } else {
        deadline_ = now + period_;
    }
}

}  // namespace platform
