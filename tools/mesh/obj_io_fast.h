// The fast path of the OBJ reader (obj_io_read.cpp): the common lines taken
// apart in place. Each function either reads exactly what it expects and says
// where it stopped, or answers null / false and leaves the line to the
// general path, which reads it again and names the fault. In a header so the
// compiler can inline them into the reader's per-line loop.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace objio::fast {

inline bool Blank(char c) { return c == ' ' || c == '\r'; }

// Plain decimals ([-]d+[.d+][e[+-]d+], at most 19 digits) as float, exactly
// as from_chars would round them: the digits and the power of ten are
// exact doubles, so their product or quotient is the correctly rounded
// double, and rounding that to float gives the float nearest the decimal
// unless the double lies next to a point halfway between two floats;
// there, and for anything else, the answer is "ask from_chars" (null).
inline const char* Decimal(const char* p, float& out) {
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    int count = 0, scale = 0;
    const char* start = p;
    while (*p >= '0' && *p <= '9') {
        if (count || *p != '0') ++count;
        digits = digits * 10 + static_cast<std::uint64_t>(*p++ - '0');
    }
    if (p == start) return nullptr;
    if (*p == '.') {
        const char* fraction = ++p;
        while (*p >= '0' && *p <= '9') {
            if (count || *p != '0') ++count;
            digits = digits * 10 + static_cast<std::uint64_t>(*p++ - '0');
            --scale;
        }
        if (p == fraction) return nullptr;
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        const bool down = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        int e = 0;
        const char* exponent = p;
        while (*p >= '0' && *p <= '9' && e < 1000) e = e * 10 + (*p++ - '0');
        if (p == exponent || (*p >= '0' && *p <= '9')) return nullptr;
        scale += down ? -e : e;
    }
    if (count > 19 || digits >= (1ull << 53) || scale < -22 || scale > 22) return nullptr;
    double d = static_cast<double>(digits);
    d = scale < 0 ? d / kTens[-scale] : d * kTens[scale];
    if (d != 0 && (d < 1.2e-38 || d > 3.4e38)) return nullptr;  // beyond the normal floats
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const std::uint64_t below = bits & ((1ull << 29) - 1), half = 1ull << 28;
    if (below + 1 >= half && below <= half + 1) return nullptr;
    out = static_cast<float>(negative ? -d : d);
    return p;
}

// The largest magnitude a number may have (see obj_io.h).
inline constexpr float kLargestNumber = 1e18f;

// Exactly `count` numbers no larger than kLargestNumber, separated by
// spaces, then the line end, into out[0..count); returns what follows the
// line, or null.
inline const char* Floats(const char* p, const char* end, int count, float* out) {
    for (int i = 0; i < count; ++i) {
        while (Blank(*p)) ++p;
        if (*p == '+' || *p == '\n') return nullptr;
        const char* next = Decimal(p, out[i]);
        if (!next) {
            auto [parsed, error] = std::from_chars(p, end, out[i]);
            if (error != std::errc() || parsed == p) return nullptr;
            next = parsed;
        }
        if (!(std::fabs(out[i]) <= kLargestNumber)) return nullptr;  // NaN too
        if (!(Blank(*next) || *next == '\n')) return nullptr;
        p = next;
    }
    while (Blank(*p)) ++p;
    return *p == '\n' ? p + 1 : nullptr;
}

// A positive whole number of at most nine digits.
inline bool PositiveIndex(const char*& p, long& value) {
    const char* start = p;
    value = 0;
    while (*p >= '0' && *p <= '9' && p - start < 9) value = value * 10 + (*p++ - '0');
    return p > start && value > 0 && (*p < '0' || *p > '9');
}

}  // namespace objio::fast
