// The window's frame pacer on a made-up clock: frames of a given length, a
// display that may or may not wait for its refresh, and a sleep that may
// wake late. Nothing here reads the real clock.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "platform/window/frame_pacer.h"

using namespace platform;
using namespace std::chrono_literals;
using Duration = FramePacer::Duration;
using TimePoint = FramePacer::Clock::time_point;

namespace {

constexpr Duration kPeriod = 16'666'667ns;
constexpr Duration kSlack = 1ms;

// One window run: each frame works, swaps (waiting for the display's next
// refresh when it has one) and hands over to the pacer.
class PacedRun {
public:
    explicit PacedRun(Duration refresh = Duration::zero(), Duration oversleep = Duration::zero())
        : refresh_(refresh), oversleep_(oversleep) {}

    void Frame(Duration work) {
        starts.push_back(now_);
        now_ += work;
        if (refresh_ > Duration::zero()) {
            const auto sinceEpoch = now_.time_since_epoch();
            now_ = TimePoint((sinceEpoch + refresh_ - Duration(1)) / refresh_ * refresh_);
        }
        pacer_.FrameDone();
    }
    void Frames(int count, Duration work) {
        for (int i = 0; i < count; ++i) Frame(work);
    }

    std::vector<TimePoint> starts;
    std::vector<Duration> sleeps;

private:
    Duration refresh_, oversleep_;
    TimePoint now_ = TimePoint(5ms);  // not on a refresh: the run starts between two
    FramePacer pacer_{kPeriod, kSlack, [this] { return now_; }, [this](Duration d) {
                          sleeps.push_back(d);
                          now_ += d + oversleep_;
                      }};
};

TEST(FramePacer, FastFramesSleepTheRestOfTheirPeriodWithoutDrifting) {
    // Every sleep wakes 0.3 ms late; the next frame's sleep gives it back.
    PacedRun run(Duration::zero(), 300us);
    run.Frames(600, 3ms);
    ASSERT_EQ(run.sleeps.size(), 599u) << "the first frame only starts the rhythm";
    EXPECT_EQ(run.sleeps[0], kPeriod - 3ms);
    EXPECT_EQ(run.sleeps[1], kPeriod - 3ms - 300us);
    EXPECT_EQ(run.starts[599] - run.starts[2], 597 * kPeriod) << "the frames keep their rate however late the sleeps wake";
}

struct Unpaced {
    const char* name;  // what the case is called in the test list
    Duration refresh;  // zero: the swap returns at once
    Duration work;
};
void PrintTo(const Unpaced& c, std::ostream* out) { *out << c.name; }

class FramePacerLeavesAlone : public ::testing::TestWithParam<Unpaced> {};

// Frames that already take their period, the display's or their own, get no sleep.
TEST_P(FramePacerLeavesAlone, FramesThatTakeTheirPeriod) {
    PacedRun run(GetParam().refresh, Duration::zero());
    run.Frames(300, GetParam().work);
    EXPECT_TRUE(run.sleeps.empty()) << run.sleeps.size() << " sleeps, the first of " << run.sleeps[0].count() << " ns";
}

INSTANTIATE_TEST_SUITE_P(Cases, FramePacerLeavesAlone,
                         ::testing::Values(Unpaced{"SlowFrames", Duration::zero(), 20ms},
                                           Unpaced{"DisplayAtSixtyHertz", kPeriod, 3ms},
                                           Unpaced{"DisplaySlightlySlower", 16'683'350ns, 3ms},
                                           Unpaced{"DisplaySlightlyFaster", 16'652'000ns, 3ms},
                                           Unpaced{"SlowFramesMissingRefreshes", kPeriod, 20ms}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FramePacer, AFasterDisplayIsHeldToSixtyHertz) {
    PacedRun run(8'333'333ns, Duration::zero());
    run.Frames(121, 2ms);
    EXPECT_EQ(run.sleeps.size(), 120u);
    EXPECT_EQ(run.starts[120] - run.starts[1], 119 * kPeriod) << "every other refresh";
}

TEST(FramePacer, AStallIsNotMadeUpByABurstOfFrames) {
    PacedRun run;
    run.Frames(10, 3ms);
    const std::size_t before = run.sleeps.size();
    run.Frame(500ms);
    EXPECT_EQ(run.sleeps.size(), before) << "the stalled frame sleeps no more";
    run.Frames(10, 3ms);
    // From the stall's end the rhythm starts again: the frame after it starts
    // at once, and it and every one after it wait out their period as before.
    ASSERT_EQ(run.sleeps.size(), before + 10);
    for (std::size_t i = before; i < run.sleeps.size(); ++i) EXPECT_EQ(run.sleeps[i], kPeriod - 3ms) << i;
}

}  // namespace
