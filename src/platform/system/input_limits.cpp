/*
 * Turns outside text into checked numbers: a parse succeeds only if it consumes the entire text
 * and the value is in range. ParseScreenSize applies ParseWhole to each side.
 */
#include "platform/system/input_limits.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace platform::limits {

std::optional<long long> ParseWhole(std::string_view text, long long lo, long long hi) {
    if (text.empty() || text.front() == '+') return std::nullopt;
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Overflow of long long shows up in ec, trailing characters in end.
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return std::nullopt;
    return v;
}

std::optional<float> ParseFinite(std::string_view text) {
    if (text.empty() || text.size() > 64) return std::nullopt;
    // strtod needs a terminating zero, which a string_view does not promise.
    std::string s(text);
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // Compared as a double before the cast: 1e39 is finite here but too large for a float.
    if (end != s.c_str() + s.size() || !std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(d);
}

bool ParseScreenSize(std::string_view text, int& width, int& height) {
    auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    auto w = ParseWhole(text.substr(0, x), kMinScreenSide, kMaxScreenSide);
    auto h = ParseWhole(text.substr(x + 1), kMinScreenSide, kMaxScreenSide);
    // Nothing is written unless both sides pass, so a refusal leaves width and height as they
    // were.
    if (!w || !h) return false;
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
    return true;
}

std::string Excerpt(std::string_view text, std::size_t max) {
    if (text.size() <= max) return std::string(text);
    // Cut on a character boundary so a UTF-8 sequence is never split.
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // The suffix comes on top of max: 100 ASCII letters with max 80 give 80 letters, then "...
    // (100 characters)".
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " characters)";
}

}  // namespace platform::limits
