/*
 * Pixels live in a CPU array, row after row, and are converted between Color and Color32 on the
 * way in and out. Writes grow one dirty rectangle through Touch; Apply moves it to applied_,
 * clears it and raises the version.
 */
#include "platform/graphics/texture.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

// Sizes below 1 become 1, so there is at least one pixel and GetPixel's clamp range is valid.
Texture::Texture(int width, int height, std::string name)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), name_(std::move(name)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)),
      dirty_{0, 0, width_, height_} {}

std::vector<Color> Texture::GetPixels() const {
    std::vector<Color> out(pixels_.size());
    for (std::size_t i = 0; i < pixels_.size(); ++i) out[i] = ToColor(pixels_[i]);
    return out;
}

void Texture::SetPixels(const std::vector<Color>& pixels) {
    if (pixels.size() != pixels_.size())
        throw std::invalid_argument("Texture::SetPixels: " + std::to_string(pixels.size()) + " pixels for a " +
                                    std::to_string(width_) + "x" + std::to_string(height_) + " texture");
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels_[i] = ToColor32(pixels[i]);
    Touch({0, 0, width_, height_});
}

void Texture::SetPixelsRect(const std::vector<Color>& full, PixelRect r) {
    if (full.size() != pixels_.size()) throw std::invalid_argument("Texture::SetPixelsRect: array size mismatch");
    // The rectangle is clipped to the texture: x = -2 with width 5 writes columns 0 to 2.
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    int x1 = std::min(r.x + r.width, width_), y1 = std::min(r.y + r.height, height_);
    if (x1 <= x0 || y1 <= y0) return;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // One index serves both arrays because `full` covers the whole texture, not just the
            // rectangle.
            std::size_t k = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
            pixels_[k] = ToColor32(full[k]);
        }
    Touch({x0, y0, x1 - x0, y1 - y0});
}

Color Texture::GetPixel(int x, int y) const {
    // Reads outside the texture return the nearest edge pixel, whereas SetPixel ignores such
    // writes.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return ToColor(pixels_[static_cast<std::size_t>(x + y * width_)]);
}

void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(x + y * width_)] = ToColor32(c);
    Touch({x, y, 1, 1});
}

void Texture::Touch(PixelRect r) {
    // An empty rectangle is replaced, not merged, since its zero corner would stretch the union to
    // the origin.
    if (dirty_.Empty()) {
        dirty_ = r;
        return;
    }
    // The union covers the gap too: {2, 2, 1, 1} and {5, 4, 1, 1} give {2, 2, 4, 3}.
    int x0 = std::min(dirty_.x, r.x), y0 = std::min(dirty_.y, r.y);
    int x1 = std::max(dirty_.x + dirty_.width, r.x + r.width);
    int y1 = std::max(dirty_.y + dirty_.height, r.y + r.height);
    dirty_ = {x0, y0, x1 - x0, y1 - y0};
}

void Texture::Apply() {
    // At version 0 the whole picture counts as applied, whatever was touched.
    applied_ = version_ == 0 ? PixelRect{0, 0, width_, height_} : dirty_;
    dirty_ = {};
    ++version_;
}

std::shared_ptr<Sprite> Sprite::Whole(std::shared_ptr<Texture> t, std::string name) {
    // The size is read before `t` is moved away; `t` must not be null.
    PixelRect r{0, 0, t->Width(), t->Height()};
    return std::make_shared<Sprite>(std::move(t), r, Vector2{0.5f, 0.5f}, std::move(name));
}

}  // namespace platform
