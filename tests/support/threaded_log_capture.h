// Captures the debug log for its lifetime, from whichever thread writes it
// (the mail and delivery workers log too), and lets a test wait for lines.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/log.h"

namespace testing_support {

class ThreadedLogCapture {
public:
    ThreadedLogCapture() {
        previous_ = platform::SetLogSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
            changed_.notify_all();
        });
    }
    ~ThreadedLogCapture() { platform::SetLogSink(std::move(previous_)); }
    ThreadedLogCapture(const ThreadedLogCapture&) = delete;
    ThreadedLogCapture& operator=(const ThreadedLogCapture&) = delete;

    // Waits until `count` lines starting with prefix were logged.
    bool WaitFor(std::string_view prefix, std::size_t count, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
                       return l.rfind(prefix, 0) == 0;
                   })) >= count;
        });
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    platform::LogSink previous_;
};

}  // namespace testing_support
