/*
 * Compares two RGBA pictures pixel by pixel and gathers a count, a bounding box and a picture of
 * the differences, which can then be put into words or written as a PNG. ComparePictures only
 * measures; passing or failing is left to PictureDifference::Within. The stb define below compiles
 * the library's code into this source file, so no other one linked with it may define it too.
 */
#include "picture_compare.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace window_testing {

std::string PictureDifference::Describe() const {
    std::ostringstream s;
    if (!sameSize) {
        s << "the pictures differ in size";
        return s.str();
    }
    s << differing << " of " << total << " pixels differ (" << std::setprecision(3) << 100.0 * static_cast<double>(differing) /
         static_cast<double>(std::max(total, 1LL)) << "%)";
    if (differing > 0)
        s << ", within x " << left << ".." << right << ", y " << top << ".." << bottom << " (from the top left)";
    return s.str();
}

PictureDifference ComparePictures(const Image& actual, const Image& reference, const PictureTolerance& t) {
    PictureDifference d;
    // An empty picture counts as a size mismatch; otherwise 0 of 0 pixels would pass as within
    // tolerance.
    if (actual.width != reference.width || actual.height != reference.height || actual.rgba.empty()) {
        d.sameSize = false;
        return d;
    }
    d.total = static_cast<long long>(actual.width) * actual.height;
    d.diff.width = actual.width;
    d.diff.height = actual.height;
    d.diff.rgba.resize(actual.rgba.size());
    // Starting past the far edge, with right and bottom at -1, lets the first differing pixel set
    // all four sides.
    d.left = actual.width;
    d.top = actual.height;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            const unsigned char* a = actual.At(x, y);
            const unsigned char* r = reference.At(x, y);
            bool off = false;
            // Alpha is not compared. With a tolerance of 16, a channel off by 16 passes and 17
            // counts.
            for (int c = 0; c < 3; ++c) off = off || std::abs(a[c] - r[c]) > t.channel;
            unsigned char* out = &d.diff.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(actual.width) +
                                               static_cast<std::size_t>(x)) * 4];
            if (off) {
                ++d.differing;
                d.left = std::min(d.left, x);
                d.right = std::max(d.right, x);
                d.top = std::min(d.top, y);
                d.bottom = std::max(d.bottom, y);
                out[0] = 255, out[1] = 0, out[2] = 255;
            } else {
                // A faint grey copy of the reference, so the magenta shows where it is.
                int grey = (r[0] * 3 + r[1] * 6 + r[2]) / 10;
                // Grey 0..255 is squeezed into 160..255.
                out[0] = out[1] = out[2] = static_cast<unsigned char>(160 + grey * 95 / 255);
            }
            out[3] = 255;
        }
    if (d.differing == 0) d.left = d.top = 0;
    return d;
}

bool SavePng(const std::string& path, const Image& image) {
    // The flip setting is global to stb, so it is set before each write to keep the top row first.
    stbi_flip_vertically_on_write(0);
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

}  // namespace window_testing
