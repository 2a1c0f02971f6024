// BVH over triangles ordered along a Morton curve of their centroids, cut
// in halves down to leaves of up to four triangles.
// Ray traversal visits the nearer child first and prunes by the best hit so
// far; the box query stops at the first touching triangle.
#include "platform/engine/physics/physics_bvh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {
namespace {

constexpr int kLeafSize = 4;

Vector3 Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vector3 Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
float Axis(Vector3 v, int a) { return a == 0 ? v.x : (a == 1 ? v.y : v.z); }

// Entry distance of the ray into the box, or +inf when it misses within maxT.
float SlabEnter(Vector3 lo, Vector3 hi, Vector3 o, Vector3 inv, float maxT) {
    float t0 = 0, t1 = maxT;
    for (int a = 0; a < 3; ++a) {
        float ia = Axis(inv, a), oa = Axis(o, a);
        float n = (Axis(lo, a) - oa) * ia, f = (Axis(hi, a) - oa) * ia;
        if (std::isnan(n) || std::isnan(f)) {
            // Parallel to this slab (0 * inf): inside or out, for the whole ray.
            if (oa < Axis(lo, a) || oa > Axis(hi, a)) return std::numeric_limits<float>::infinity();
            continue;
        }
        if (n > f) std::swap(n, f);
        t0 = std::max(t0, n);
        t1 = std::min(t1, f);
        if (t0 > t1) return std::numeric_limits<float>::infinity();
    }
    return t0;
}

// Möller-Trumbore, both faces.
bool RayTriangle(Vector3 o, Vector3 d, const Vector3* c, float& t, float& u, float& v) {
    Vector3 e1 = c[1] - c[0], e2 = c[2] - c[0];
    Vector3 p = Vector3::Cross(d, e2);
    float det = Vector3::Dot(e1, p);
    if (std::fabs(det) < 1e-12f) return false;
    float inv = 1.f / det;
    Vector3 s = o - c[0];
    u = Vector3::Dot(s, p) * inv;
    if (u < 0.f || u > 1.f) return false;
    Vector3 q = Vector3::Cross(s, e1);
    v = Vector3::Dot(d, q) * inv;
    if (v < 0.f || u + v > 1.f) return false;
    t = Vector3::Dot(e2, q) * inv;
    return t >= 0.f;
}

Vector3 BoxHalfExtent(const Parallelepiped& b) {
    Vector3 h{};
    for (const Vector3& a : b.axis) h += Vector3{std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)};
    return h;
}

}  // namespace

bool TriangleTouchesBox(const Vector3 tri[3], const Parallelepiped& box) {
    const Vector3* a = box.axis;
    Vector3 v[3] = {tri[0] - box.center, tri[1] - box.center, tri[2] - box.center};
    Vector3 edges[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
    auto separated = [&](Vector3 l) {
        float r = std::fabs(Vector3::Dot(a[0], l)) + std::fabs(Vector3::Dot(a[1], l)) + std::fabs(Vector3::Dot(a[2], l));
        float p0 = Vector3::Dot(v[0], l), p1 = Vector3::Dot(v[1], l), p2 = Vector3::Dot(v[2], l);
        float lo = std::min({p0, p1, p2}), hi = std::max({p0, p1, p2});
        // A little slack so that rounding never separates shapes that touch.
        float eps = 1e-6f * (r + std::fabs(lo) + std::fabs(hi));
        return lo > r + eps || hi < -r - eps;
    };
    // Box faces, the triangle's plane, then every edge pair. A zero axis
    // (parallel edges, a flat box) never separates, as it should not.
    if (separated(Vector3::Cross(a[1], a[2])) || separated(Vector3::Cross(a[2], a[0])) ||
        separated(Vector3::Cross(a[0], a[1])))
        return false;
    if (separated(Vector3::Cross(edges[0], edges[1]))) return false;
    for (const Vector3& e : edges)
        for (int i = 0; i < 3; ++i)
            if (separated(Vector3::Cross(e, a[i]))) return false;
    return true;
}

TriangleBvh::TriangleBvh(const Mesh& mesh) : source(&mesh), version(mesh.Version()) {
    const auto& pos = mesh.Positions();
    std::vector<int> all = mesh.AllTriangles();
    corners_.reserve(all.size());
    indices_.reserve(all.size());
    for (std::size_t i = 0; i + 2 < all.size(); i += 3) {
        bool ok = true;
        for (int k = 0; k < 3; ++k)
            if (all[i + k] < 0 || static_cast<std::size_t>(all[i + k]) >= pos.size()) ok = false;
        // A broken index keeps its slot (triangle numbers stay those of the
        // mesh) but becomes a point at infinity that nothing ever touches.
        for (int k = 0; k < 3; ++k) {
            corners_.push_back(ok ? pos[static_cast<std::size_t>(all[i + k])]
                                  : Vector3{std::numeric_limits<float>::max(), 0, 0});
            indices_.push_back(ok ? all[i + k] : 0);
        }
    }
    int n = static_cast<int>(TriangleCount());
    std::vector<Item> items(static_cast<std::size_t>(n));
    const float big = std::numeric_limits<float>::max();
    Vector3 clo{big, big, big}, chi = -clo;
    for (int t = 0; t < n; ++t) {
        const Vector3* c = Corners(t);
        Vector3 m = (c[0] + c[1] + c[2]) / 3.f;
        items[static_cast<std::size_t>(t)] = {m, t};
        clo = Min(clo, m);
        chi = Max(chi, m);
    }
    SortAlongCurve(items, clo, chi);
    nodes_.reserve(static_cast<std::size_t>(std::max(1, 2 * n / kLeafSize + 1)));
    if (n > 0) Build(0, n, items);
    order_.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order_[static_cast<std::size_t>(i)] = items[static_cast<std::size_t>(i)].triangle;
}

// Orders the triangles along a Morton curve through their centroids (10 bits
// per axis, radix sorted), so that any run of neighbours is a compact patch.
void TriangleBvh::SortAlongCurve(std::vector<Item>& items, Vector3 lo, Vector3 hi) {
    auto spread = [](std::uint32_t v) {  // 10 bits to every third of 30
        v = (v | (v << 16)) & 0x030000FFu;
        v = (v | (v << 8)) & 0x0300F00Fu;
        v = (v | (v << 4)) & 0x030C30C3u;
        v = (v | (v << 2)) & 0x09249249u;
        return v;
    };
    Vector3 ext = hi - lo;
    auto quant = [](float x, float l, float e) {
        float f = e > 0 ? (x - l) / e : 0.f;
        return static_cast<std::uint32_t>(std::clamp(f, 0.f, 1.f) * 1023.f);
    };
    std::vector<std::uint32_t> keys(items.size()), keys2(items.size());
    std::vector<Item> tmp(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Vector3& c = items[i].centroid;
        keys[i] = spread(quant(c.x, lo.x, ext.x)) | (spread(quant(c.y, lo.y, ext.y)) << 1) |
                  (spread(quant(c.z, lo.z, ext.z)) << 2);
    }
    for (int shift = 0; shift < 32; shift += 8) {
        std::size_t count[257] = {};
        for (std::uint32_t k : keys) ++count[((k >> shift) & 0xffu) + 1];
        for (int b = 0; b < 256; ++b) count[b + 1] += count[b];
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::size_t to = count[(keys[i] >> shift) & 0xffu]++;
            tmp[to] = items[i];
            keys2[to] = keys[i];
        }
        items.swap(tmp);
        keys.swap(keys2);
    }
}

// Halves runs of the curve order; node boxes are made bottom-up (a leaf
// from its corners, an inner node from its children).
int TriangleBvh::Build(int first, int count, std::vector<Item>& items) {
    int id = static_cast<int>(nodes_.size());
    nodes_.push_back({});
    if (count <= kLeafSize) {
        const float big = std::numeric_limits<float>::max();
        Vector3 lo{big, big, big}, hi = -lo;
        for (int i = first; i < first + count; ++i) {
            const Vector3* c = Corners(items[static_cast<std::size_t>(i)].triangle);
            for (int k = 0; k < 3; ++k) {
                lo = Min(lo, c[k]);
                hi = Max(hi, c[k]);
            }
        }
        Node& leaf = nodes_[static_cast<std::size_t>(id)];
        leaf.lo = lo;
        leaf.hi = hi;
        leaf.first = first;
        leaf.count = count;
        return id;
    }
    int half = count / 2;
    int left = Build(first, half, items);
    int right = Build(first + half, count - half, items);
    Node& node = nodes_[static_cast<std::size_t>(id)];
    const Node& l = nodes_[static_cast<std::size_t>(left)];
    const Node& r = nodes_[static_cast<std::size_t>(right)];
    node.lo = Min(l.lo, r.lo);
    node.hi = Max(l.hi, r.hi);
    node.left = left;
    node.right = right;
    return id;
}

bool TriangleBvh::Raycast(Vector3 o, Vector3 d, float maxDistance, BvhRayHit& hit) const {
    if (nodes_.empty()) return false;
    Vector3 inv{1.f / d.x, 1.f / d.y, 1.f / d.z};
    float best = maxDistance;
    bool found = false;
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = nodes_[static_cast<std::size_t>(stack[--top])];
        if (SlabEnter(n.lo, n.hi, o, inv, best) == std::numeric_limits<float>::infinity()) continue;
        if (n.count > 0) {
            for (int i = n.first; i < n.first + n.count; ++i) {
                int t = order_[static_cast<std::size_t>(i)];
                float dist, u, v;
                if (RayTriangle(o, d, Corners(t), dist, u, v) && dist <= best) {
                    best = dist;
                    hit = {dist, t, u, v};
                    found = true;
                }
            }
            continue;
        }
        const Node& l = nodes_[static_cast<std::size_t>(n.left)];
        const Node& r = nodes_[static_cast<std::size_t>(n.right)];
        float tl = SlabEnter(l.lo, l.hi, o, inv, best), tr = SlabEnter(r.lo, r.hi, o, inv, best);
        // Push the farther child first so the nearer one is searched first.
        if (tl <= tr) {
            if (tr != std::numeric_limits<float>::infinity() && top < 64) stack[top++] = n.right;
            if (tl != std::numeric_limits<float>::infinity() && top < 64) stack[top++] = n.left;
        } else {
            if (tl != std::numeric_limits<float>::infinity() && top < 64) stack[top++] = n.left;
            if (tr != std::numeric_limits<float>::infinity() && top < 64) stack[top++] = n.right;
        }
    }
    return found;
}

bool TriangleBvh::Overlaps(const Parallelepiped& box) const {
    if (nodes_.empty()) return false;
    Vector3 h = BoxHalfExtent(box);
    Vector3 blo = box.center - h, bhi = box.center + h;
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = nodes_[static_cast<std::size_t>(stack[--top])];
        if (n.hi.x < blo.x || n.lo.x > bhi.x || n.hi.y < blo.y || n.lo.y > bhi.y || n.hi.z < blo.z || n.lo.z > bhi.z)
            continue;
        if (n.count > 0) {
            for (int i = n.first; i < n.first + n.count; ++i)
                if (TriangleTouchesBox(Corners(order_[static_cast<std::size_t>(i)]), box)) return true;
            continue;
        }
        if (top + 2 <= 64) {
            stack[top++] = n.left;
            stack[top++] = n.right;
        }
    }
    return false;
}

}  // namespace platform
