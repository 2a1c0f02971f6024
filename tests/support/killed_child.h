// Runs a piece of a test in a child process that kills itself where the
// piece says (KillNow), before any destructor or flush: whatever the parent
// then finds on disk is what the piece had made durable by that point.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace testing_support {

[[noreturn]] inline void KillNow() {
    raise(SIGKILL);
    _exit(1);
}

// True when the child ran `piece` and died of SIGKILL; a piece that returns
// or throws instead ends the child with exit 1, and this is false.
inline bool DiesKilled(const std::function<void()>& piece) {
    std::fflush(nullptr);  // or the child would write our buffered output again
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        try {
            piece();
        } catch (...) {
        }
        _exit(1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace testing_support
