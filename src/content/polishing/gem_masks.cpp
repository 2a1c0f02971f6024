/*
 * Turns each gem's texture-coordinate triangles into a dirt texture of blended noise, paired with
 * a clean texture that is left as created. A mesh is rasterised to a bitmap of used pixels, noise
 * colours those pixels, and their share of the mask becomes the coverage. BuildMasks does this for
 * the gems on separate threads and collects the results in catalogue order. The game's own list
 * goes through a disk cache, whose writer and reader must agree field by field. Both public ways
 * to a full list then compare the finish points with the coverage, and throw if a step could not
 * be completed.
 */
#include "content/polishing/gem_masks.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <optional>
#include <string>

#include "content/gems/gems.h"
#include "platform/storage/disk_cached.h"
#include "platform/storage/pixel_packing.h"
#include "platform/system/own_thread.h"
#include "platform/system/settings.h"

namespace content {
namespace {

using platform::Color;
using platform::Vector2;

// Twice the signed area of the triangle a, b, p: the sign tells on which side of the line a-b the
// point lies, and 0 means on it. For a = (0,0), b = (4,0), p = (0,3) it is 4 * 3 - 0 * 0 = 12.
float Edge(Vector2 a, Vector2 b, Vector2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    // Unsigned arithmetic wraps, so large products are well defined and the same inputs give the
    // same grime on each run.
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// Smooth value noise in 0..1 on a lattice of `cell` pixels.
float Noise(float x, float y, float cell, std::uint32_t seed) {
    float fx = x / cell, fy = y / cell;
    // The shift by 4096 keeps lattice indices from -4096 upwards non-negative before they become
    // unsigned.
    auto ix = static_cast<std::uint32_t>(static_cast<int>(std::floor(fx)) + 4096);
    auto iy = static_cast<std::uint32_t>(static_cast<int>(std::floor(fy)) + 4096);
    float tx = fx - std::floor(fx), ty = fy - std::floor(fy);
    // Eases the blend so its slope is 0 at the lattice points; a plain linear one would show
    // creases along the cell borders. A quarter of the way across, 0.25 becomes 0.0625 * 2.5 =
    // 0.156.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto v = [&](std::uint32_t a, std::uint32_t b) { return static_cast<float>(Hash(a, b, seed) & 0xffff) / 65535.f; };
    float top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx;
    float bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

// `t` is not clamped: the caller's weights, 0.65 and 0.35, add up to 1, which keeps it in 0..1.
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

std::vector<bool> RasteriseUvs(const platform::Mesh& target, int width, int height) {
    // Bytes while drawing (a bit per pixel costs a read-modify-write each).
    std::vector<std::uint8_t> inside(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    const auto& uvs = target.Uvs();
    std::vector<int> tris = target.AllTriangles();
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        std::size_t i0 = static_cast<std::size_t>(tris[t]), i1 = static_cast<std::size_t>(tris[t + 1]),
                    i2 = static_cast<std::size_t>(tris[t + 2]);
        // Skips triangles that point past the coordinates, which includes a mesh with none; a
        // negative index has become a huge one by the casts above.
        if (i0 >= uvs.size() || i1 >= uvs.size() || i2 >= uvs.size()) continue;
        Vector2 a{uvs[i0].x * width, uvs[i0].y * height}, b{uvs[i1].x * width, uvs[i1].y * height},
            c{uvs[i2].x * width, uvs[i2].y * height};
        float area = Edge(a, b, c);
        // With no area the edge values are 0 for points along the triangle's line, so the test
        // below would accept pixels that no facet covers.
        if (std::fabs(area) < 1e-12f) continue;
        // The box is clipped to the mask, so coordinates outside 0..1 are cut off and do not wrap
        // round.
        int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        // Lets triangles of either winding pass the same test.
        float sign = area > 0 ? 1.f : -1.f;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                Vector2 p{x + 0.5f, y + 0.5f};
                // Zero counts as inside, so a centre on an edge shared by two facets leaves no
                // gap. In the triangle (0,0), (4,0), (0,4), pixel (1,2) has its centre at
                // (1.5,2.5), exactly on the slanted edge, and is marked.
                if (Edge(a, b, p) * sign >= 0 && Edge(b, c, p) * sign >= 0 && Edge(c, a, p) * sign >= 0)
                    inside[static_cast<std::size_t>(x + y * width)] = 1;
            }
    }
    // Grow by one pixel (8-neighbourhood).
    std::vector<std::uint8_t> grown(inside.size(), 0);
    // Reads one buffer and writes the other: growing in place would let newly marked pixels spread
    // further as the scan moves on.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!inside[static_cast<std::size_t>(x + y * width)]) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < width && ny < height)
                        grown[static_cast<std::size_t>(nx + ny * width)] = 1;
                }
        }
    return std::vector<bool>(grown.begin(), grown.end());
}

GemMasks BuildGemMasks(const platform::Mesh& target, const GemPolishing& spec) {
    const int w = spec.dirtMask.width, h = spec.dirtMask.height;
    std::vector<bool> used = RasteriseUvs(target, w, h);
    auto dirt = std::make_shared<platform::Texture>(w, h, spec.name + " Dirt");
    auto& px = dirt->MutableRaw();
    std::size_t dirty = 0;
    // Noise scales follow the mask size so the grime looks alike at any resolution.
    float coarse = static_cast<float>(w) / 10.f, fine = static_cast<float>(w) / 40.f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::size_t k = static_cast<std::size_t>(x + y * w);
            if (!used[k]) continue;
            float n1 = Noise(static_cast<float>(x), static_cast<float>(y), coarse, spec.seed);
            // The next seed gives the fine layer a pattern of its own. At a width of 512 the cells
            // are 51.2 and 12.8 pixels.
            float n2 = Noise(static_cast<float>(x), static_cast<float>(y), fine, spec.seed + 1);
            Color c = Mix(spec.dirt, spec.dirt2, 0.65f * n1 + 0.35f * n2);
            // Never fully transparent: every used pixel starts dirty.
            c.a = 0.62f + 0.33f * n2;
            px[k] = platform::ToColor32(c);
            ++dirty;
        }
    auto clean = std::make_shared<platform::Texture>(spec.cleanMask.width, spec.cleanMask.height, spec.name + " Clean");
    GemMasks m;
    m.dirt = std::move(dirt);
    m.clean = std::move(clean);
    // Counted over the whole mask, empty space included: 65536 dirty pixels of 512 x 512 give
    // 0.25.
    m.coverage = static_cast<float>(dirty) / static_cast<float>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    return m;
}

namespace {

// Only dirty pixels count, so a threshold above the dirt's share of the mask
// could never be reached.
void CheckFinishPoints(const PolishingData& data, const std::vector<GemMasks>& masks) {
    const auto& gems = GemCatalog();
    for (std::size_t i = 0; i < masks.size() && i < gems.size(); ++i) {
        // Gems without an entry in both lists are passed over here; AddPolishing checks the lists'
        // lengths against the gem templates.
        if (i >= data.referenceCleanPercentage.size() || i >= data.cleanDiffPercentage.size()) continue;
        int finishAt = data.referenceCleanPercentage[i] - data.cleanDiffPercentage[i];
        // Rounded down, so the check errs on the strict side: a reference of 40 less a difference
        // of 5 finishes at 35, and a coverage of 0.349 counts as 34 and throws.
        int dirt = static_cast<int>(masks[i].coverage * 100.f);
        if (finishAt > dirt)
            throw platform::ConfigError(data.file + ": key \"referenceCleanPercentage[" + std::to_string(i) +
                                        "]\": the step would finish at " + std::to_string(finishAt) +
                                        " % cleaned, but only " + std::to_string(dirt) + " % of gem \"" +
                                        gems[i].name + "\"'s mask is dirt");
    }
}

std::vector<GemMasks> BuildMasks(const PolishingData& data) {
    // One thread per gem: the masks do not depend on each other.
    std::vector<std::future<GemMasks>> making;
    const auto& gems = GemCatalog();
    // Stops at the shorter list; MaskReader expects this same count. The tasks hold references
    // into the catalogue and `data`, so both must stay in place until the results are collected.
    for (std::size_t i = 0; i < gems.size() && i < data.gems.size(); ++i)
        making.push_back(std::async(platform::kOwnThread,
                                    [&target = *gems[i].clean, &spec = data.gems[i]] { return BuildGemMasks(target, spec); }));
    std::vector<GemMasks> masks;
    // Collecting in launch order keeps mask i with gem i whichever thread ends first. An exception
    // from a builder comes out here.
    for (auto& f : making) masks.push_back(f.get());
    return masks;
}

using MaskList = std::vector<GemMasks>;

// The dirt masks are packed (a quarter of their size: smooth grime on empty
// space); the clean masks start empty, so only their sizes and names are kept.
void WriteMasks(platform::ByteWriter& w, const MaskList& masks) {
    // MaskReader takes the fields in exactly this order and with these types, so change the two
    // together.
    w.U32(static_cast<std::uint32_t>(masks.size()));
    for (const GemMasks& m : masks) {
        w.Text(m.dirt->Name());
        w.U32(static_cast<std::uint32_t>(m.dirt->Width()));
        w.U32(static_cast<std::uint32_t>(m.dirt->Height()));
        w.List(platform::PackPixels(m.dirt->Raw(), m.dirt->Width(), m.dirt->Height()));
        w.Text(m.clean->Name());
        w.U32(static_cast<std::uint32_t>(m.clean->Width()));
        w.U32(static_cast<std::uint32_t>(m.clean->Height()));
        w.F32(m.coverage);
    }
}

std::function<std::optional<MaskList>(platform::ByteReader&)> MaskReader(const PolishingData& data) {
    // Holds `data` by reference: it must outlive the returned function.
    return [&data](platform::ByteReader& r) -> std::optional<MaskList> {
        MaskList masks(r.U32());
        // Also guarantees that data.gems[i] exists for each mask in the loop below.
        if (!r.Ok() || masks.size() != std::min(GemCatalog().size(), data.gems.size())) return std::nullopt;
        for (std::size_t i = 0; i < masks.size(); ++i) {
            GemMasks& m = masks[i];
            const GemPolishing& spec = data.gems[i];
            std::string dirtName = r.Text();
            const auto dirtWidth = r.U32(), dirtHeight = r.U32();
            const std::vector<std::uint8_t> packed = r.List<std::uint8_t>();
            std::string cleanName = r.Text();
            int w = static_cast<int>(r.U32()), h = static_cast<int>(r.U32());
            m.coverage = r.F32();
            // Sizes must match the current polishing data, or the entry is refused. The coverage
            // test is written as a negation so that NaN fails it too.
            if (!r.Ok() || dirtWidth != static_cast<std::uint32_t>(spec.dirtMask.width) ||
                dirtHeight != static_cast<std::uint32_t>(spec.dirtMask.height) || w != spec.cleanMask.width ||
                h != spec.cleanMask.height || !(m.coverage >= 0 && m.coverage <= 1))
                return std::nullopt;
            m.dirt = std::make_shared<platform::Texture>(spec.dirtMask.width, spec.dirtMask.height, std::move(dirtName));
            if (!platform::UnpackPixels(packed.data(), packed.size(), spec.dirtMask.width, spec.dirtMask.height,
                              m.dirt->MutableRaw()))
                return std::nullopt;
            m.clean = std::make_shared<platform::Texture>(w, h, cleanName);
        }
        return masks;
    };
}

}  // namespace

std::vector<GemMasks> BuildGemMaskCatalog(const PolishingData& data) {
    // Builds afresh on each call, without the disk cache.
    std::vector<GemMasks> masks = BuildMasks(data);
    CheckFinishPoints(data, masks);
    return masks;
}

// The masks follow from the gem shapes (the program) and the polishing file.
const std::vector<GemMasks>& GameGemMasks() {
    // Never destroyed: the first launch makes it on a worker that may still
    // be running while the process exits.
    static const MaskList& masks = *new MaskList([] {
        // Runs once, on the first call; other threads calling meanwhile wait for the static to be
        // ready.
        const PolishingData& data = PolishingDataFile();
        MaskList made = platform::DiskCached<MaskList>(
            kGemMasksEntry, platform::DesignerKey({data.file}, 2), [&data] { return BuildMasks(data); }, WriteMasks,
            MaskReader(data));
        // Done outside the cached builder so that masks read back from disk are checked as well.
        // If it throws, the static stays unset and the next call tries again.
        CheckFinishPoints(data, made);
        return made;
    }());
    return masks;
}

}  // namespace content
