// The painter only visits pixels near each shape; this compares it with a
// plain painter that visits every pixel of the canvas, on shapes that sit
// inside, across the edges and wholly outside the canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "content/ui/sprites.h"

namespace {

using platform::Color;

// Every pixel, straight from the shapes' distances.
class PlainCanvas {
public:
    // Pixels lie row by row, with x + y * w as the index, the layout the final comparison expects
    // from the texture.
    PlainCanvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h)) {}
    // Coverage is asked at pixel centres, hence the added halves: pixel 0 is sampled at 0.5.
    void Shape(Color c, const std::function<float(float, float)>& coverage) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) Blend(x, y, c, coverage(x + 0.5f, y + 0.5f));
    }
    const std::vector<platform::Color32>& Pixels() const { return px_; }

private:
    // Lays the colour over what is there, with straight (not premultiplied) alpha. The result is
    // rounded to bytes after each shape, so both painters must be given the same shapes in the
    // same order.
    void Blend(int x, int y, Color c, float coverage) {
        if (coverage <= 0) return;
        // From here coverage includes the colour's own alpha: half covered at alpha 0.8 gives 0.4.
        coverage = std::min(coverage, 1.f) * c.a;
        platform::Color32& p = px_[static_cast<std::size_t>(x + y * w_)];
        Color d = platform::ToColor(p);
        float a = coverage + d.a * (1 - coverage);
        // Nothing visible results, and mix would divide by zero.
        if (a <= 0) return;
        // Weights both colours by their share of the final alpha. Over an empty pixel d.a is 0, so
        // the new colour comes through unchanged instead of darkened by the emptiness.
        auto mix = [&](float s, float dd) { return (s * coverage + dd * d.a * (1 - coverage)) / a; };
        p = platform::ToColor32({mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), a});
    }
    int w_, h_;
    std::vector<platform::Color32> px_;
};

// Turns a signed distance, negative inside, into an edge one pixel wide: -0.5 gives full coverage,
// 0 gives half, 0.5 gives none.
float Cover(float dist) { return std::clamp(0.5f - dist, 0.f, 1.f); }

TEST(Painter, MatchesAPainterThatVisitsEveryPixel) {
    // Unequal sides, so that mixing up width and height would show.
    const int w = 40, h = 32;
    content::Painter fast(w, h);
    PlainCanvas plain(w, h);
    struct DiscCase {
        float cx, cy, r;
    };
    // Inside, over each edge, in a corner, and wholly off the canvas.
    for (DiscCase d : std::vector<DiscCase>{{20, 16, 7.3f}, {-2, 10, 6}, {38.5f, 30, 5}, {70, 70, 4}, {20, -5, 5.6f}}) {
        Color c(0.9f, 0.3f, 0.1f, 0.8f);
        fast.Disc(d.cx, d.cy, d.r, c);
        plain.Shape(c, [d](float x, float y) { return Cover(std::hypot(x - d.cx, y - d.cy) - d.r); });
        // The ring is moved 3 to the right and overlaps its disc, which tests blending over
        // painted pixels too. Its thickness of 2.5 reaches 1.25 to either side of the radius.
        fast.Ring(d.cx + 3, d.cy, d.r, 2.5f, Color(0.1f, 0.6f, 0.9f, 1));
        plain.Shape(Color(0.1f, 0.6f, 0.9f, 1),
                    [d](float x, float y) { return Cover(std::fabs(std::hypot(x - d.cx - 3, y - d.cy) - d.r) - 1.25f); });
    }
    struct BoxCase {
        float x0, y0, x1, y1, r;
    };
    // The first box is inside, the second leaves at the left and at the high y edge, the third at
    // the right.
    for (BoxCase b : std::vector<BoxCase>{{4, 4, 20, 12, 3}, {-6, 20, 12, 40, 5}, {30.2f, 1.7f, 44, 9.1f, 2.2f}}) {
        Color c(0.2f, 0.8f, 0.3f, 0.6f);
        fast.RoundedBox(b.x0, b.y0, b.x1, b.y1, b.r, c);
        plain.Shape(c, [b](float x, float y) {
            float cx = (b.x0 + b.x1) * 0.5f, cy = (b.y0 + b.y1) * 0.5f;
            // Folds the point into one quarter and measures from the box shrunk by its corner
            // radius. For the first box at (19.5, 8.5), qx is 7.5 - 5 = 2.5 and qy is 0.5 - 1 =
            // -0.5, so the distance is 2.5 - 3 = -0.5: fully covered.
            float qx = std::fabs(x - cx) - ((b.x1 - b.x0) * 0.5f - b.r), qy = std::fabs(y - cy) - ((b.y1 - b.y0) * 0.5f - b.r);
            return Cover(std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - b.r);
        });
    }
    struct LineCase {
        float x0, y0, x1, y1, t;
    };
    // The last line starts and ends at one point and must come out as a round dot of diameter 5.
    for (LineCase l : std::vector<LineCase>{{2, 2, 38, 30, 3}, {35, -4, 45, 20, 4.5f}, {10, 10, 10, 10, 5}}) {
        Color c(1, 1, 1, 0.9f);
        fast.Line(l.x0, l.y0, l.x1, l.y1, l.t, c);
        plain.Shape(c, [l](float x, float y) {
            float dx = l.x1 - l.x0, dy = l.y1 - l.y0, len2 = dx * dx + dy * dy;
            float px = x - l.x0, py = y - l.y0;
            // The nearest place on the line, from 0 at its start to 1 at its end; the clamp gives
            // round ends. A line of no length would divide by zero, so it uses its start.
            float s = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.f, 1.f) : 0.f;
            return Cover(std::hypot(px - s * dx, py - s * dy) - l.t * 0.5f);
        });
    }
    auto fastPixels = fast.ToSprite("test")->texture->Raw();
    const auto& plainPixels = plain.Pixels();
    ASSERT_EQ(fastPixels.size(), plainPixels.size());
    // Holds the largest difference in any channel of any pixel, after the shapes have all been
    // laid over each other.
    int worst = 0;
    for (std::size_t i = 0; i < fastPixels.size(); ++i)
        for (auto [a, b] : {std::pair{fastPixels[i].r, plainPixels[i].r}, std::pair{fastPixels[i].g, plainPixels[i].g},
                            std::pair{fastPixels[i].b, plainPixels[i].b}, std::pair{fastPixels[i].a, plainPixels[i].a}})
            worst = std::max(worst, std::abs(static_cast<int>(a) - static_cast<int>(b)));
    // A square root in place of hypot may round a coverage one step apart.
    EXPECT_LE(worst, 1);
}

TEST(Painter, StarKeepsItsSixteenSamplesPerPixel) {
    content::Painter p(24, 24);
    p.Star(12, 12, 10, 4, Color(1, 0.8f, 0.2f, 1));
    // Plain even-odd test of the same outline, sample by sample.
    float vx[10], vy[10];
    // Ten corners 36 degrees apart, alternating between radius 10 and 4. Corner 0 is at 90
    // degrees, (12, 22).
    for (int i = 0; i < 10; ++i) {
        float a = 3.14159265f / 2 + i * 3.14159265f / 5;
        float r = (i % 2 == 0) ? 10.f : 4.f;
        vx[i] = 12 + r * std::cos(a);
        vy[i] = 12 + r * std::sin(a);
    }
    const auto& px = p.ToSprite("star")->texture->Raw();
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // Four by four samples at the middles of sixteenths of the pixel: offsets
                    // 0.125, 0.375, 0.625 and 0.875.
                    float qx = x + (sx + 0.5f) / 4, qy = y + (sy + 0.5f) / 4;
                    // Flips at each edge crossed on the way towards larger x; an odd count means
                    // inside. Starting j at 9 closes the outline, and a level edge fails the first
                    // comparison before its zero height could divide.
                    bool in = false;
                    for (int i = 0, j = 9; i < 10; j = i++)
                        if ((vy[i] > qy) != (vy[j] > qy) && qx < (vx[j] - vx[i]) * (qy - vy[i]) / (vy[j] - vy[i]) + vx[i])
                            in = !in;
                    hits += in;
                }
            // The star's colour is opaque and the canvas was empty, so alpha is the share of
            // samples hit: 8 of 16 gives 0.5. No tolerance is allowed here.
            EXPECT_EQ(px[static_cast<std::size_t>(x + y * 24)].a, platform::ToByte(hits / 16.f)) << x << "," << y;
        }
}

}  // namespace
