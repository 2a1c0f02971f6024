// Seeded random numbers for gameplay (--seed makes a run repeatable).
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

private:
    std::mt19937 gen_;
};

}  // namespace platform
