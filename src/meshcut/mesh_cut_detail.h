// Pieces of the plane cutter that only its passes use: an iterator that lets
// an index list take a run of numbers in one sized insert, and the
// bounding-box fold over finished positions.
// They live apart so that the files of the passes read as the passes themselves.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/graphics/mesh.h"
#include "platform/graphics/stepping_iterator.h"
#include "platform/math/vector.h"

namespace mesh_cut_detail {

using platform::Vector3;

// first, first + 1, ...: lets an index list take a run of numbers in one
// sized insert, without zeroing them first.
class NumberIterator : public platform::SteppingIterator<NumberIterator, std::ptrdiff_t> {
public:
    using value_type = int;
    using pointer = const int*;
    using reference = int;

    explicit NumberIterator(int n) : SteppingIterator(n) {}
    int operator*() const { return static_cast<int>(at_); }
    int operator[](difference_type k) const { return static_cast<int>(at_ + k); }
};

inline void AppendNumbered(std::vector<int>& out, std::size_t first, std::size_t count) {
    const int from = static_cast<int>(first);
    out.insert(out.end(), NumberIterator(from), NumberIterator(from + static_cast<int>(count)));
}

// The bounding box as Mesh::RecalculateBounds folds it: a coordinate replaces
// the running one only when strictly beyond it, so of equal values (0 and -0)
// the first stays, and a NaN never enters once the fold has started. A fold
// of one stretch of the list started from the infinities, merged into the
// fold of everything before it, gives the same bits as one fold over both.
//
// Four lanes (the fourth unused), so that a corner costs one comparison per
// side, not three: the lanes select exactly as the scalar comparisons do.
typedef float Lanes __attribute__((vector_size(16)));

// Four positions as three lanes-wide loads, and their coordinates gathered
// per axis. Lanes of a, b, c: x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3.
struct FourPositions {
    Lanes x, y, z;
    explicit FourPositions(const Vector3* p) {
        Lanes a, b, c;
        const float* f = &p->x;
        std::memcpy(&a, f, sizeof a);
        std::memcpy(&b, f + 4, sizeof b);
        std::memcpy(&c, f + 8, sizeof c);
        x = __builtin_shufflevector(a, __builtin_shufflevector(b, c, 2, 2, 5, 5), 0, 3, 4, 6);
        y = __builtin_shufflevector(__builtin_shufflevector(a, b, 1, 1, 4, 4), __builtin_shufflevector(b, c, 3, 3, 6, 6),
                                    0, 2, 4, 6);
        z = __builtin_shufflevector(__builtin_shufflevector(a, b, 2, 2, 5, 5), __builtin_shufflevector(c, c, 0, 0, 3, 3),
                                    0, 2, 4, 6);
    }
};

// One step of a fold, lane by lane: the running extreme gives way only to a
// value strictly beyond it.
inline Lanes Lower(Lanes value, Lanes running) { return value < running ? value : running; }
inline Lanes Higher(Lanes value, Lanes running) { return running < value ? value : running; }

// Three running extremes a lane-wide each, folded side by side so that
// none waits on another.
struct ThreeFolds {
    Lanes lo[3] = {{INFINITY, INFINITY, INFINITY, INFINITY},
                   {INFINITY, INFINITY, INFINITY, INFINITY},
                   {INFINITY, INFINITY, INFINITY, INFINITY}};
    Lanes hi[3] = {{-INFINITY, -INFINITY, -INFINITY, -INFINITY},
                   {-INFINITY, -INFINITY, -INFINITY, -INFINITY},
                   {-INFINITY, -INFINITY, -INFINITY, -INFINITY}};

    void Take(Lanes low0, Lanes low1, Lanes low2, Lanes high0, Lanes high1, Lanes high2) {
        lo[0] = Lower(low0, lo[0]);
        lo[1] = Lower(low1, lo[1]);
        lo[2] = Lower(low2, lo[2]);
        hi[0] = Higher(high0, hi[0]);
        hi[1] = Higher(high1, hi[1]);
        hi[2] = Higher(high2, hi[2]);
    }
};

struct BoundsFold {
    Lanes lo{INFINITY, INFINITY, INFINITY, INFINITY};
    Lanes hi{-INFINITY, -INFINITY, -INFINITY, -INFINITY};

    void Add(Vector3 p) { Take(Lanes{p.x, p.y, p.z, 0.f}, Lanes{p.x, p.y, p.z, 0.f}); }
    // `p` with the next position's x in the unused lane: one load, not three.
    // Only for a position that is not the last of its list.
    void AddFollowed(const Vector3* p) {
        Lanes l;
        std::memcpy(&l, p, sizeof l);
        Take(l, l);
    }
    void Merge(const BoundsFold& later) { Take(later.lo, later.hi); }
    void StartAt(Vector3 p) { lo = hi = Lanes{p.x, p.y, p.z, 0.f}; }
    platform::Bounds Result() const { return {{lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}}; }

private:
    void Take(Lanes low, Lanes high) {
        lo = Lower(low, lo);
        hi = Higher(high, hi);
    }
};

// The bounding box of `count` positions, in four stretches so that the folds
// do not wait on each other; merged in list order, they give the bits of one
// fold over the whole list.
inline platform::Bounds FoldBounds(const Vector3* p, std::size_t count) {
    if (count == 0) return {};
    BoundsFold all;
    all.StartAt(p[0]);
    const std::size_t quarter = count / 4;
    const std::size_t ends[4] = {quarter, 2 * quarter, 3 * quarter, count};
    BoundsFold part[4];
    const std::size_t wide = quarter > 0 ? quarter - 1 : 0;  // the last stretch ends the list
    for (std::size_t v = 0; v < wide; ++v) {
        part[0].AddFollowed(p + v);
        part[1].AddFollowed(p + ends[0] + v);
        part[2].AddFollowed(p + ends[1] + v);
        part[3].AddFollowed(p + ends[2] + v);
    }
    for (std::size_t v = wide; v < quarter; ++v) {
        part[0].Add(p[v]);
        part[1].Add(p[ends[0] + v]);
        part[2].Add(p[ends[1] + v]);
        part[3].Add(p[ends[2] + v]);
    }
    for (std::size_t v = ends[2] + quarter; v < count; ++v) part[3].Add(p[v]);
    for (const BoundsFold& f : part) all.Merge(f);
    return all.Result();
}

// The smallest and largest coordinates of positions none of which has a NaN,
// in no particular order. Without NaNs the extremes have one value each, and
// only a zero can come out with bits that depend on the order (-0 against 0):
// CutBounds checks for that.
struct LooseFold {
    Lanes lo{INFINITY, INFINITY, INFINITY, INFINITY};
    Lanes hi{-INFINITY, -INFINITY, -INFINITY, -INFINITY};

    void Add(Lanes q) {
        Low(q);
        High(q);
    }
    void Low(Lanes q) { lo = Lower(q, lo); }
    void High(Lanes q) { hi = Higher(q, hi); }

    // Copies `count` positions to `out` and folds them, from the same loads,
    // so that a long run is read once, not once to copy and again to fold.
    // Four positions are three lanes-wide loads, folded lane by lane; the
    // lanes that hold the same coordinate are folded together at the end.
    void CopyAndAddAll(const Vector3* p, std::size_t count, Vector3* out) {
        ThreeFolds folds;
        const float* f = &p[0].x;
        const std::size_t wide = count / 4 * 12;
        for (std::size_t i = 0; i < wide; i += 12) {
            Lanes a, b, c;
            std::memcpy(&a, f + i, sizeof a);
            std::memcpy(&b, f + i + 4, sizeof b);
            std::memcpy(&c, f + i + 8, sizeof c);
            float* o = &out[0].x + i;
            std::memcpy(o, &a, sizeof a);
            std::memcpy(o + 4, &b, sizeof b);
            std::memcpy(o + 8, &c, sizeof c);
            folds.Take(a, b, c, a, b, c);
        }
        std::copy(p + wide / 3, p + count, out + wide / 3);
        const Lanes lo0 = folds.lo[0], lo1 = folds.lo[1], lo2 = folds.lo[2];
        const Lanes hi0 = folds.hi[0], hi1 = folds.hi[1], hi2 = folds.hi[2];
        // Lanes of a, b, c: x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3.
        const Lanes lows[4] = {{lo0[0], lo0[1], lo0[2], 0.f}, {lo0[3], lo1[0], lo1[1], 0.f},
                               {lo1[2], lo1[3], lo2[0], 0.f}, {lo2[1], lo2[2], lo2[3], 0.f}};
        const Lanes highs[4] = {{hi0[0], hi0[1], hi0[2], 0.f}, {hi0[3], hi1[0], hi1[1], 0.f},
                                {hi1[2], hi1[3], hi2[0], 0.f}, {hi2[1], hi2[2], hi2[3], 0.f}};
        for (const Lanes& q : lows) Low(q);
        for (const Lanes& q : highs) High(q);
        for (std::size_t v = wide / 3; v < count; ++v) Add(Lanes{p[v].x, p[v].y, p[v].z, 0.f});
    }
};

// The bounding box of a cut's `count` final positions, of which the first
// `whole` are the kept triangles' corners. Those have no NaN coordinate (a
// NaN never compares above the plane); `wholeFold`, when given, holds their
// extremes, folded loosely, possibly with other corners of the final list.
// The rest (pieces and caps, few) are folded in list order. The result has
// the bits of the ordered fold of the whole list unless an extreme is a
// zero, whose sign the order decides: then the whole list is folded in order.
inline platform::Bounds CutBounds(const Vector3* p, std::size_t count, std::size_t whole, const LooseFold* wholeFold) {
    if (whole == 0 || !wholeFold) return FoldBounds(p, count);
    BoundsFold rest;
    for (std::size_t v = whole; v < count; ++v) rest.Add(p[v]);
    // The rest's fold starts from infinities and never takes a NaN, so
    // these pick the smaller and the larger value.
    const Lanes lo = rest.lo < wholeFold->lo ? rest.lo : wholeFold->lo;
    const Lanes hi = wholeFold->hi < rest.hi ? rest.hi : wholeFold->hi;
    for (int k = 0; k < 3; ++k)
        if (lo[k] == 0.f || hi[k] == 0.f) return FoldBounds(p, count);
    return {{lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}};
}

}  // namespace mesh_cut_detail
