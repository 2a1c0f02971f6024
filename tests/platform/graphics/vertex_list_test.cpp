#include "platform/graphics/vertex_list.h"

#include <gtest/gtest.h>

#include "platform/math/vector.h"

using platform::Vector3;
using platform::VertexList;

namespace {

// Everything but ResizeForOverwrite must still zero what it adds: meshes
// built point by point rely on it.
TEST(VertexList, GrowsZeroedAsAVectorDoes) {
    VertexList<Vector3> list{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    list.resize(1);
    list.resize(3);  // within capacity, over the old values
    EXPECT_EQ(list[0].x, 1.f);
    for (std::size_t i = 1; i < 3; ++i) EXPECT_TRUE(list[i].x == 0.f && list[i].y == 0.f && list[i].z == 0.f) << i;
    VertexList<Vector3> sized(4);
    EXPECT_EQ(sized[3].z, 0.f);
}

// The kept elements survive both ways of growing (in place and into new
// storage) and shrinking; every element the caller then writes reads back.
TEST(VertexList, ResizeForOverwriteKeepsWhatItHolds) {
    struct Case {
        std::size_t reserve, from, to;
    };
    for (const Case& c : {Case{16, 4, 12}, Case{0, 4, 1000}, Case{16, 8, 3}, Case{16, 5, 5}, Case{0, 0, 7}}) {
        VertexList<Vector3> list;
        list.reserve(c.reserve);
        for (std::size_t i = 0; i < c.from; ++i) list.push_back({static_cast<float>(i), 1, 2});
        platform::ResizeForOverwrite(list, c.to);
        ASSERT_EQ(list.size(), c.to);
        for (std::size_t i = 0; i < std::min(c.from, c.to); ++i) EXPECT_EQ(list[i].x, static_cast<float>(i)) << i;
        for (std::size_t i = c.from; i < c.to; ++i) list[i] = {-1, -2, static_cast<float>(i)};
        for (std::size_t i = c.from; i < c.to; ++i) EXPECT_EQ(list[i].z, static_cast<float>(i)) << i;
    }
}

}  // namespace
