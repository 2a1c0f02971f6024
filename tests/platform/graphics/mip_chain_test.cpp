// The CPU's mipmap levels: the rounding of each step (Mesa's software driver
// makes its levels this way, and the window's pictures are taken with it),
// rows kept in order, and sides of one texel kept.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/mip_chain.h"

using namespace platform;

namespace {

Color32 Gray(std::uint8_t v) { return {v, v, v, 255}; }

}  // namespace

TEST(MipChain, EachTexelAveragesItsBlockRowPairsFirstRoundingUp) {
    struct Case {
        std::uint8_t bottomLeft, bottomRight, topLeft, topRight, expected;
    };
    // Texels read back from the driver's own levels; a plain rounded mean of
    // the four gives 122 for the first and 138 for the second.
    const Case cases[] = {
        {56, 36, 222, 175, 123},
        {173, 148, 78, 154, 139},
        {159, 167, 57, 151, 134},
        {0, 1, 0, 0, 1},      // 0.5 rounds up, and 0.5 again
        {255, 255, 255, 255, 255},
    };
    for (const Case& c : cases) {
        const std::vector<Color32> px{Gray(c.bottomLeft), Gray(c.bottomRight), Gray(c.topLeft), Gray(c.topRight)};
        const std::vector<Color32> half = HalfLevel(px, 2, 2);
        ASSERT_EQ(half.size(), 1u);
        EXPECT_EQ(half[0].r, c.expected) << int(c.bottomLeft) << " " << int(c.bottomRight) << " " << int(c.topLeft)
                                         << " " << int(c.topRight);
        EXPECT_EQ(half[0].a, 255);
    }
}

TEST(MipChain, KeepsRowOrderAndChannelsApart) {
    // 4x2: the left block red, the right block blue; one row of 2 comes out.
    std::vector<Color32> px(8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            px[static_cast<std::size_t>(x + 4 * y)] = x < 2 ? Color32{200, 0, 10, 255} : Color32{0, 0, 250, 100};
    const std::vector<Color32> half = HalfLevel(px, 4, 2);
    ASSERT_EQ(half.size(), 2u);
    EXPECT_EQ(half[0], (Color32{200, 0, 10, 255}));
    EXPECT_EQ(half[1], (Color32{0, 0, 250, 100}));

    // 2x4: bottom rows dark, top rows light; the column keeps that order.
    std::vector<Color32> column{Gray(0), Gray(0), Gray(10), Gray(10), Gray(200), Gray(200), Gray(250), Gray(250)};
    const std::vector<Color32> down = HalfLevel(column, 2, 4);
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0].r, 5);
    EXPECT_EQ(down[1].r, 225);
}

TEST(MipChain, ASideOfOneTexelIsKeptWhileTheOtherHalves) {
    const std::vector<Color32> row{Gray(10), Gray(21), Gray(100), Gray(100)};
    EXPECT_EQ(HalfLevel(row, 4, 1), (std::vector<Color32>{Gray(16), Gray(100)}));
    EXPECT_EQ(HalfLevel(row, 1, 4), (std::vector<Color32>{Gray(16), Gray(100)}));
    EXPECT_EQ(HalfLevel({Gray(7)}, 1, 1), (std::vector<Color32>{Gray(7)}));
}

TEST(MipChain, OnlyPowerOfTwoSidesHalveEvenly) {
    EXPECT_TRUE(HalvesEvenly(512, 256));
    EXPECT_TRUE(HalvesEvenly(1, 64));
    EXPECT_FALSE(HalvesEvenly(6, 8));  // 6 -> 3 -> 1 is not a half
    EXPECT_FALSE(HalvesEvenly(3, 3));
    EXPECT_FALSE(HalvesEvenly(0, 4));
}
