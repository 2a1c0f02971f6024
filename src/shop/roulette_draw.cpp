/*
 * Builds the chain by drawing each jump from a fresh copy of the candidates, less the previous
 * pick.
 */
#include "shop/roulette_draw.h"

#include <algorithm>

std::vector<int> DrawRoulettePicks(const std::vector<int>& cand, platform::Random& random) {
    if (cand.size() <= 1) return cand;
    const int jumps = static_cast<int>(cand.size()) + 2;
    std::vector<int> picks;
    picks.reserve(static_cast<std::size_t>(jumps));
    int previous = 0;
    for (int jump = 0; jump < jumps; ++jump) {
        std::vector<int> pool = cand;
        // With distinct ids no pick repeats: {0, 3} can only give 3, 0, 3, 0.
        if (auto it = std::find(pool.begin(), pool.end(), previous); it != pool.end()) pool.erase(it);
        int r = random.Range(0, static_cast<int>(pool.size()));
        previous = pool[static_cast<std::size_t>(r)];
        picks.push_back(previous);
    }
    return picks;
}
