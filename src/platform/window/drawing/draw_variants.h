// A software GL driver (Mesa's llvmpipe) makes a shader variant at the first
// draw of each combination of program, blend and depth state and texture
// shapes (each side a power of two or not), and spends tens to hundreds of
// milliseconds on each. The renderers name the variant of every draw here:
// the warm-up draws a chosen set of them ahead, and the first draw of one
// outside that set is logged once and counted, so a variant the warm-up
// misses shows up rather than as a stalled frame.
#pragma once

#include <bitset>
#include <cstddef>
#include <string>

namespace platform {

// The programs: the five mesh shadings (0 unlit ... 4 metal), a gem's far
// side and its near side (drawn over it), then these.
inline constexpr int kGemFarSideProgram = 5;
inline constexpr int kGemNearSideProgram = 6;
inline constexpr int kSpriteProgram = 7;
inline constexpr int kParticleProgram = 8;
inline constexpr int kScreenProgram = 9;  // UI quads and the backdrop
inline constexpr int kPrograms = 10;

enum class DrawState {
    Opaque,      // depth-tested and written, no blending
    SeeThrough,  // depth-tested, blended, depth kept
    Added,       // depth-tested, added on, depth kept
    Screen,      // 2-D: no depth, blended
    Behind,      // 2-D at the far plane, depth-tested
};
inline constexpr int kDrawStates = 5;

// Each side of a texture a power of two or not: 0 both, 1 width not,
// 2 height not, 3 neither; plus kMipmappedShape when it is drawn with
// mipmaps (trilinear), which the driver tells apart too.
inline constexpr int kMipmappedShape = 4;
inline constexpr int kTextureShapes = 8;
int TextureShape(int width, int height, bool mipmapped = false);

struct DrawVariant {
    int program = 0;
    DrawState state = DrawState::Opaque;
    int main = 0;    // shape of the texture on unit 0
    int splash = 0;  // on unit 1 (0 where the program has one texture or none)
};

class VariantLog {
public:
    void Warmed(const DrawVariant& v) { warmed_.set(Index(v)); }
    // A draw of `v`; the first of one that was not warmed is logged.
    void Drawn(const DrawVariant& v) {
        const std::size_t i = Index(v);
        if (drawn_.test(i)) return;
        drawn_.set(i);
        if (!warmed_.test(i) && watching_) Missed(v);
    }
    bool WasDrawn(const DrawVariant& v) const { return drawn_.test(Index(v)); }
    // Misses count from the warm-up's start: the very first frame, drawn
    // before it, meets its own variants cold by design.
    void Watch() { watching_ = true; }
    int MissedCount() const { return missed_; }

private:
    static std::size_t Index(const DrawVariant& v);
    void Missed(const DrawVariant& v);
    static constexpr std::size_t kVariants =
        static_cast<std::size_t>(kPrograms * kDrawStates * kTextureShapes * kTextureShapes);
    std::bitset<kVariants> warmed_, drawn_;
    int missed_ = 0;
    bool watching_ = false;
};

std::string Describe(const DrawVariant& v);

}  // namespace platform
