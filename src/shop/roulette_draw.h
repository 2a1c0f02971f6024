// The roulette of the machine shop, decided before it is shown: every jump
// of the highlight is drawn up front, so the purchase can be stored in one
// go and the roulette is only an animation of a settled result.
#pragma once

#include <vector>

#include "platform/math/random.h"

// The cells the highlight visits, in order, for the candidates `cand` (ids of
// the machines not yet owned, in cell order). One candidate: just that one,
// with no roulette. Otherwise cand.size() + 2 jumps, each drawn uniformly
// from the candidates other than the one highlighted just before (the first
// jump leaves out id 0, as if it had been highlighted). The last one wins.
// Empty for no candidates.
std::vector<int> DrawRoulettePicks(const std::vector<int>& cand, platform::Random& random);
