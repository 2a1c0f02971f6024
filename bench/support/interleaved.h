// Comparisons whose verdicts hold on a shared, noisy machine: the contenders
// run in one process, one after the other within each round, in an order
// that turns from round to round, so a burst of load from elsewhere falls on
// all of them alike. Each round gives one ratio between two contenders; the
// verdict reads the spread of those ratios over many rounds: "met" only when
// the quartile on the losing side still meets the target, "missed" when the
// quartile on the winning side misses it, and "noise" between the two.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Spread {
    double median = 0, low = 0, high = 0;  // the median and the quartiles either side
};

inline Spread SpreadOf(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    auto at = [&v](double q) {
        double pos = q * static_cast<double>(v.size() - 1);
        std::size_t i = static_cast<std::size_t>(pos);
        double f = pos - static_cast<double>(i);
        return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
    };
    s.median = at(0.5);
    s.low = at(0.25);
    s.high = at(0.75);
    return s;
}

// Per-round ratios a[i] / b[i].
inline std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> r;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0) r.push_back(a[i] / b[i]);
    return r;
}

inline const char* AtMost(const Spread& s, double limit) {
    if (s.high <= limit) return "met";
    if (s.low > limit) return "missed";
    return "noise";
}

inline const char* AtLeast(const Spread& s, double limit) {
    if (s.low >= limit) return "met";
    if (s.high < limit) return "missed";
    return "noise";
}

inline std::string Text(const Spread& s, const char* format = "%.2f") {
    char m[32], l[32], h[32], out[112];
    std::snprintf(m, sizeof m, format, s.median);
    std::snprintf(l, sizeof l, format, s.low);
    std::snprintf(h, sizeof h, format, s.high);
    std::snprintf(out, sizeof out, "%s [%s..%s]", m, l, h);
    return out;
}

// Runs every contender once per round, the order turning and reversing from
// round to round; returns each contender's seconds per round. `prepare`, when
// given, runs untimed before each contender's turn with its position.
inline std::vector<std::vector<double>> Interleave(int rounds, const std::vector<std::function<void()>>& contenders,
                                                   const std::function<void(std::size_t)>& prepare = nullptr) {
    using Clock = std::chrono::steady_clock;
    const std::size_t n = contenders.size();
    std::vector<std::vector<double>> seconds(n);
    for (int r = 0; r < rounds; ++r)
        for (std::size_t k = 0; k < n; ++k) {
            std::size_t turned = (k + static_cast<std::size_t>(r)) % n;
            std::size_t i = (r / static_cast<int>(std::max<std::size_t>(n, 1))) % 2 ? n - 1 - turned : turned;
            if (prepare) prepare(i);
            auto start = Clock::now();
            contenders[i]();
            seconds[i].push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
    return seconds;
}

}  // namespace bench
