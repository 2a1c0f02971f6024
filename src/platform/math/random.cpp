#include "platform/math/random.h"

namespace platform {

float Random::Range(float lo, float hi) {
    if (!(hi > lo)) return lo;
    // 2^24 + 1 equally likely steps from 0 to 1 inclusive: a float holds every
    // one of them exactly, so both ends are reached and nothing is rounded
    // before the final scale. Words at or above the largest multiple of the
    // step count are drawn again, so no step is favoured.
    constexpr std::uint32_t kSteps = (1u << 24) + 1u;
    constexpr std::uint32_t kLimit = 0xFFFFFFFFu - (0xFFFFFFFFu % kSteps + 1u) % kSteps;
    std::uint32_t word = NextWord();
    while (word > kLimit) word = NextWord();
    const std::uint32_t step = word % kSteps;
    if (step == kSteps - 1u) return hi;  // lo + (hi - lo) may round off hi
    const float v = lo + (hi - lo) * (static_cast<float>(step) / static_cast<float>(1u << 24));
    return v > hi ? hi : v;
}

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // The span fits in 32 bits even for the widest int range.
    const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(hi) - lo);
    // Reject the top words that would make the low residues more likely.
    const std::uint32_t limit = 0xFFFFFFFFu - (0xFFFFFFFFu % span + 1u) % span;
    std::uint32_t word = NextWord();
    while (word > limit) word = NextWord();
    const std::int64_t v = static_cast<std::int64_t>(lo) + word % span;
    return static_cast<int>(v);
}

}  // namespace platform
