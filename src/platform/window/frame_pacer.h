// Holds a window's frames to a steady rate when the display does not. A
// driver may say it waits for the display and then not wait (SDL's offscreen
// driver accepts a swap interval and returns at once), so the pacer does not
// ask: it looks at the clock after the swap and sleeps what is left of the
// frame. The clock and the sleep come from outside so tests can drive them.
#pragma once

#include <chrono>
#include <functional>

namespace platform {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    using Duration = Clock::duration;
    using Now = std::function<Clock::time_point()>;
    using Sleep = std::function<void(Duration)>;

    // Within `slack` of its deadline a frame counts as on time: a display
    // that truly waits hands back the swap right at the refresh, and a
    // sleep that short would only risk missing the next one.
    FramePacer(Duration period, Duration slack, Now now, Sleep sleep);

    // A pacer on the real clock: 60 Hz, sleeping the thread.
    static FramePacer SixtyHertz();

    // Called once a frame is done, swap included; sleeps until the next
    // frame may start. The first call only starts the rhythm: the display's
    // refreshes, if it waits for them, set it from there. After that the
    // frames start one period apart (a late or long sleep is taken from the
    // next frame's, so the rate holds), and a frame that ran over starts the
    // rhythm again from its end rather than owing the lost time to the
    // frames after it.
    void FrameDone();

private:
    Duration period_;
    Duration slack_;
    Now now_;
    Sleep sleep_;
    Clock::time_point deadline_{};
    bool started_ = false;
};

}  // namespace platform
