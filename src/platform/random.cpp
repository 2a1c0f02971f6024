#include "random.h"

namespace platform {

float Random::Range(float lo, float hi) {
    if (hi <= lo) return lo;
    // 24 random bits over [0, 2^24] inclusive reach both ends exactly.
    std::uint32_t bits = gen_() % ((1u << 24) + 1u);
    return lo + (hi - lo) * (static_cast<float>(bits) / static_cast<float>(1u << 24));
}

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    std::uniform_int_distribution<int> d(lo, hi - 1);
    return d(gen_);
}

}  // namespace platform
