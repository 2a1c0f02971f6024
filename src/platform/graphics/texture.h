// 8-bit RGBA textures, bilinear and clamped when drawn; one marked
// mipmapped is drawn with its mipmaps, trilinear, so a large picture seen
// small or at a slant neither shimmers nor shows its texels. And
// sprites: a texture region with a pivot. Pixels are stored row after row
// from the bottom row: index = x + y * width.
// Apply() publishes the pixels to the renderer; it remembers the smallest
// rectangle written since the last Apply so that uploads stay small.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace platform {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};

class Texture {
public:
    Texture(int width, int height, std::string name = "Texture");

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::string& Name() const { return name_; }

    std::vector<Color> GetPixels() const;
    void SetPixels(const std::vector<Color>& pixels);  // all pixels; sizes must match
    // Writes the pixels of one rectangle, taken from a full-size array.
    void SetPixelsRect(const std::vector<Color>& fullArray, PixelRect rect);
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    const std::vector<Color32>& Raw() const { return pixels_; }
    std::vector<Color32>& MutableRaw() { return pixels_; }

    // Set before its first draw; the renderer makes the smaller levels.
    void SetMipmapped(bool on) { mipmapped_ = on; }
    bool Mipmapped() const { return mipmapped_; }

    void Apply();  // publishes the written pixels
    std::uint64_t Version() const { return version_; }
    // The region changed by the last Apply (the whole texture on the first).
    PixelRect LastAppliedRegion() const { return applied_; }

private:
    void Touch(PixelRect r);

    int width_, height_;
    std::string name_;
    std::vector<Color32> pixels_;
    PixelRect dirty_;
    PixelRect applied_;
    std::uint64_t version_ = 0;
    bool mipmapped_ = false;
};

struct Sprite {
    std::shared_ptr<Texture> texture;
    PixelRect rect;                  // region of the texture
    Vector2 pivot{0.5f, 0.5f};
    std::string name;
    Sprite() = default;
    Sprite(std::shared_ptr<Texture> t, PixelRect r, Vector2 p = {0.5f, 0.5f}, std::string n = "")
        : texture(std::move(t)), rect(r), pivot(p), name(std::move(n)) {}
    static std::shared_ptr<Sprite> Whole(std::shared_ptr<Texture> t, std::string name = "");
};

}  // namespace platform
