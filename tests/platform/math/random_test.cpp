// The seeded source must give the same numbers under every standard library
// and compiler, or a seeded game plays differently in the browser build. The
// expected values were worked out by hand from the published Mersenne Twister
// and the mapping documented in random.h, not by running this code.
#include "platform/math/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <variant>

namespace platform {
namespace {

TEST(Random, GeneratorIsTheStandardTwister) {
    Random r(5489);
    std::uint32_t word = 0;
    for (int i = 0; i < 10000; ++i) word = r.NextWord();
    EXPECT_EQ(word, 4123659995u);
}

TEST(Random, SeededDrawsAreFixed) {
    struct IntDraw { int lo, hi, expected; };
    struct FloatDraw { float lo, hi, expected; };
    // Interleaved the way a level draws: a quality step, then two bars.
    const std::variant<IntDraw, FloatDraw> draws[] = {
        IntDraw{1, 6, 1},
        FloatDraw{0.5f, 1.f, 0x1.32e48ap-1f},
        FloatDraw{0.7f, 1.f, 0x1.cba73p-1f},
        IntDraw{-1000, 1000, 286},
        IntDraw{INT_MIN, INT_MAX, -264530365},
        FloatDraw{-2.f, 3.f, 0x1.0079ep-3f},
    };
    Random r(7);
    int i = 0;
    for (const auto& d : draws) {
        if (const auto* n = std::get_if<IntDraw>(&d)) {
            EXPECT_EQ(r.Range(n->lo, n->hi), n->expected) << "draw " << i;
        } else {
            const auto& f = std::get<FloatDraw>(d);
            EXPECT_EQ(r.Range(f.lo, f.hi), f.expected) << "draw " << i;
        }
        ++i;
    }
}

TEST(Random, RangesHoldTheirBounds) {
    Random r(11);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
        float f = r.Range(0.25f, 0.2500001f);  // a range only a few floats wide
        ASSERT_GE(f, 0.25f);
        ASSERT_LE(f, 0.2500001f);
    }
    EXPECT_EQ(seen.size(), 5u);

    // Empty and reversed ranges give the lower bound and use up no draw.
    Random a(3), b(3);
    EXPECT_EQ(a.Range(4, 4), 4);
    EXPECT_EQ(a.Range(9, 2), 9);
    EXPECT_EQ(a.Range(1.5f, 1.5f), 1.5f);
    EXPECT_EQ(a.Range(2.f, -1.f), 2.f);
    EXPECT_EQ(a.NextWord(), b.NextWord());
}

}  // namespace
}  // namespace platform
