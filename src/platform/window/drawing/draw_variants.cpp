/*
 * Gives each texture shape and draw variant a number, which lets VariantLog keep what was warmed
 * and drawn as single bits, and puts a missed variant into words for the log.
 */
#include "platform/window/drawing/draw_variants.h"

#include <algorithm>

#include "platform/system/log.h"

namespace platform {

namespace {

// n & (n - 1) clears the lowest set bit: 8 & 7 is 0, but 6 & 5 is 4.
bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

// A 3x4 texture gives 1; a mipmapped 256x100 one gives 2 | 4 = 6.
int TextureShape(int width, int height, bool mipmapped) {
    return (PowerOfTwo(width) ? 0 : 1) | (PowerOfTwo(height) ? 0 : 2) | (mipmapped ? kMipmappedShape : 0);
}

// Mixed-radix number, splash counting fastest: program 1, state 1, main 2, splash 3 gives ((1 * 5
// + 1) * 8 + 2) * 8 + 3 = 403. Clamping keeps it below kVariants, beyond which the bitset would
// throw.
std::size_t VariantLog::Index(const DrawVariant& v) {
    const int program = std::clamp(v.program, 0, kPrograms - 1);
    const int state = std::clamp(static_cast<int>(v.state), 0, kDrawStates - 1);
    const int main = std::clamp(v.main, 0, kTextureShapes - 1), splash = std::clamp(v.splash, 0, kTextureShapes - 1);
    return static_cast<std::size_t>(((program * kDrawStates + state) * kTextureShapes + main) * kTextureShapes + splash);
}

void VariantLog::Missed(const DrawVariant& v) {
    ++missed_;
    DebugLog("renderer: a shader variant met cold (not warmed up): " + Describe(v));
}

std::string Describe(const DrawVariant& v) {
    static const char* const programs[kPrograms] = {"unlit", "lit", "gem", "rock", "metal", "gem far side", "gem near side",
                                                   "sprite", "particle", "screen"};
    static const char* const states[kDrawStates] = {"opaque", "see-through", "added", "screen", "behind"};
    return std::string(programs[std::clamp(v.program, 0, kPrograms - 1)]) + " " +
           states[std::clamp(static_cast<int>(v.state), 0, kDrawStates - 1)] + " main shape " +
           std::to_string(v.main) + " splash shape " + std::to_string(v.splash);
}

}  // namespace platform
