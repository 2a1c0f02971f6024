#include "content/shapes.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/storage/built_once.h"

namespace content {
namespace {

using platform::Vector2;
using platform::Vector3;

// Collects flat triangles of a convex part; each triangle is turned to face
// away from the part's centre, so callers need not mind the winding.
struct PartBuilder {
    Vector3 centre{};
    platform::VertexList<Vector3> pos, nrm;
    platform::VertexList<Vector2> uv;
    std::vector<int> idx;

    void Tri(Vector3 a, Vector3 b, Vector3 c) {
        Vector3 n = Vector3::Cross(b - a, c - a);
        if (Vector3::Dot(n, (a + b + c) / 3.f - centre) < 0) {
            std::swap(b, c);
            n = -n;
        }
        n = n.Normalized();
        for (Vector3 p : {a, b, c}) {
            idx.push_back(static_cast<int>(pos.size()));
            pos.push_back(p);
            nrm.push_back(n);
            uv.push_back({p.x + 0.5f, p.y + 0.5f});
        }
    }
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // A band of a round part, lit as the curve it stands for: each corner
    // keeps the normal of the surface it samples (na at a and d's angle, nb
    // at b and c's), so the band's facets do not show.
    void RoundQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 na, Vector3 nb) {
        const std::size_t first = pos.size();
        Tri(a, b, c);
        Tri(a, c, d);
        // Tri may swap corners to wind outwards; each vertex is still one of the four.
        for (std::size_t k = first; k < pos.size(); ++k)
            nrm[k] = pos[k] == a || pos[k] == d ? na : nb;
    }
    std::shared_ptr<platform::Mesh> Done(const std::string& name) {
        return MeshOfLists(name, std::move(pos), std::move(nrm), std::move(uv), std::move(idx));
    }
};

// Maps a point given in (across, across, along) onto the chosen axis.
Vector3 OnAxis(Axis axis, float a, float b, float along) {
    switch (axis) {
        case Axis::X: return {along, a, b};
        case Axis::Y: return {a, along, b};
        case Axis::Z: break;
    }
    return {a, b, along};
}

// Rings of (radius, position along the axis), capped at both ends.
std::shared_ptr<platform::Mesh> Lathe(const std::string& name, const std::vector<Vector2>& rings, Axis axis,
                                      int sides, bool roundSides = false) {
    PartBuilder b;
    constexpr float kTurn = 2.f * std::numbers::pi_v<float>;
    for (int i = 0; i < sides; ++i) {
        float a0 = kTurn * static_cast<float>(i) / static_cast<float>(sides);
        float a1 = kTurn * static_cast<float>(i + 1) / static_cast<float>(sides);
        auto at = [&](Vector2 ring, float a) { return OnAxis(axis, ring.x * std::cos(a), ring.x * std::sin(a), ring.y); };
        for (std::size_t k = 0; k + 1 < rings.size(); ++k) {
            // Centre each band on its own middle so the outward test holds on a bevel too.
            b.centre = OnAxis(axis, 0, 0, (rings[k].y + rings[k + 1].y) * 0.5f);
            if (roundSides && rings[k].x == rings[k + 1].x)
                b.RoundQuad(at(rings[k], a0), at(rings[k], a1), at(rings[k + 1], a1), at(rings[k + 1], a0),
                            OnAxis(axis, std::cos(a0), std::sin(a0), 0), OnAxis(axis, std::cos(a1), std::sin(a1), 0));
            else
                b.Quad(at(rings[k], a0), at(rings[k], a1), at(rings[k + 1], a1), at(rings[k + 1], a0));
        }
        b.centre = OnAxis(axis, 0, 0, 0);
        b.Tri(OnAxis(axis, 0, 0, rings.front().y), at(rings.front(), a0), at(rings.front(), a1));
        b.Tri(OnAxis(axis, 0, 0, rings.back().y), at(rings.back(), a0), at(rings.back(), a1));
    }
    return b.Done(name);
}

}  // namespace

std::shared_ptr<platform::Mesh> MeshOfLists(const std::string& name, platform::VertexList<Vector3> positions,
                                            platform::VertexList<Vector3> normals, platform::VertexList<Vector2> uvs,
                                            std::vector<int> triangles, int submeshCount) {
    auto m = std::make_shared<platform::Mesh>(name);
    m->SetPositions(std::move(positions));
    m->SetNormals(std::move(normals));
    m->SetUvs(std::move(uvs));
    m->SetSubmeshCount(submeshCount);
    m->SetSubmesh(0, std::move(triangles));
    return m;
}

// Every shape is built once per process and shared: nothing cuts or edits
// these meshes (the cutter always makes a new mesh for what it cuts).
std::shared_ptr<platform::Mesh> QuadMesh(const std::string& name, float w, float h) {
    return platform::BuiltOnce::Get<platform::Mesh>(platform::KeyOf("quad", name, w, h), [&] {
        float x = w / 2, y = h / 2;
        auto m = std::make_shared<platform::Mesh>(name);
        // Two triangles facing -z; v grows upwards.
        m->SetPositions({{-x, -y, 0}, {-x, y, 0}, {x, y, 0}, {-x, -y, 0}, {x, y, 0}, {x, -y, 0}});
        m->SetNormals(platform::VertexList<Vector3>(6, Vector3{0, 0, -1}));
        m->SetUvs({{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}});
        m->SetSubmeshCount(1);
        m->SetSubmesh(0, {0, 1, 2, 3, 4, 5});
        return m;
    });
}

std::shared_ptr<platform::Mesh> BoxMesh(const std::string& name, Vector3 s) {
    return platform::BuiltOnce::Get<platform::Mesh>(platform::KeyOf("box", name, s.x, s.y, s.z), [&] {
        PartBuilder b;
        float x = s.x / 2, y = s.y / 2, z = s.z / 2;
        Vector3 p[8] = {{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z}, {-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}};
        int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
        for (auto& f : faces) b.Quad(p[f[0]], p[f[1]], p[f[2]], p[f[3]]);
        return b.Done(name);
    });
}

std::shared_ptr<platform::Mesh> SlabMesh(const std::string& name, Vector3 s) {
    return platform::BuiltOnce::Get<platform::Mesh>(platform::KeyOf("slab", name, s.x, s.y, s.z), [&] {
        platform::VertexList<Vector3> pos, nrm;
        platform::VertexList<Vector2> uv;
        std::vector<int> idx, sides;
        // Each face: its normal and the two axes its picture runs along.
        const Vector3 faces[6][3] = {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                                     {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                                     {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}};
        const Vector3 half = s * 0.5f;
        for (const auto& f : faces) {
            const Vector3 n = f[0], u = f[1], v = f[2];
            const Vector3 centre = Vector3::Scale(n, half);
            const Vector3 du = Vector3::Scale(u, half), dv = Vector3::Scale(v, half);
            const int first = static_cast<int>(pos.size());
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (auto& c : corners) {
                pos.push_back(centre + du * c[0] + dv * c[1]);
                nrm.push_back(n);
                uv.push_back({0.5f + 0.5f * c[0], 0.5f + 0.5f * c[1]});
            }
            // Wound outwards, as every mesh here is.
            const bool outwards = Vector3::Dot(Vector3::Cross(u, v), n) > 0;
            std::vector<int>& list = n.y > 0.5f ? idx : sides;
            for (int k : outwards ? std::vector<int>{0, 1, 2, 0, 2, 3} : std::vector<int>{0, 2, 1, 0, 3, 2})
                list.push_back(first + k);
        }
        auto mesh = MeshOfLists(name, std::move(pos), std::move(nrm), std::move(uv), std::move(idx), 2);
        mesh->SetSubmesh(1, std::move(sides));
        return mesh;
    });
}

std::shared_ptr<platform::Mesh> FlatQuadMesh(const std::string& name) {
    return platform::BuiltOnce::Get<platform::Mesh>(platform::KeyOf("flat-quad", name), [&] {
        return MeshOfLists(name, {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}},
                           {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 2, 1, 0, 3, 2});
    });
}

std::shared_ptr<platform::Mesh> CylinderMesh(const std::string& name, float radius, float length, Axis axis,
                                             int sides, bool roundSide) {
    return platform::BuiltOnce::Get<platform::Mesh>(
        platform::KeyOf("cylinder", name, radius, length, static_cast<int>(axis), sides, roundSide),
        [&] { return Lathe(name, {{radius, -length / 2}, {radius, length / 2}}, axis, sides, roundSide); });
}

std::shared_ptr<platform::Mesh> PadDisc(const std::string& name, float radius, float thickness, int sides) {
    return platform::BuiltOnce::Get<platform::Mesh>(platform::KeyOf("pad", name, radius, thickness, sides), [&] {
        float t = thickness / 2, bevel = std::fmin(thickness * 0.45f, radius * 0.2f);
        return Lathe(name, {{radius - bevel, -t}, {radius, -t + bevel}, {radius, t - bevel}, {radius - bevel, t}},
                     Axis::Z, sides);
    });
}

}  // namespace content
