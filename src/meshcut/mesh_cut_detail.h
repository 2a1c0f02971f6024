// Pieces of the plane cutter that only its passes use: iterators that let a
// final list take a run of indices or the gathered corners of one attribute
// in one sized insert, and the bounding-box fold over finished positions.
// They live apart so that mesh_cut.cpp reads as the passes themselves.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/mesh.h"
#include "platform/vector.h"

namespace mesh_cut_detail {

using platform::Vector3;

// first, first + 1, ...: lets an index list take a run of numbers in one
// sized insert, without zeroing them first.
class NumberIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = int;
    using difference_type = std::ptrdiff_t;
    using pointer = const int*;
    using reference = int;

    explicit NumberIterator(int n) : n_(n) {}
    int operator*() const { return n_; }
    int operator[](difference_type k) const { return n_ + static_cast<int>(k); }
    NumberIterator& operator++() { ++n_; return *this; }
    NumberIterator operator++(int) { NumberIterator old = *this; ++n_; return old; }
    NumberIterator& operator--() { --n_; return *this; }
    NumberIterator operator--(int) { NumberIterator old = *this; --n_; return old; }
    NumberIterator& operator+=(difference_type k) { n_ += static_cast<int>(k); return *this; }
    NumberIterator& operator-=(difference_type k) { n_ -= static_cast<int>(k); return *this; }
    NumberIterator operator+(difference_type k) const { return NumberIterator(n_ + static_cast<int>(k)); }
    NumberIterator operator-(difference_type k) const { return NumberIterator(n_ - static_cast<int>(k)); }
    difference_type operator-(const NumberIterator& o) const { return n_ - o.n_; }
    bool operator==(const NumberIterator& o) const { return n_ == o.n_; }
    bool operator!=(const NumberIterator& o) const { return n_ != o.n_; }
    bool operator<(const NumberIterator& o) const { return n_ < o.n_; }

private:
    int n_;
};

inline void AppendNumbered(std::vector<int>& out, std::size_t first, std::size_t count) {
    const int from = static_cast<int>(first);
    out.insert(out.end(), NumberIterator(from), NumberIterator(from + static_cast<int>(count)));
}

// source[corners[0]], source[corners[1]], ...: lets a final list take the
// kept corners of one attribute in one sized insert, constructing each in
// place instead of zeroing the list first and overwriting it.
template <class T>
class GatherIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    GatherIterator(const T* source, const int* corner) : source_(source), corner_(corner) {}
    const T& operator*() const { return source_[*corner_]; }
    const T& operator[](difference_type k) const { return source_[corner_[k]]; }
    GatherIterator& operator++() { ++corner_; return *this; }
    GatherIterator operator++(int) { GatherIterator old = *this; ++corner_; return old; }
    GatherIterator& operator--() { --corner_; return *this; }
    GatherIterator operator--(int) { GatherIterator old = *this; --corner_; return old; }
    GatherIterator& operator+=(difference_type k) { corner_ += k; return *this; }
    GatherIterator& operator-=(difference_type k) { corner_ -= k; return *this; }
    GatherIterator operator+(difference_type k) const { return GatherIterator(source_, corner_ + k); }
    GatherIterator operator-(difference_type k) const { return GatherIterator(source_, corner_ - k); }
    difference_type operator-(const GatherIterator& o) const { return corner_ - o.corner_; }
    bool operator==(const GatherIterator& o) const { return corner_ == o.corner_; }
    bool operator!=(const GatherIterator& o) const { return corner_ != o.corner_; }
    bool operator<(const GatherIterator& o) const { return corner_ < o.corner_; }

private:
    const T* source_;
    const int* corner_;
};

// The bounding box as Mesh::RecalculateBounds folds it: a coordinate replaces
// the running one only when strictly beyond it, so of equal values (0 and -0)
// the first stays, and a NaN never enters once the fold has started. A fold
// of one stretch of the list started from the infinities, merged into the
// fold of everything before it, gives the same bits as one fold over both.
//
// Four lanes (the fourth unused), so that a corner costs one comparison per
// side, not three: the lanes select exactly as the scalar comparisons do.
typedef float Lanes __attribute__((vector_size(16)));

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
        lo = low < lo ? low : lo;
        hi = hi < high ? high : hi;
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

}  // namespace mesh_cut_detail
