// Random bytes from the operating system, for identifiers (install, session,
// event ids) and seeds of streams that must not follow the game's seed.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// `bytes` random bytes as lower-case hex (2 * bytes characters). Throws
// std::runtime_error when the OS has no entropy to give.
std::string EntropyHex(std::size_t bytes);
std::uint64_t EntropyU64();

}  // namespace platform
