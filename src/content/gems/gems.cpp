// The gems of assets/gems.json. Each finished cut is a stack of rings of one
// outline (the cuts of gem_cuts.cpp) with flat facets between the rings,
// a flat table on top and a point or ridge below; the inner part is the same
// cut at a smaller size. The rough stone is a chipped, slightly lumpy rock
// that is pushed out wherever it would come closer than a margin to the cut.
// Everything comes from fixed seeds and plain arithmetic: no platform RNG.
#include "content/gems/gems.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <optional>

#include "content/gems/gem_cuts.h"
#include "content/shapes.h"
#include "content/tunables.h"
#include "platform/engine/physics/physics_bvh.h"
#include "platform/storage/disk_cached.h"
#include "platform/system/own_thread.h"

namespace content {
namespace {

using platform::Vector2;
using platform::Vector3;

constexpr float kPi = 3.14159265358979f;

// --- flat-shaded mesh assembly ---

struct Builder {
    platform::VertexList<Vector3> pos, nrm;
    platform::VertexList<Vector2> uv;
    std::vector<int> idx;
    void Tri(Vector3 a, Vector3 b, Vector3 c, Vector2 ua, Vector2 ub, Vector2 uc) {
        Vector3 n = Vector3::Cross(b - a, c - a);
        if (n.SquaredLength() < 1e-14f) return;  // no slivers without area
        n = n.Normalized();
        for (auto [p, t] : {std::pair{a, ua}, std::pair{b, ub}, std::pair{c, uc}}) {
            idx.push_back(static_cast<int>(pos.size()));
            pos.push_back(p);
            nrm.push_back(n);
            uv.push_back(t);
        }
    }
    std::shared_ptr<platform::Mesh> Make(const std::string& name) {
        return MeshOfLists(name, std::move(pos), std::move(nrm), std::move(uv), std::move(idx), 2);
    }
};

// The cut: crown and table seen from above go to the upper-left square of
// the texture, the pavilion seen from below to the upper-right square, and
// the girdle band is unrolled along the lower half. No two facets share
// texture space, so a dirt mask sits on every facet on its own.
// Points and texture coordinates of one cut at one size.
struct CutGeometry {
    const CutDesign& d;
    int n;
    float s;
    float ext;  // outline extent, for mapping the top and bottom views into their squares

    CutGeometry(const CutDesign& design, float scale) : d(design), n(design.points), s(design.size * scale), ext(0) {
        for (int k = 0; k < 4 * n; ++k) {
            Vector2 p = d.outline(static_cast<float>(k) / static_cast<float>(4 * n));
            ext = std::max({ext, std::fabs(p.x), std::fabs(p.y)});
        }
    }
    Vector3 Point(const Ring& r, int k) const {
        Vector2 p = d.outline((static_cast<float>(k) + r.offset) / static_cast<float>(n)) * r.scale;
        return Vector3{p.x * s, r.y * s, p.y * s};
    }
    Vector2 TopUv(Vector3 p) const { return Vector2{0.25f + 0.24f * p.x / (ext * s), 0.75f + 0.24f * p.z / (ext * s)}; }
    Vector2 BottomUv(Vector3 p) const { return Vector2{0.75f - 0.24f * p.x / (ext * s), 0.75f + 0.24f * p.z / (ext * s)}; }
};

// Table: a fan round its centre.
void AddTable(Builder& b, const CutGeometry& g) {
    Vector3 tableCentre{0, g.d.rings[0].y * g.s, 0};
    for (int k = 0; k < g.n; ++k) {
        Vector3 p = g.Point(g.d.rings[0], k), q = g.Point(g.d.rings[0], (k + 1) % g.n);
        b.Tri(tableCentre, p, q, g.TopUv(tableCentre), g.TopUv(p), g.TopUv(q));
    }
}

// The band between two rings: with turned rings every facet is a triangle.
void AddBand(Builder& b, const CutGeometry& g, const Ring& up, const Ring& lo, bool isGirdle, bool isCrown) {
    const int n = g.n;
    for (int k = 0; k < n; ++k) {
        Vector3 a = g.Point(up, k), bb = g.Point(up, (k + 1) % n);
        Vector3 c = g.Point(lo, k), dd = g.Point(lo, (k + 1) % n);
        auto uvOf = [&](Vector3 p, int kk, bool upper) {
            if (isGirdle) return Vector2{0.02f + 0.96f * static_cast<float>(kk) / static_cast<float>(n), upper ? 0.45f : 0.05f};
            return isCrown ? g.TopUv(p) : g.BottomUv(p);
        };
        if (lo.offset == up.offset) {
            // Step facets: a quad per step, as two triangles.
            b.Tri(a, c, bb, uvOf(a, k, true), uvOf(c, k, false), uvOf(bb, k + 1, true));
            b.Tri(bb, c, dd, uvOf(bb, k + 1, true), uvOf(c, k, false), uvOf(dd, k + 1, false));
        } else if (lo.offset > up.offset) {
            // The lower point sits between a and bb.
            Vector3 m = g.Point(lo, k);
            Vector3 prev = g.Point(up, k);
            b.Tri(prev, m, bb, uvOf(prev, k, true), uvOf(m, k, false), uvOf(bb, k + 1, true));
            Vector3 next = g.Point(lo, (k + 1) % n);
            b.Tri(bb, m, next, uvOf(bb, k + 1, true), uvOf(m, k, false), uvOf(next, k + 1, false));
        } else {
            // The upper point sits between c and dd.
            Vector3 m = g.Point(up, k);
            Vector3 l0 = g.Point(lo, k), l1 = g.Point(lo, (k + 1) % n);
            b.Tri(m, l0, l1, uvOf(m, k, true), uvOf(l0, k, false), uvOf(l1, k + 1, false));
            Vector3 mNext = g.Point(up, (k + 1) % n);
            b.Tri(m, l1, mNext, uvOf(m, k, true), uvOf(l1, k + 1, false), uvOf(mNext, k + 1, true));
        }
    }
}

// Pavilion down to the culet.
void AddPavilion(Builder& b, const CutGeometry& g) {
    const Ring& last = g.d.rings.back();
    Vector3 culet{0, g.d.culetY * g.s, 0};
    for (int k = 0; k < g.n; ++k) {
        Vector3 p = g.Point(last, k), q = g.Point(last, (k + 1) % g.n);
        b.Tri(q, p, culet, g.BottomUv(q), g.BottomUv(p), g.BottomUv(culet));
    }
}

// Faces out: the facets assume one winding; flip them all if the signed
// volume says it was the wrong one.
void FaceOutward(platform::Mesh& mesh) {
    const auto& P = mesh.Positions();
    const auto& idx = mesh.Submesh(0);
    float vol = 0;
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3)
        vol += Vector3::Dot(P[static_cast<std::size_t>(idx[i])],
                            Vector3::Cross(P[static_cast<std::size_t>(idx[i + 1])], P[static_cast<std::size_t>(idx[i + 2])]));
    if (vol < 0) {
        std::vector<int> flipped(idx);
        for (std::size_t i = 0; i + 2 < flipped.size(); i += 3) std::swap(flipped[i + 1], flipped[i + 2]);
        platform::VertexList<Vector3> normals(mesh.Normals());
        for (Vector3& v : normals) v = -v;
        mesh.SetSubmesh(0, std::move(flipped));
        mesh.SetNormals(std::move(normals));
    }
}

std::shared_ptr<platform::Mesh> BuildCut(const CutDesign& d, float scale, const std::string& name) {
    const CutGeometry g(d, scale);
    // The girdle is the first pair of neighbouring rings of equal scale.
    std::size_t girdle = 0;
    for (std::size_t i = d.rings.size() - 1; i-- > 0;)
        if (d.rings[i + 1].scale == d.rings[i].scale) girdle = i;

    Builder b;
    AddTable(b, g);
    for (std::size_t i = 0; i + 1 < d.rings.size(); ++i) AddBand(b, g, d.rings[i], d.rings[i + 1], i == girdle, i < girdle);
    AddPavilion(b, g);
    auto mesh = b.Make(name);
    FaceOutward(*mesh);
    return mesh;
}

// --- the rough stone ---

struct SplitMix {
    std::uint64_t s;
    std::uint64_t Next() {
        std::uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    float Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }  // [0, 1)
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
};

// Smooth value noise on the unit sphere's directions.
float Noise(Vector3 p, std::uint32_t seed) {
    auto hash = [seed](int x, int y, int z) {
        std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                          static_cast<std::uint32_t>(z) * 83492791u ^ seed * 2654435761u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return static_cast<float>(h & 0xffffu) / 65535.f * 2.f - 1.f;
    };
    int x0 = static_cast<int>(std::floor(p.x)), y0 = static_cast<int>(std::floor(p.y)), z0 = static_cast<int>(std::floor(p.z));
    float fx = p.x - static_cast<float>(x0), fy = p.y - static_cast<float>(y0), fz = p.z - static_cast<float>(z0);
    auto smooth = [](float t) { return t * t * (3 - 2 * t); };
    fx = smooth(fx);
    fy = smooth(fy);
    fz = smooth(fz);
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    float c[2][2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) c[i][j][k] = hash(x0 + i, y0 + j, z0 + k);
    return lerp(lerp(lerp(c[0][0][0], c[1][0][0], fx), lerp(c[0][1][0], c[1][1][0], fx), fy),
                lerp(lerp(c[0][0][1], c[1][0][1], fx), lerp(c[0][1][1], c[1][1][1], fx), fy), fz);
}

// An icosphere of 20 * 4^levels triangles with shared corners.
void Icosphere(int levels, platform::VertexList<Vector3>& p, std::vector<int>& t) {
    const float g = (1.f + std::sqrt(5.f)) / 2.f;
    p = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
         {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    for (Vector3& v : p) v = v.Normalized();
    t = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
         3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
    for (int l = 0; l < levels; ++l) {
        std::map<std::pair<int, int>, int> mids;
        auto mid = [&](int a, int b) {
            auto key = std::minmax(a, b);
            auto it = mids.find(key);
            if (it != mids.end()) return it->second;
            p.push_back(((p[static_cast<std::size_t>(a)] + p[static_cast<std::size_t>(b)]) * 0.5f).Normalized());
            int id = static_cast<int>(p.size()) - 1;
            mids[key] = id;
            return id;
        };
        std::vector<int> next;
        for (std::size_t i = 0; i < t.size(); i += 3) {
            int a = t[i], b = t[i + 1], c = t[i + 2];
            int ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
            next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        t = std::move(next);
    }
}

std::shared_ptr<platform::Mesh> BuildRock(const CutDesign& d, const platform::Mesh& clean, int levels,
                                          const std::string& name) {
    platform::VertexList<Vector3> p;
    std::vector<int> t;
    Icosphere(levels, p, t);
    SplitMix rnd{d.seed * 7919ull + 17};
    // Chips: planes that slice the ellipsoid, so the rock has broken faces.
    struct Chip {
        Vector3 n;
        float h;
    };
    std::vector<Chip> chips;
    for (int i = 0; i < 22; ++i) {
        Vector3 n{rnd.Range(-1, 1), rnd.Range(-1, 1), rnd.Range(-1, 1)};
        if (n.SquaredLength() < 0.05f) continue;
        n = n.Normalized();
        chips.push_back({n, rnd.Range(0.78f, 0.95f)});
    }
    platform::TriangleBvh cutShape(clean);
    const float margin = 0.09f;
    for (Vector3& v : p) {
        // Ellipsoid, then the chips, then a little lumpiness.
        Vector3 e{v.x * d.rockRadii.x, v.y * d.rockRadii.y, v.z * d.rockRadii.z};
        Vector3 dir = e.Normalized();
        float r = e.Length();
        for (const Chip& c : chips) {
            float dn = Vector3::Dot(dir, c.n);
            if (dn > 1e-3f) r = std::min(r, c.h * d.rockRadii.x / dn);
        }
        r *= 1.f + 0.045f * Noise(dir * 3.1f, d.seed) + 0.02f * Noise(dir * 7.3f, d.seed + 1);
        // Never closer than the margin to the cut inside.
        platform::BvhRayHit hit;
        float inside = 0;
        if (cutShape.Raycast(dir * 10.f, -dir, 10.f, hit)) inside = 10.f - hit.distance;
        v = dir * std::max(r, inside + margin);
    }
    // Smooth normals from the welded corners; spherical texture coordinates.
    platform::VertexList<Vector3> normals(p.size(), Vector3{});
    for (std::size_t i = 0; i < t.size(); i += 3) {
        Vector3 a = p[static_cast<std::size_t>(t[i])], b = p[static_cast<std::size_t>(t[i + 1])],
                c = p[static_cast<std::size_t>(t[i + 2])];
        Vector3 n = Vector3::Cross(b - a, c - a);
        for (int k = 0; k < 3; ++k) normals[static_cast<std::size_t>(t[i + k])] += n;
    }
    for (Vector3& n : normals) n = n.Normalized();
    platform::VertexList<Vector2> uvs;
    for (const Vector3& v : p) {
        Vector3 dn = v.Normalized();
        uvs.push_back({0.5f + std::atan2(dn.z, dn.x) / (2 * kPi), 0.5f + std::asin(std::clamp(dn.y, -1.f, 1.f)) / kPi});
    }
    // Faces out: cross product of the first two edges along the outward normal.
    float vol = 0;
    for (std::size_t i = 0; i < t.size(); i += 3)
        vol += Vector3::Dot(p[static_cast<std::size_t>(t[i])],
                            Vector3::Cross(p[static_cast<std::size_t>(t[i + 1])], p[static_cast<std::size_t>(t[i + 2])]));
    if (vol < 0)
        for (std::size_t i = 0; i < t.size(); i += 3) std::swap(t[i + 1], t[i + 2]);
    return MeshOfLists(name, std::move(p), std::move(normals), std::move(uvs), std::move(t), 2);
}

// The designer's gems, read once.
const std::vector<CutDesign>& Designs() {
    static const std::vector<CutDesign> designs = LoadCutDesigns(GemDesignsFile());
    return designs;
}

}  // namespace

static GemShapes MakeGemShapes(const std::string& name, int rockLevels) {
    for (const CutDesign& d : Designs())
        if (d.name == name) {
            GemShapes g;
            g.name = d.name;
            g.clean = BuildCut(d, 1.f, d.name + " Clean");
            g.inner = BuildCut(d, 0.55f, d.name + " Inner");
            g.stone = BuildRock(d, *g.clean, rockLevels, d.name + " Stone");
            g.color = d.color;
            g.rockTint = d.rockTint;
            return g;
        }
    return {};
}

namespace {

using Catalog = std::vector<GemShapes>;

void WriteCatalog(platform::ByteWriter& w, const Catalog& gems) {
    w.U32(static_cast<std::uint32_t>(gems.size()));
    for (const GemShapes& g : gems) {
        w.Text(g.name);
        for (float c : {g.color.r, g.color.g, g.color.b, g.color.a, g.rockTint.r, g.rockTint.g, g.rockTint.b}) w.F32(c);
        for (const auto* m : {g.stone.get(), g.clean.get(), g.inner.get()}) platform::WriteMesh(w, *m);
    }
}

std::optional<Catalog> ReadCatalog(platform::ByteReader& r) {
    Catalog gems(r.U32());
    if (!r.Ok() || gems.size() != Designs().size()) return std::nullopt;
    for (GemShapes& g : gems) {
        g.name = r.Text();
        g.color.r = r.F32();
        g.color.g = r.F32();
        g.color.b = r.F32();
        g.color.a = r.F32();
        g.rockTint.r = r.F32();
        g.rockTint.g = r.F32();
        g.rockTint.b = r.F32();
        g.stone = platform::ReadMesh(r);
        g.clean = platform::ReadMesh(r);
        g.inner = platform::ReadMesh(r);
        if (!r.Ok() || !g.stone || !g.clean || !g.inner) return std::nullopt;
    }
    return gems;
}

}  // namespace

std::vector<std::string> GemNames() {
    std::vector<std::string> names;
    for (const CutDesign& d : Designs()) names.push_back(d.name);
    return names;
}

std::filesystem::path GemDesignsFile() { return DefaultAssetsDir() / "gems.json"; }

// The shapes come from the code and the designer's gems file: the program's
// build id and the file's contents key them on disk.
const std::vector<GemShapes>& GemCatalog() {
    // Never destroyed: the first launch makes it on a worker that may still
    // be running while the process exits.
    static const Catalog& gems = *new Catalog(platform::DiskCached<Catalog>(
        kGemShapesEntry, platform::DesignerKey({GemDesignsFile()}, 2),
        [] {
            // The gems do not depend on each other: each is made on a thread of its own.
            std::vector<std::future<GemShapes>> making;
            for (const CutDesign& d : Designs())
                making.push_back(std::async(platform::kOwnThread, [name = d.name] { return MakeGemShapes(name, 4); }));
            Catalog g;
            for (auto& f : making) g.push_back(f.get());
            return g;
        },
        WriteCatalog, ReadCatalog));
    return gems;
}

}  // namespace content
