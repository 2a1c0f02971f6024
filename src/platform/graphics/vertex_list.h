// The lists a mesh keeps per vertex. They behave as std::vector in every way
// (growing one zeroes the new elements), with one addition: a writer that is
// about to fill a stretch of the list itself can make room for it without
// the list writing it first (ResizeForOverwrite). On a large stone that
// first write is as costly as the real one.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/graphics/stepping_iterator.h"

namespace platform {

// The value a list element takes when its writer fills it later: the
// element is created with its bytes as they are.
struct Unwritten {
    // A list's insert has a path that assigns over elements it already holds
    // (an insert before the end); ResizeForOverwrite grows at the end only,
    // so this zero is never taken, but that path must still compile.
    template <class T>
        requires std::is_trivially_copyable_v<T>
    operator T() const {
        return T{};
    }
};

template <class T>
class VertexAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;

    VertexAllocator() = default;
    template <class U>
    VertexAllocator(const VertexAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept { std::allocator<T>{}.deallocate(p, n); }

    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        if constexpr (sizeof...(Args) == 1 && (std::is_same_v<std::remove_cvref_t<Args>, Unwritten> && ...)) {
            static_assert(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>,
                          "only plain values may be left unwritten");
        } else {
            std::construct_at(p, std::forward<Args>(args)...);
        }
    }

    template <class U>
    bool operator==(const VertexAllocator<U>&) const noexcept { return true; }
};

template <class T>
using VertexList = std::vector<T, VertexAllocator<T>>;

namespace vertex_list_detail {

// n copies of Unwritten, as a range a list can take in one sized insert.
class UnwrittenRange : public SteppingIterator<UnwrittenRange, std::ptrdiff_t> {
public:
    using value_type = Unwritten;
    using pointer = const Unwritten*;
    using reference = Unwritten;

    explicit UnwrittenRange(difference_type at) : SteppingIterator(at) {}
    Unwritten operator*() const { return {}; }
    Unwritten operator[](difference_type) const { return {}; }
};

}  // namespace vertex_list_detail

// `list` at `size` elements: those it keeps are unchanged, the new ones hold
// whatever bytes their memory held. The caller writes every new element
// before anything reads it.
template <class T>
void ResizeForOverwrite(VertexList<T>& list, std::size_t size) {
    if (size <= list.size()) {
        list.resize(size);
        return;
    }
    const auto grow = static_cast<std::ptrdiff_t>(size - list.size());
    list.insert(list.end(), vertex_list_detail::UnwrittenRange(0), vertex_list_detail::UnwrittenRange(grow));
}

}  // namespace platform
