// How work that natively gets a thread of its own is started. A page has no
// threads: there the work runs in whoever first asks for its result.
#pragma once

#include <future>

namespace platform {

#ifdef __EMSCRIPTEN__
inline constexpr std::launch kOwnThread = std::launch::deferred;
#else
inline constexpr std::launch kOwnThread = std::launch::async;
#endif

}  // namespace platform
