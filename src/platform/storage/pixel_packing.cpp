#include "platform/storage/pixel_packing.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// A token byte: its top two bits say what follows, its low six the count
// of values it stands for, less one (1 to 64).
enum Kind : std::uint8_t { kZeros = 0, kCrumbs = 1, kNibbles = 2, kBytes = 3 };
constexpr std::size_t kMaxCount = 64;
constexpr std::size_t kLongZeros = 8;  // shorter runs go into a group of crumbs

// Visits every byte of a picture with its prediction from the bytes known
// before it (left + up - up-left of the same channel, wrapping; what lies
// outside the picture counts as 0), row by row so the loop needs no division.
template <class Visit>
void Predict(std::uint8_t* b, std::size_t row, std::size_t rows, Visit visit) {
    for (std::size_t y = 0; y < rows; ++y) {
        std::uint8_t* line = b + y * row;
        const std::uint8_t* up = y > 0 ? line - row : nullptr;
        for (std::size_t i = 0; i < 4 && i < row; ++i) visit(line[i], static_cast<std::uint8_t>(up ? up[i] : 0));
        if (up) {
            for (std::size_t i = 4; i < row; ++i)
                visit(line[i], static_cast<std::uint8_t>(line[i - 4] + up[i] - up[i - 4]));
        } else {
            for (std::size_t i = 4; i < row; ++i) visit(line[i], line[i - 4]);
        }
    }
}

// Small differences either way as small numbers: 0, -1, 1, -2 ... -> 0, 1, 2, 3 ...
std::uint8_t Folded(std::uint8_t difference) {
    const int s = static_cast<std::int8_t>(difference);
    return static_cast<std::uint8_t>(s >= 0 ? 2 * s : -2 * s - 1);
}

// Without a branch: an odd value is the complement of its half.
std::uint8_t Unfolded(std::uint8_t v) { return static_cast<std::uint8_t>((v >> 1) ^ (0u - (v & 1u))); }

template <class Pred>
std::size_t RunOf(const std::vector<std::uint8_t>& v, std::size_t at, std::size_t cap, Pred pred) {
    std::size_t k = 0;
    while (at + k < v.size() && k < cap && pred(v[at + k])) ++k;
    return k;
}

void Group(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& v, std::size_t at, std::size_t count,
           Kind kind) {
    out.push_back(static_cast<std::uint8_t>(kind << 6 | (count - 1)));
    if (kind == kZeros) return;
    if (kind == kBytes) {
        out.insert(out.end(), v.begin() + static_cast<std::ptrdiff_t>(at),
                   v.begin() + static_cast<std::ptrdiff_t>(at + count));
        return;
    }
    const unsigned bits = kind == kCrumbs ? 2 : 4, perByte = 8 / bits;
    for (std::size_t k = 0; k < count; k += perByte) {
        unsigned byte = 0;
        for (unsigned j = 0; j < perByte; ++j)
            byte = byte << bits | (k + j < count ? v[at + k + j] : 0u);
        out.push_back(static_cast<std::uint8_t>(byte));
    }
}

}  // namespace

std::vector<std::uint8_t> PackPixels(const std::vector<platform::Color32>& pixels, int width, int height) {
    const std::size_t w = static_cast<std::size_t>(std::max(width, 0));
    const std::size_t row = 4 * w, h = row > 0 ? std::min(static_cast<std::size_t>(std::max(height, 0)), pixels.size() * 4 / row) : 0;
    const std::size_t n = row * h;
    std::vector<std::uint8_t> b(n), v;
    if (n > 0) std::memcpy(b.data(), pixels.data(), n);
    v.reserve(n);
    Predict(b.data(), row, h, [&v](std::uint8_t actual, std::uint8_t predicted) {
        v.push_back(Folded(static_cast<std::uint8_t>(actual - predicted)));
    });

    std::vector<std::uint8_t> out;
    auto zeros = [](std::uint8_t x) { return x == 0; };
    auto crumbs = [](std::uint8_t x) { return x < 4; };
    auto nibbles = [](std::uint8_t x) { return x < 16; };
    // A group of small values ends where a long run of smaller ones begins,
    // so that run gets the shorter code.
    auto cut = [&](std::size_t at, std::size_t run, auto smaller, std::size_t longRun) {
        std::size_t k = 0;
        while (k < run && RunOf(v, at + k, longRun, smaller) < longRun) ++k;
        return k;
    };
    for (std::size_t i = 0; i < n;) {
        if (std::size_t z = RunOf(v, i, kMaxCount, zeros); z >= kLongZeros) {
            Group(out, v, i, z, kZeros);
            i += z;
        } else if (std::size_t c = cut(i, RunOf(v, i, kMaxCount, crumbs), zeros, kLongZeros); c >= 4) {
            Group(out, v, i, c, kCrumbs);
            i += c;
        } else if (std::size_t q = cut(i, RunOf(v, i, kMaxCount, nibbles), crumbs, kLongZeros); q >= 2) {
            Group(out, v, i, q, kNibbles);
            i += q;
        } else {
            std::size_t k = 1;
            while (i + k < n && k < kMaxCount && v[i + k] >= 16) ++k;
            Group(out, v, i, k, kBytes);
            i += k;
        }
    }
    return out;
}

bool UnpackPixels(const std::uint8_t* bytes, std::size_t size, int width, int height,
                  std::vector<platform::Color32>& out) {
    if (width <= 0 || height <= 0) return false;
    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    const std::size_t row = 4 * w, n = row * h;
    std::vector<std::uint8_t> v(n);
    std::size_t at = 0, in = 0;
    while (at < n) {
        if (in >= size) return false;
        const Kind kind = static_cast<Kind>(bytes[in] >> 6);
        const std::size_t count = (bytes[in++] & 63u) + 1u;
        if (count > n - at) return false;
        if (kind == kZeros) {
            at += count;  // v starts zeroed
        } else if (kind == kBytes) {
            if (count > size - in) return false;
            std::memcpy(v.data() + at, bytes + in, count);
            in += count;
            at += count;
        } else {
            const bool crumbs = kind == kCrumbs;
            const std::size_t packed = crumbs ? (count + 3) / 4 : (count + 1) / 2;
            if (packed > size - in) return false;
            std::uint8_t* to = v.data() + at;
            for (std::size_t k = 0; k < packed; ++k) {
                const unsigned byte = bytes[in + k];
                const std::size_t left = count - (crumbs ? 4 * k : 2 * k);
                if (crumbs) {
                    const std::uint8_t four[4] = {static_cast<std::uint8_t>(byte >> 6), static_cast<std::uint8_t>(byte >> 4 & 3u),
                                                  static_cast<std::uint8_t>(byte >> 2 & 3u), static_cast<std::uint8_t>(byte & 3u)};
                    std::memcpy(to, four, std::min<std::size_t>(left, 4));
                    to += 4;
                } else {
                    const std::uint8_t two[2] = {static_cast<std::uint8_t>(byte >> 4), static_cast<std::uint8_t>(byte & 15u)};
                    std::memcpy(to, two, std::min<std::size_t>(left, 2));
                    to += 2;
                }
            }
            in += packed;
            at += count;
        }
    }
    if (in != size) return false;
    // The differences become the bytes in place, each once those it is
    // predicted from are made.
    const std::uint8_t* next = v.data();
    Predict(v.data(), row, h, [&next](std::uint8_t& slot, std::uint8_t predicted) {
        slot = static_cast<std::uint8_t>(predicted + Unfolded(*next++));
    });
    out.resize(w * h);
    std::memcpy(out.data(), v.data(), n);
    return true;
}

}  // namespace platform
