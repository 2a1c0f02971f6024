// How long this process's threads waited for a core, from Linux's per-thread
// scheduler counters (/proc/self/task/*/schedstat: time on a core, time
// runnable but waiting for one). On a machine whose cores other work shares,
// a frame grows by what its threads waited (a software GL driver's
// rasterising threads most), which nothing the frame does explains: the
// window benchmarks print it beside their frame times, so a slow frame on a
// busy machine can be told from a slow frame.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace bench {

class CoreWait {
public:
    // Milliseconds the live threads waited since the previous call (a thread
    // first seen now counts from now). 0 where the counters are missing.
    double SinceLastMs() {
        long long waited = 0;
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
            std::ifstream in(task.path() / "schedstat");
            long long onCore = 0, waiting = 0;
            if (!(in >> onCore >> waiting)) continue;
            const std::string id = task.path().filename().string();
            auto [it, isNew] = last_.try_emplace(id, waiting);
            // A lower count is a new thread under a freed thread's id.
            if (!isNew && waiting >= it->second) waited += waiting - it->second;
            it->second = waiting;
        }
        return static_cast<double>(waited) / 1e6;
    }

private:
    std::map<std::string, long long> last_;  // thread id -> waiting time seen last, ns
};

}  // namespace bench
