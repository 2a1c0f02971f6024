// glintora-sheet: screenshots side by side in one PNG, a caption row of the
// screens' names on top and a label in front of every row, so a before and
// an after of the look can be read screen by screen.
//
//   glintora-sheet [--cell-height N] [--crop X,Y,W,H] OUT.png --row LABEL FILE... [--row LABEL FILE...]
//
// --crop keeps the same part of every picture (pixels, from the top left),
// for a close look at one widget before and after at full resolution.
// A column's caption is the name of its first picture without the folder
// and ".png". A FILE that does not exist keeps its place as a grey, crossed
// cell, so an older build that cannot reach a screen leaves a gap instead
// of shifting the rest of its row.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pixel_font.h"

namespace fs = std::filesystem;

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // three bytes a pixel, rows top first
};

struct Cell {
    std::string path, name;
    Image image;  // empty when the file is missing or unreadable
};

struct Row {
    std::string label;
    std::vector<Cell> cells;
};

constexpr unsigned char kBackground[3] = {28, 28, 32};
constexpr unsigned char kMissing[3] = {70, 70, 76};
constexpr unsigned char kText[3] = {236, 236, 236};

bool Load(const std::string& path, Image& out) {
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &out.width, &out.height, &channels, 3);
    if (!data) return false;
    out.rgb.assign(data, data + static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
    stbi_image_free(data);
    return true;
}

// Byte offset of pixel (x, y) in rows of three bytes a pixel.
std::size_t At(int x, int y, int width) {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
}

struct Box {
    int x = 0, y = 0, width = 0, height = 0;  // width 0: the whole picture
};

bool ParseBox(const char* text, Box& out) {
    return std::sscanf(text, "%d,%d,%d,%d", &out.x, &out.y, &out.width, &out.height) == 4 && out.x >= 0 &&
           out.y >= 0 && out.width > 0 && out.height > 0;
}

// The part of `in` inside `box`, cut to the picture's edges.
Image Cropped(const Image& in, const Box& box) {
    if (box.width == 0) return in;
    Image out;
    const int x0 = std::min(box.x, in.width), y0 = std::min(box.y, in.height);
    out.width = std::min(box.width, in.width - x0);
    out.height = std::min(box.height, in.height - y0);
    if (out.width <= 0 || out.height <= 0) return {};
    out.rgb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
    for (int y = 0; y < out.height; ++y)
        std::copy_n(&in.rgb[At(x0, y0 + y, in.width)], static_cast<std::size_t>(out.width) * 3,
                    &out.rgb[At(0, y, out.width)]);
    return out;
}

// Area average when shrinking, so thin lines and text keep their weight
// instead of flickering in and out as nearest-pixel picking would.
Image Scaled(const Image& in, int height) {
    if (in.height == height || in.height == 0) return in;
    Image out;
    out.height = height;
    out.width = std::max(1, static_cast<int>(static_cast<long long>(in.width) * height / in.height));
    out.rgb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
    for (int y = 0; y < out.height; ++y) {
        const int y0 = static_cast<int>(static_cast<long long>(y) * in.height / out.height);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * in.height / out.height));
        for (int x = 0; x < out.width; ++x) {
            const int x0 = static_cast<int>(static_cast<long long>(x) * in.width / out.width);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * in.width / out.width));
            unsigned sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 3; ++c) sum[c] += in.rgb[At(sx, sy, in.width) + static_cast<std::size_t>(c)];
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 3; ++c)
                out.rgb[At(x, y, out.width) + static_cast<std::size_t>(c)] =
                    static_cast<unsigned char>((sum[c] + n / 2) / n);
        }
    }
    return out;
}

class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        Fill(0, 0, width, height, kBackground);
    }
    void Fill(int x, int y, int w, int h, const unsigned char* colour) {
        for (int yy = std::max(0, y); yy < std::min(height_, y + h); ++yy)
            for (int xx = std::max(0, x); xx < std::min(width_, x + w); ++xx)
                std::copy(colour, colour + 3, Pixel(xx, yy));
    }
    void Paste(const Image& image, int x, int y) {
        for (int yy = 0; yy < image.height; ++yy)
            for (int xx = 0; xx < image.width; ++xx)
                if (x + xx >= 0 && x + xx < width_ && y + yy >= 0 && y + yy < height_) {
                    const unsigned char* p = &image.rgb[At(xx, yy, image.width)];
                    std::copy(p, p + 3, Pixel(x + xx, y + yy));
                }
    }
    // A cross from corner to corner of a missing cell, `thickness` wide.
    void Cross(int x, int y, int w, int h, int thickness) {
        for (int i = 0; i < std::max(w, h); ++i) {
            const int yy = y + static_cast<int>(static_cast<long long>(i) * h / std::max(w, h));
            const int xa = x + static_cast<int>(static_cast<long long>(i) * w / std::max(w, h));
            const int xb = x + w - 1 - (xa - x);
            Fill(xa, yy, thickness, thickness, kBackground);
            Fill(xb, yy, thickness, thickness, kBackground);
        }
    }
    void Text(const std::string& text, int x, int y, int scale) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const unsigned char* rows = sheet::Glyph(text[i]);
            const int left = x + static_cast<int>(i) * (sheet::kGlyphWidth + 1) * scale;
            for (int r = 0; r < sheet::kGlyphHeight; ++r)
                for (int c = 0; c < sheet::kGlyphWidth; ++c)
                    if (rows[r] & (0x10 >> c)) Fill(left + c * scale, y + r * scale, scale, scale, kText);
        }
    }
    bool Save(const std::string& path) const {
        return stbi_write_png(path.c_str(), width_, height_, 3, pixels_.data(), width_ * 3) != 0;
    }

private:
    unsigned char* Pixel(int x, int y) { return &pixels_[At(x, y, width_)]; }
    int width_, height_;
    std::vector<unsigned char> pixels_;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: glintora-sheet [--cell-height N] [--crop X,Y,W,H] OUT.png --row LABEL FILE... "
                 "[--row LABEL FILE...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int cellHeight = 0;  // 0: the tallest picture's own height
    Box crop;
    std::string out;
    std::vector<Row> rows;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--cell-height" && i + 1 < argc) {
            cellHeight = std::atoi(argv[++i]);
            if (cellHeight <= 0) return Usage();
        } else if (arg == "--crop" && i + 1 < argc) {
            if (!ParseBox(argv[++i], crop)) return Usage();
        } else if (arg == "--row" && i + 1 < argc) {
            rows.push_back({argv[++i], {}});
        } else if (!rows.empty()) {
            Cell cell;
            cell.path = arg;
            cell.name = fs::path(arg).stem().string();
            rows.back().cells.push_back(std::move(cell));
        } else if (out.empty()) {
            out = arg;
        } else {
            return Usage();
        }
    }
    if (out.empty() || rows.empty()) return Usage();

    std::size_t columns = 0;
    int tallest = 0, loaded = 0;
    for (Row& row : rows) {
        columns = std::max(columns, row.cells.size());
        for (Cell& cell : row.cells)
            if (fs::exists(cell.path) && Load(cell.path, cell.image)) {
                cell.image = Cropped(cell.image, crop);
                if (cell.image.height == 0) continue;  // the box is off this picture
                tallest = std::max(tallest, cell.image.height);
                ++loaded;
            } else if (fs::exists(cell.path)) {
                std::fprintf(stderr, "glintora-sheet: %s is not a picture stb can read; left grey\n",
                             cell.path.c_str());
            }
    }
    if (loaded == 0) {
        std::fprintf(stderr,
                     "glintora-sheet: nothing to lay out: no picture could be read, or the crop is off them all\n");
        return 1;
    }
    if (cellHeight == 0) cellHeight = tallest;

    // Every picture at the same height; a column as wide as its widest one,
    // a missing one as wide as the column (or as a 9:16 phone when the whole
    // column is missing).
    std::vector<int> columnWidth(columns, 0);
    std::vector<std::string> caption(columns);
    for (Row& row : rows)
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            Cell& cell = row.cells[c];
            if (caption[c].empty()) caption[c] = cell.name;
            if (cell.image.height == 0) continue;
            cell.image = Scaled(cell.image, cellHeight);
            columnWidth[c] = std::max(columnWidth[c], cell.image.width);
        }
    for (int& w : columnWidth)
        if (w == 0) w = cellHeight * 9 / 16;

    const int scale = std::max(2, cellHeight / 160);
    const int gap = 4 * scale;
    const int captionHeight = sheet::kGlyphHeight * scale + 2 * gap;
    int labelWidth = 0;
    for (const Row& row : rows) labelWidth = std::max(labelWidth, sheet::TextWidth(row.label) * scale);
    labelWidth += 2 * gap;

    int width = labelWidth;
    for (int w : columnWidth) width += w + gap;
    const int height = captionHeight + static_cast<int>(rows.size()) * (cellHeight + gap);
    Canvas sheetCanvas(width, height);

    int x = labelWidth;
    for (std::size_t c = 0; c < columns; ++c) {
        std::string text = caption[c];
        // A caption wider than its column is cut, so it never runs into the next.
        while (!text.empty() && sheet::TextWidth(text) * scale > columnWidth[c]) text.pop_back();
        sheetCanvas.Text(text, x + (columnWidth[c] - sheet::TextWidth(text) * scale) / 2, gap, scale);
        x += columnWidth[c] + gap;
    }
    int y = captionHeight;
    for (const Row& row : rows) {
        sheetCanvas.Text(row.label, gap, y + (cellHeight - sheet::kGlyphHeight * scale) / 2, scale);
        x = labelWidth;
        for (std::size_t c = 0; c < columns; ++c) {
            const Cell* cell = c < row.cells.size() ? &row.cells[c] : nullptr;
            if (cell && cell->image.height > 0) {
                sheetCanvas.Paste(cell->image, x + (columnWidth[c] - cell->image.width) / 2, y);
            } else {
                sheetCanvas.Fill(x, y, columnWidth[c], cellHeight, kMissing);
                sheetCanvas.Cross(x, y, columnWidth[c], cellHeight, scale);
            }
            x += columnWidth[c] + gap;
        }
        y += cellHeight + gap;
    }
    if (!sheetCanvas.Save(out)) {
        std::fprintf(stderr, "glintora-sheet: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
