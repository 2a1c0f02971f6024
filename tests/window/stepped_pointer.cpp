/*
 * Plays pointer steps into the game from a second thread, in lockstep with the frame loop. Play
 * sends one xdotool command, then blocks in WaitForTaken until the BeforeFrame callback, running
 * on the game's thread, has copied a matching event into taken_. Frame count, events, end flags
 * and error text are shared under mutex_, and changed_ wakes the player on a new frame or the end
 * of the run. Finish belongs after the window loop has returned, since it makes the player give up
 * on steps still waiting.
 */
#include "stepped_pointer.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include "xvfb_session.h"

namespace window_testing {
namespace {

std::string RunCommand(const std::string& command, int& status) { return CommandOutput(command, &status); }

const char* Name(platform::PointerAction a) {
    switch (a) {
        case platform::PointerAction::Down: return "press";
        case platform::PointerAction::Move: return "move";
        case platform::PointerAction::Up: return "release";
    }
    return "?";
}

}  // namespace

// Positions are cut to whole pixels, not rounded: x from 10 to 20 in 4 moves gives a press at 10,
// moves to 12, 15, 17 and 20, and a release at 20. With no moves the release falls on the press.
std::vector<PointerStep> Drag(platform::Vector2 from, platform::Vector2 to, int moves) {
    auto px = [](float v) { return static_cast<int>(v); };
    std::vector<PointerStep> steps{{platform::PointerAction::Down, px(from.x), px(from.y)}};
    for (int i = 1; i <= moves; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(moves);
        steps.push_back({platform::PointerAction::Move, px(from.x + (to.x - from.x) * f), px(from.y + (to.y - from.y) * f)});
    }
    steps.push_back({platform::PointerAction::Up, steps.back().x, steps.back().y});
    return steps;
}

// The thread may enter Play before this constructor returns. player_ is declared last, so the
// mutex, the flags and the steps it uses already exist.
SteppedPointer::SteppedPointer(std::string title, std::vector<PointerStep> steps, std::chrono::seconds stepTimeout)
    : title_(std::move(title)), steps_(std::move(steps)), stepTimeout_(stepTimeout), player_([this] { Play(); }) {}

SteppedPointer::~SteppedPointer() { Finish(); }

std::function<void(platform::Engine&, long long)> SteppedPointer::BeforeFrame() {
    // The callback keeps a bare pointer to this object, which must outlive the run.
    return [this](platform::Engine& engine, long long) {
        std::lock_guard lock(mutex_);
        // Still the frame before's: this frame has not begun taking its events.
        const std::vector<platform::PointerEvent>& took = engine.GetInput().FrameEvents();
        ++frames_;
        taken_.insert(taken_.end(), took.begin(), took.end());
        changed_.notify_all();
        // A failed step sets done_ too, so the run ends at once instead of drawing on to its frame
        // limit.
        if (done_) engine.RequestQuit(0);
    };
}

// Looks only at events from index `from` on, so an earlier event at the same place cannot pass for
// this step. Event positions are floats: 100.4 matches pixel 100, 100.5 does not.
bool SteppedPointer::WaitForTaken(const PointerStep& step, std::size_t from) {
    auto taken = [&] {
        for (std::size_t i = from; i < taken_.size(); ++i) {
            const platform::PointerEvent& e = taken_[i];
            if (e.action == step.action && std::fabs(e.x - static_cast<float>(step.x)) < 0.5f &&
                std::fabs(e.y - static_cast<float>(step.y)) < 0.5f)
                return true;
        }
        return false;
    };
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, stepTimeout_, [&] { return taken() || runOver_; });
    // Checked again after the wait, because a step taken in the last frame still counts when the
    // run is over.
    return taken();
}

void SteppedPointer::Play() {
    auto fail = [&](std::string why) {
        std::lock_guard lock(mutex_);
        if (error_.empty()) error_ = std::move(why);
        done_ = true;
    };
    int status = 0;
    // By title, else by this process (SDL marks its windows with the pid):
    // on a loaded machine the title has been seen to be missing at first.
    const std::string wait = "timeout " + std::to_string(stepTimeout_.count() / 2) + " xdotool search --sync --onlyvisible ";
    // Each of the two searches gets half the step timeout, 30 s of the default 60. The title sits
    // in a quoted pattern, so it must hold no single quote or pattern characters. The pipe's
    // status is that of head, so empty output is the sign of failure.
    std::string found = RunCommand(wait + "--name '^" + title_ + "$' 2>/dev/null | head -1", status);
    if (found.empty()) found = RunCommand(wait + "--pid " + std::to_string(getpid()) + " 2>/dev/null | head -1", status);
    const std::string window = found.substr(0, found.find('\n'));
    if (window.empty()) {
        // Say whether the display answers at all and what it holds.
        const std::string seen = RunCommand("timeout 10 xdotool getmouselocation 2>&1; timeout 10 xdotool search --name '.' "
                                     "2>&1 | head -5 | while read w; do xdotool getwindowname $w; done 2>&1",
                                     status);
        return fail("xdotool found no window titled \"" + title_ + "\" on " + (getenv("DISPLAY") ? getenv("DISPLAY") : "?") + "; it sees: " + seen);
    }

    // Bring the pointer in first and let the game run two frames: SDL drops a
    // press that it reads within 10 ms of the focus the pointer brings.
    if (!steps_.empty()) {
        long long mark = 0;
        {
            std::lock_guard lock(mutex_);
            mark = frames_;
        }
        const std::string command = "xdotool mousemove --window " + window + " " + std::to_string(steps_[0].x) +
                                    " " + std::to_string(steps_[0].y);
        const std::string said = RunCommand(command + " 2>&1", status);
        if (status != 0) return fail("xdotool could not move the pointer (" + command + "): " + said);
        std::unique_lock lock(mutex_);
        // With 7 frames counted at the mark this waits for the ninth callback, so one whole frame
        // has run in between. The end of the run also satisfies the wait, hence the second test of
        // runOver_.
        if (!changed_.wait_for(lock, stepTimeout_, [&] { return frames_ >= mark + 2 || runOver_; }) || runOver_) {
            // fail locks mutex_ itself, and a std::mutex must not be locked twice by one thread.
            lock.unlock();
            return fail("the game ran no frames after the pointer came in");
        }
    }

    for (std::size_t k = 0; k < steps_.size(); ++k) {
        const PointerStep& step = steps_[k];
        std::size_t mark = 0;
        {
            std::lock_guard lock(mutex_);
            if (runOver_) return fail("the run ended before step " + std::to_string(k + 1) + " was sent");
            // Taken before the command goes out, so an event that arrives before WaitForTaken
            // starts is still found.
            mark = taken_.size();
        }
        // A press and a release act where the pointer is: put it there first.
        std::string command = "xdotool mousemove --window " + window + " " + std::to_string(step.x) + " " +
                              std::to_string(step.y);
        if (step.action == platform::PointerAction::Down) command += " mousedown 1";
        if (step.action == platform::PointerAction::Up) command += " mouseup 1";
        const std::string said = RunCommand(command + " 2>&1", status);
        if (status != 0)
            return fail("xdotool could not " + std::string(Name(step.action)) + " (" + command + "): " + said);
        if (!WaitForTaken(step, mark)) {
            std::string took;
            {
                std::lock_guard lock(mutex_);
                for (std::size_t i = mark; i < taken_.size(); ++i)
                    took += std::string(" ") + Name(taken_[i].action) + " " + std::to_string(taken_[i].x) + "," +
                            std::to_string(taken_[i].y);
                // The frame count tells a stalled game from one that ran on without the event.
                took += "; frames run: " + std::to_string(frames_);
            }
            return fail("step " + std::to_string(k + 1) + " of " + std::to_string(steps_.size()) + " (" +
                        Name(step.action) + " at " + std::to_string(step.x) + ", " + std::to_string(step.y) +
                        ") was not taken by the game (waited up to " + std::to_string(stepTimeout_.count()) +
                        " s, or until the run ended); it took:" + took);
        }
    }
    std::lock_guard lock(mutex_);
    done_ = true;
}

std::string SteppedPointer::Finish() {
    {
        // No frame comes after the run: a step not taken by now never will be.
        std::lock_guard lock(mutex_);
        runOver_ = true;
    }
    changed_.notify_all();
    // The destructor calls this again after a test has; by then the thread is joined and only the
    // error is read.
    if (player_.joinable()) player_.join();
    std::lock_guard lock(mutex_);
    return error_;
}

}  // namespace window_testing
