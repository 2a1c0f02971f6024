// RGBA colour of four floats in 0..1, and the 8-bit form textures store.
#pragma once

#include <cstdint>

namespace platform {

// Channels are not clamped here: operator* can take them, alpha included, outside 0..1, and ToByte
// limits them on conversion. The default is transparent, while three values give an opaque colour.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }

    // From a 0xRRGGBB literal, opaque.
    static constexpr Color Hex(std::uint32_t rgb, float alpha = 1.f) {
        // 0xFF8000 gives r = 255/255 = 1, g = 128/255, about 0.502, and b = 0.
        return {((rgb >> 16) & 0xff) / 255.f, ((rgb >> 8) & 0xff) / 255.f, (rgb & 0xff) / 255.f, alpha};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Color32&) const = default;
};

inline std::uint8_t ToByte(float v) {
    if (!(v > 0.f)) return 0;  // also NaN
    if (v >= 1.f) return 255;
    // Adding 0.5 rounds to nearest: 0.5 becomes 128, not 127. It also lets a byte survive ToColor
    // and back unchanged.
    return static_cast<std::uint8_t>(v * 255.f + 0.5f);
}
inline Color32 ToColor32(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
inline Color ToColor(Color32 c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }

}  // namespace platform
