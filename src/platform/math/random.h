// Seeded random numbers for gameplay (--seed makes a run repeatable).
//
// The generator is the standard 32-bit Mersenne Twister, whose output is fixed
// by the language for a given seed. The standard distributions are not: each
// library maps the generator onto a range its own way, so a seeded game would
// play differently in the browser (libc++) than natively (libstdc++). The
// mapping from raw words to ranges is therefore ours and uses only integer
// arithmetic and one float multiply-add per draw.
#pragma once

#include <cstdint>
#include <random>

namespace platform {

class Random {
public:
    explicit Random(std::uint32_t seed = 1) : gen_(seed) {}
    void Seed(std::uint32_t seed) { gen_.seed(seed); }
    float Range(float lo, float hi);  // uniform in [lo, hi], both ends included
    int Range(int lo, int hi);        // uniform in [lo, hi); lo when hi <= lo
    std::uint32_t NextWord() { return static_cast<std::uint32_t>(gen_()); }

private:
    std::mt19937 gen_;
};

}  // namespace platform
