// Game code runs inside callbacks the engine makes; one that throws must not
// end the frame loop. The failure goes to the debug log as "Error in ...".
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/system/log.h"

namespace platform {

template <class F>
void GuardCallback(std::string_view who, std::string_view what, F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        DebugLog("Error in " + std::string(who) + "." + std::string(what) + ": " + e.what());
    } catch (...) {
        DebugLog("Error in " + std::string(who) + "." + std::string(what));
    }
}

}  // namespace platform
