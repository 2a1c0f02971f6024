// Limits on numbers that come from outside (flags, replayed input, files),
// the same wherever the same kind of number is read, and the helpers that
// read them. A number out of range is an error with a clear message, never
// wrapped, truncated or turned into infinity.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::limits {

// Frames of a run or a replay: about 46 hours at 60 frames per second.
inline constexpr long long kMaxFrames = 10'000'000;
inline constexpr long long kMinScreenSide = 64, kMaxScreenSide = 16384;
inline constexpr long long kMaxSeed = 4294967295LL;  // seeds are 32-bit
inline constexpr long long kMaxAutoplayLevels = 100000;
// A pointer position further off the screen than this is no position.
inline constexpr float kMaxPointerCoordinate = 1e6f;
inline constexpr std::size_t kEchoLength = 80;

// A whole number in lo..hi written in plain decimal (an optional '-', digits,
// nothing else); nullopt otherwise.
std::optional<long long> ParseWhole(std::string_view text, long long lo, long long hi);
// A finite decimal number (nothing after it); nullopt otherwise.
std::optional<float> ParseFinite(std::string_view text);
// "WxH" with both sides in the screen limits.
bool ParseScreenSize(std::string_view text, int& width, int& height);
// Bad input quoted back in a message: cut to a readable length.
std::string Excerpt(std::string_view text, std::size_t max = kEchoLength);

}  // namespace platform::limits
