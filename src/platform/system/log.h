// The debug log. Lines go to stderr unless a sink is installed (tests do).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

void DebugLog(std::string_view line);
void DebugWarning(std::string_view line);  // "Warning: " + line
// Replaces the sink; returns the previous one. An empty function restores stderr.
using LogSink = std::function<void(std::string_view)>;
LogSink SetLogSink(LogSink sink);

}  // namespace platform
