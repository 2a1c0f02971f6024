// Frame-stepped routines as C++20 coroutines, owned by a component.
//   Routine Count() { while (n < 10) { ++n; co_await WaitSeconds{0.01f}; } }
// A routine runs synchronously up to its first wait when started; the engine
// resumes it after the frame's per-frame callbacks once its wait is over.
// A routine never resumes twice in one frame.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace platform {

struct WaitSeconds {
    float seconds = 0;
};
struct NextFrame {};

class Routine {
public:
    struct promise_type {
        double wakeTime = 0;        // engine clock at which to resume
        long long wakeFrame = 0;    // and the earliest frame index
        bool finished = false;
        std::exception_ptr error;

        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            finished = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(NextFrame);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool Done() const { return !handle_ || handle_.promise().finished; }
    Handle RawHandle() const { return handle_; }

private:
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

}  // namespace platform
