// First gems: an octahedron cut inside a lumpy rock. Simple, but with
// normals and texture coordinates everywhere, as the cutter expects.
#include "gems.h"

#include <cmath>


namespace content {
namespace {

using platform::Vector2;
using platform::Vector3;

// Unshared, flat-shaded triangles from a position list and index triples.
std::shared_ptr<platform::Mesh> FlatMesh(const std::string& name, const std::vector<Vector3>& p,
                                         const std::vector<int>& tris) {
    std::vector<Vector3> pos, nrm;
    std::vector<Vector2> uv;
    std::vector<int> idx;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        Vector3 a = p[tris[i]], b = p[tris[i + 1]], c = p[tris[i + 2]];
        Vector3 n = Vector3::Cross(b - a, c - a).Normalized();
        for (Vector3 v : {a, b, c}) {
            idx.push_back(static_cast<int>(pos.size()));
            pos.push_back(v);
            nrm.push_back(n);
            Vector3 d = v.Normalized();
            uv.push_back({0.5f + std::atan2(d.z, d.x) / 6.2831853f, 0.5f + std::asin(std::fmax(-1.f, std::fmin(1.f, d.y))) / 3.1415927f});
        }
    }
    auto m = std::make_shared<platform::Mesh>(name);
    m->SetPositions(std::move(pos));
    m->SetNormals(std::move(nrm));
    m->SetUvs(std::move(uv));
    m->SetSubmeshCount(2);
    m->SetSubmesh(0, std::move(idx));
    return m;
}

std::shared_ptr<platform::Mesh> Octahedron(const std::string& name, Vector3 r) {
    std::vector<Vector3> p{{r.x, 0, 0}, {-r.x, 0, 0}, {0, r.y, 0}, {0, -r.y, 0}, {0, 0, r.z}, {0, 0, -r.z}};
    // Wound so the cross product of the first two edges points outwards.
    std::vector<int> t{0, 4, 2, 4, 1, 2, 1, 5, 2, 5, 0, 2, 4, 0, 3, 1, 4, 3, 5, 1, 3, 0, 5, 3};
    for (std::size_t i = 0; i < t.size(); i += 3) std::swap(t[i + 1], t[i + 2]);
    return FlatMesh(name, p, t);
}

std::shared_ptr<platform::Mesh> Rock(const std::string& name, float radius, std::uint32_t seed) {
    // A subdivided octahedron pushed out to a noisy sphere.
    std::vector<Vector3> p{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<int> t{0, 2, 4, 4, 2, 1, 1, 2, 5, 5, 2, 0, 0, 4, 3, 4, 1, 3, 1, 5, 3, 5, 0, 3};
    for (int level = 0; level < 4; ++level) {
        std::vector<int> next;
        for (std::size_t i = 0; i < t.size(); i += 3) {
            int a = t[i], b = t[i + 1], c = t[i + 2];
            auto mid = [&](int u, int v) {
                p.push_back(((p[u] + p[v]) * 0.5f).Normalized());
                return static_cast<int>(p.size()) - 1;
            };
            int ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
            next.insert(next.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
        }
        t = std::move(next);
    }
    // The noise depends on the direction only: midpoints were made per
    // triangle, and equal points must move alike or the rock would crack.
    float phase = static_cast<float>(seed);
    for (Vector3& v : p) {
        Vector3 d = v.Normalized();
        float bumps = 0.12f * std::sin(d.x * 5.1f + phase) * std::cos(d.z * 4.3f) + 0.05f * std::sin(d.y * 9.f + phase);
        v = d * (radius * (1.f + bumps));
    }
    return FlatMesh(name, p, t);
}

}  // namespace

const std::vector<GemShapes>& GemCatalog() {
    static const std::vector<GemShapes> gems = [] {
        std::vector<GemShapes> g;
        g.push_back({"Ruby", Rock("Ruby Stone", 0.95f, 11), Octahedron("Ruby Clean", {0.55f, 0.7f, 0.55f}),
                     Octahedron("Ruby Inner", {0.3f, 0.4f, 0.3f}), platform::Color::Hex(0xe0245e)});
        g.push_back({"Sapphire", Rock("Sapphire Stone", 1.0f, 23), Octahedron("Sapphire Clean", {0.6f, 0.6f, 0.6f}),
                     Octahedron("Sapphire Inner", {0.32f, 0.32f, 0.32f}), platform::Color::Hex(0x2f6fe0)});
        return g;
    }();
    return gems;
}

}  // namespace content
