// Test and benchmark meshes; see the header.
#include "meshcut/stone_meshes.h"

#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "meshcut/mesh_cut.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/graphics/material.h"

using platform::Mesh;
using platform::Vector2;
using platform::Vector3;

namespace meshcut_testing {

// Assembles a mesh from parallel lists: entry i of positions, normals and uvs describes vertex i,
// and the index lists refer to those entries. The submesh count is set before the loop fills the
// slots, one per index list. The lists come in by value and are moved on, so a caller that has
// finished with its own can hand them over without a copy. UnitCube, Box, Tetrahedron and
// RoughStone all end here.
std::shared_ptr<Mesh> MeshFrom(std::string name, platform::VertexList<Vector3> positions, platform::VertexList<Vector3> normals,
                               platform::VertexList<Vector2> uvs, std::vector<std::vector<int>> submeshes) {
    auto mesh = std::make_shared<Mesh>(std::move(name));
    mesh->SetPositions(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetUvs(std::move(uvs));
    mesh->SetSubmeshCount(static_cast<int>(submeshes.size()));
    for (std::size_t i = 0; i < submeshes.size(); ++i) mesh->SetSubmesh(static_cast<int>(i), std::move(submeshes[i]));
    return mesh;
}

// Builds one face per axis and sign. Each face gets its own four vertices, because the corners
// shared by three faces need three different normals.
std::shared_ptr<Mesh> UnitCube() {
    platform::VertexList<Vector3> positions, normals;
    platform::VertexList<Vector2> uvs;
    std::vector<int> triangles;
    const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float sign : {1.f, -1.f}) {
            const Vector3 n = axes[a] * sign;
            // Taking the next two axes in cyclic order keeps u x v equal to the positive axis: for
            // a = 1, u is z and v is x, and z x x = y.
            const Vector3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            // Read before the four corners are pushed, so it is the index of this face's first
            // vertex.
            const int base = static_cast<int>(positions.size());
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (auto& c : corners) {
                // n, u and v are unit axes, so each coordinate is plus or minus 1 before halving.
                // The first corner of the +y face is (0, 1, 0) - z - x, halved to (-0.5, 0.5,
                // -0.5).
                positions.push_back((n + u * c[0] + v * c[1]) * 0.5f);
                normals.push_back(n);
                uvs.push_back({(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
            }
            // u x v = n for the positive faces; flip the winding for the negative ones.
            if (sign > 0)
                triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            else
                triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        }
    return MeshFrom("Cube", std::move(positions), std::move(normals), std::move(uvs), {std::move(triangles)});
}

std::shared_ptr<Mesh> Box(Vector3 half) {
    auto box = UnitCube();
    platform::VertexList<Vector3> positions = box->Positions();
    // The cube's corners lie at plus or minus 0.5, so doubling gives the sign and the factor gives
    // the half size: 0.5 with half.x = 3 becomes 3. The normals are reused unchanged, which holds
    // for positive half sizes; a negative one would mirror the box and leave them pointing inward.
    for (Vector3& p : positions) p = {p.x * 2.f * half.x, p.y * 2.f * half.y, p.z * 2.f * half.z};
    return MeshFrom("Box", std::move(positions), box->Normals(), box->Uvs(), {box->Submesh(0)});
}

std::shared_ptr<Mesh> Tetrahedron() {
    const float r = 0.9428090f;  // the base's corners from its centre, for an apex 1.5 above it
    const Vector3 apex{0, 1, 0};
    // The three corners are 120 degrees apart around the y axis: -0.5 and 0.8660254 are the cosine
    // and sine of that angle.
    const Vector3 base[3] = {{r, -0.5f, 0}, {-0.5f * r, -0.5f, 0.8660254f * r}, {-0.5f * r, -0.5f, -0.8660254f * r}};
    const Vector3 faces[4][3] = {{base[0], base[2], base[1]}, {apex, base[0], base[1]},
                                 {apex, base[1], base[2]},    {apex, base[2], base[0]}};
    platform::VertexList<Vector3> positions, normals;
    platform::VertexList<Vector2> uvs;
    std::vector<int> triangles;
    for (const auto& f : faces) {
        Vector3 n = Vector3::Cross(f[1] - f[0], f[2] - f[0]).Normalized();
        // The origin lies inside the solid, so the sum of a face's corners points outward and
        // shows which sign the normal needs.
        if (Vector3::Dot(n, f[0] + f[1] + f[2]) < 0) n = -n;  // outward; the winding follows below
        const bool along = Vector3::Dot(Vector3::Cross(f[1] - f[0], f[2] - f[0]), n) > 0;
        const int at = static_cast<int>(positions.size());
        // Swaps the second and third corners when the listed order winds against n. The base face
        // is listed as 0, 2, 1, whose cross product points up; n was turned down, so the corners
        // go out as 0, 1, 2.
        for (int c : {0, along ? 1 : 2, along ? 2 : 1}) {
            positions.push_back(f[c]);
            normals.push_back(n);
            uvs.push_back({f[c].x, f[c].z});
        }
        triangles.insert(triangles.end(), {at, at + 1, at + 2});
    }
    return MeshFrom("Tetrahedron", std::move(positions), std::move(normals), std::move(uvs), {std::move(triangles)});
}

namespace {

// Sums four octaves of sine products over the direction d. The phases depend on the seed alone, so
// neighbouring directions get similar values and equal arguments give equal results. The
// amplitudes 0.05, 0.025, 0.0125 and 0.00625 add up to 0.09375, which bounds the result either
// way.
float Noise(Vector3 d, std::uint32_t seed) {
    float sum = 0;
    std::uint32_t s = seed * 2654435761u + 12345u;
    float amplitude = 0.05f, frequency = 2.f;
    for (int octave = 0; octave < 4; ++octave) {
        auto next = [&s] {
            s = s * 1664525u + 1013904223u;
            // Keeps the upper 24 bits, which a float holds exactly, and divides by 2^24, giving a
            // value from 0 up to but not including 1.
            return static_cast<float>(s >> 8) / 16777216.f;
        };
        const float px = next() * 6.28f, py = next() * 6.28f, pz = next() * 6.28f;
        sum += amplitude * std::sin(frequency * d.x + px) * std::sin(frequency * d.y + py) * std::sin(frequency * d.z + pz);
        amplitude *= 0.5f;
        frequency *= 2.3f;
    }
    return sum;
}

}  // namespace

// Starts from an icosahedron's 12 directions and 20 faces, splits each triangle into four per
// level, and only then applies the noise, so the subdivision works on the unit sphere. One level
// gives 42 vertices and 80 triangles.
std::shared_ptr<Mesh> RoughStone(int subdivisions, std::uint32_t seed) {
    const float t = (1.f + std::sqrt(5.f)) / 2.f;
    std::vector<Vector3> dirs = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                 {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (auto& d : dirs) d = d.Normalized();
    std::vector<std::array<int, 3>> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                             {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                             {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                             {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (int level = 0; level < subdivisions; ++level) {
        std::unordered_map<std::uint64_t, int> midpoints;
        midpoints.reserve(faces.size() * 2);
        auto midpoint = [&](int a, int b) {
            // The smaller index goes in the high half, so an edge gives the same key from both of
            // its triangles. They then share one midpoint vertex, which keeps the surface closed.
            const std::uint64_t key = (static_cast<std::uint64_t>(std::min(a, b)) << 32) | static_cast<std::uint32_t>(std::max(a, b));
            // The new vertex's index is the size of dirs before the push below; an edge already
            // met keeps its stored index and adds nothing.
            auto [it, added] = midpoints.try_emplace(key, static_cast<int>(dirs.size()));
            if (added) dirs.push_back(((dirs[static_cast<std::size_t>(a)] + dirs[static_cast<std::size_t>(b)]) * 0.5f).Normalized());
            return it->second;
        };
        std::vector<std::array<int, 3>> finer;
        finer.reserve(faces.size() * 4);
        for (auto& f : faces) {
            const int ab = midpoint(f[0], f[1]), bc = midpoint(f[1], f[2]), ca = midpoint(f[2], f[0]);
            // Three corner triangles and the middle one, all wound like the triangle they replace.
            finer.push_back({f[0], ab, ca});
            finer.push_back({f[1], bc, ab});
            finer.push_back({f[2], ca, bc});
            finer.push_back({ab, bc, ca});
        }
        faces = std::move(finer);
    }

    platform::VertexList<Vector3> positions, normals;
    platform::VertexList<Vector2> uvs;
    positions.reserve(dirs.size());
    normals.reserve(dirs.size());
    uvs.reserve(dirs.size());
    for (const Vector3& d : dirs) {
        positions.push_back(d * (1.f + Noise(d, seed)));
        // The normal is the smooth sphere's direction, not the slope of the roughened surface.
        normals.push_back(d);
        // Longitude and latitude mapped to 0..1, so direction (1, 0, 0) lands on (0.5, 0.5). The
        // clamp matters because rounding can leave d.y just past 1, where asin gives NaN.
        uvs.push_back({std::atan2(d.z, d.x) / 6.2831853f + 0.5f, std::asin(std::fmax(-1.f, std::fmin(1.f, d.y))) / 3.1415927f + 0.5f});
    }
    std::vector<int> triangles;
    triangles.reserve(faces.size() * 3);
    for (auto& f : faces) {
        const Vector3 a = positions[static_cast<std::size_t>(f[0])], b = positions[static_cast<std::size_t>(f[1])],
                      c = positions[static_cast<std::size_t>(f[2])];
        // The stone surrounds the origin, so a + b + c points outward; a triangle whose cross
        // product disagrees has its last two corners swapped.
        const bool outward = Vector3::Dot(Vector3::Cross(b - a, c - a), a + b + c) > 0;
        triangles.insert(triangles.end(), {f[0], outward ? f[1] : f[2], outward ? f[2] : f[1]});
    }
    return MeshFrom("Stone", std::move(positions), std::move(normals), std::move(uvs), {std::move(triangles)});
}

// Works on a copy, so the caller's stone stays as it was. The four cuts run in turn on the same
// object, and the final mesh is read back from its component; the returned pointer keeps it alive
// after the object is gone.
std::shared_ptr<Mesh> Faceted(const Mesh& stone) {
    auto victim = MakeVictim(std::make_shared<Mesh>(stone));
    const Vector3 inward[4] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
    // The plane's point lies opposite its normal: for n = (-1, 0, 0) it is (0.75, 0, 0), with the
    // normal facing back to the centre.
    for (const Vector3& n : inward) MeshCut::Cut(victim.get(), n * -0.75f, n);
    return victim->GetComponent<platform::MeshComponent>()->mesh;
}

std::unique_ptr<platform::SceneObject> MakeVictim(std::shared_ptr<Mesh> mesh) {
    auto object = std::make_unique<platform::SceneObject>("Stone");
    object->AddComponent<platform::MeshComponent>(std::move(mesh));
    // The order of the materials matches the submeshes: the first is for the original surface, the
    // second for the caps that cuts put in submesh 1.
    object->AddComponent<platform::MeshRenderer>(std::vector<std::shared_ptr<platform::Material>>{
        std::make_shared<platform::Material>("Rock"), std::make_shared<platform::Material>("Cut")});
    return object;
}

}  // namespace meshcut_testing
