// The disk cache's picture packing: every kind of picture comes back byte
// for byte (smooth, empty, noisy, tiny, odd-sized), a real gem's dirt mask
// packs to well under half, and damaged bytes are refused, never read past.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "content/polishing/gem_masks.h"
#include "platform/storage/pixel_packing.h"

using platform::Color32;

namespace {

// The pixels lie row by row and number width times height.
struct Picture {
    const char* what;
    int width, height;
    std::vector<Color32> pixels;
};

// The order matters to the damage test, which takes the last picture; that one should stay a
// picture with both runs of empty pixels and noise.
std::vector<Picture> Pictures() {
    std::vector<Picture> out;
    // Calls colour along each row, x fastest. The noisy pictures draw from a running sequence, so
    // another visiting order would change their content.
    auto make = [&](const char* what, int w, int h, auto colour) {
        Picture p{what, w, h, {}};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p.pixels.push_back(colour(x, y));
        out.push_back(std::move(p));
    };
    // A fixed seed gives the same noise on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition.
    std::uint32_t state = 12345;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    make("empty", 37, 19, [](int, int) { return Color32{}; });
    make("one pixel", 1, 1, [](int, int) { return Color32{200, 3, 77, 255}; });
    // The largest values, 63 * 4 = 252 and 47 * 5 = 235, still fit a byte, so the ramps do not
    // wrap.
    make("a gradient", 64, 48, [](int x, int y) {
        return Color32{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 5), 90, 255};
    });
    make("noise in every byte", 31, 23, [&](int, int) {
        // One draw fills the four channels, a byte each.
        std::uint32_t r = next();
        return Color32{static_cast<std::uint8_t>(r >> 24), static_cast<std::uint8_t>(r >> 16),
                       static_cast<std::uint8_t>(r >> 8), static_cast<std::uint8_t>(r)};
    });
    make("grime in a disc with empty corners", 90, 70, [&](int x, int y) {
        const int dx = x - 45, dy = y - 35;
        // Outside a radius of 30 around the middle the pixel is empty, which leaves long equal
        // runs beside the noisy disc.
        if (dx * dx + dy * dy > 30 * 30) return Color32{};
        return Color32{static_cast<std::uint8_t>(120 + (x + y) / 3 + next() % 3), static_cast<std::uint8_t>(80 + x / 4),
                       static_cast<std::uint8_t>(60 + y / 5), static_cast<std::uint8_t>(180 + next() % 5)};
    });
    return out;
}

}  // namespace

TEST(PixelPacking, EveryKindOfPictureComesBackByteForByte) {
    for (const Picture& p : Pictures()) {
        const std::vector<std::uint8_t> packed = platform::PackPixels(p.pixels, p.width, p.height);
        std::vector<Color32> back;
        // The caller supplies the size again when unpacking. Asserted, since the comparison after
        // it means nothing if unpacking failed.
        ASSERT_TRUE(platform::UnpackPixels(packed.data(), packed.size(), p.width, p.height, back)) << p.what;
        EXPECT_EQ(back, p.pixels) << p.what;
    }
}

TEST(PixelPacking, AGemsDirtMaskPacksToUnderAThird) {
    const content::GemMasks& masks = content::GameGemMasks().front();
    const auto& raw = masks.dirt->Raw();
    const std::vector<std::uint8_t> packed = platform::PackPixels(raw, masks.dirt->Width(), masks.dirt->Height());
    // A raw pixel takes 4 bytes. For a mask of 256 by 256 that is 262144 bytes, so the packed form
    // may take at most 87381.
    EXPECT_LT(packed.size() * 3, raw.size() * 4) << packed.size() << " bytes packed";
    std::vector<Color32> back;
    ASSERT_TRUE(platform::UnpackPixels(packed.data(), packed.size(), masks.dirt->Width(), masks.dirt->Height(), back));
    EXPECT_EQ(back, raw);
}

TEST(PixelPacking, DamagedBytesAreRefused) {
    const Picture p = Pictures().back();
    const std::vector<std::uint8_t> good = platform::PackPixels(p.pixels, p.width, p.height);
    std::vector<Color32> out;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int width, height;
    };
    // Three damaged copies of good bytes: the last byte missing, one byte added after a complete
    // picture, and further runs appended.
    std::vector<std::uint8_t> cut(good.begin(), good.end() - 1), longer = good, overrun = good;
    longer.push_back(0);
    overrun.insert(overrun.end(), {0x3f, 0x3f});  // zeros past the picture's end
    // The later cases leave the bytes whole and ask for the wrong size, one row fewer, one column
    // more or no width, so the unpacker has to check that the data fills the picture exactly.
    const Case cases[] = {
        {"cut short", cut, p.width, p.height},
        {"a byte too many", longer, p.width, p.height},
        {"runs past the end", overrun, p.width, p.height},
        {"for a smaller picture", good, p.width, p.height - 1},
        {"for a larger picture", good, p.width + 1, p.height},
        {"no size", good, 0, p.height},
        {"nothing at all", {}, p.width, p.height},
    };
    // Refusal is a false return; an exception would fail the test.
    for (const Case& c : cases) EXPECT_FALSE(platform::UnpackPixels(c.bytes.data(), c.bytes.size(), c.width, c.height, out)) << c.what;
}
