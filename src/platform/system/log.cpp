#include "platform/system/log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace platform {
namespace {
std::mutex& LogMutex() {
    static std::mutex& m = *new std::mutex;  // never destroyed: workers log until exit
    return m;
}
LogSink& Sink() {
    static LogSink& sink = *new LogSink;
    return sink;
}
}  // namespace

void DebugLog(std::string_view line) {
    // The mail worker logs too, so the sink is guarded.
    std::lock_guard lock(LogMutex());
    if (Sink()) {
        Sink()(line);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void DebugWarning(std::string_view line) { DebugLog("Warning: " + std::string(line)); }

LogSink SetLogSink(LogSink sink) {
    std::lock_guard lock(LogMutex());
    LogSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

}  // namespace platform
