// The iterator behind the ranges a list takes in one sized insert: a run of
// numbers, or so many elements left for their writer.
#pragma once

#include <cstddef>
#include <iterator>

namespace platform {

// The moves and comparisons of a random-access iterator over a position that
// steps by one; `Derived` says what a position reads as. Sized inserts need
// no more than this.
template <class Derived, class Position>
class SteppingIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using difference_type = std::ptrdiff_t;

    Derived& operator++() { ++at_; return Self(); }
    Derived operator++(int) { Derived old = Self(); ++at_; return old; }
    Derived& operator--() { --at_; return Self(); }
    Derived operator--(int) { Derived old = Self(); --at_; return old; }
    Derived& operator+=(difference_type k) { at_ += k; return Self(); }
    Derived& operator-=(difference_type k) { at_ -= k; return Self(); }
    Derived operator+(difference_type k) const { Derived d = Self(); return d += k; }
    Derived operator-(difference_type k) const { Derived d = Self(); return d -= k; }
    difference_type operator-(const SteppingIterator& o) const { return at_ - o.at_; }
    bool operator==(const SteppingIterator& o) const { return at_ == o.at_; }
    bool operator!=(const SteppingIterator& o) const { return at_ != o.at_; }
    bool operator<(const SteppingIterator& o) const { return at_ < o.at_; }

protected:
    explicit SteppingIterator(Position at) : at_(at) {}
    Position at_;

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
    const Derived& Self() const { return static_cast<const Derived&>(*this); }
};

}  // namespace platform
