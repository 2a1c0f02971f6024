// Waiting in a test for something another thread or process brings about:
// the condition is polled with a short nap until it holds or a deadline
// passes. The deadline is only a watchdog against a hang, so it is generous
// (a loaded machine or a sanitizer build is slow); nothing is ever concluded
// from how long the wait took.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

namespace testing_support {

inline constexpr std::chrono::milliseconds kGenerousWait{60'000};

// Success as soon as `done()` answers true; a failure that names `what` and
// the deadline when it never does. Use as ASSERT_TRUE(WaitUntil(...)).
template <class Condition>
[[nodiscard]] ::testing::AssertionResult WaitUntil(std::string_view what, Condition&& done,
                                                   std::chrono::milliseconds timeout = kGenerousWait) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            // One last look: the nap may have ended just as it came true.
            if (done()) break;
            return ::testing::AssertionFailure()
                   << "gave up after " << timeout.count() << " ms waiting for " << std::string(what);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ::testing::AssertionSuccess();
}

}  // namespace testing_support
