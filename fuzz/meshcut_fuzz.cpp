// Fuzzes MeshCut::Cut with small meshes built from the input bytes: corners on
// a lattice, on the plane, repeated, huge, tiny, infinite or NaN; triangles
// without area; broken index lists; several cuts in a row. Checks that a
// broken mesh is refused untouched, that every result keeps the cutter's
// invariants, and that it matches the plain cutter bit for bit (NaNs
// aside: any two match).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "meshcut/literal_mesh_cut.h"
#include "meshcut/mesh_cut.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/graphics/material.h"

using platform::Mesh;
using platform::Vector2;
using platform::Vector3;

namespace {

// Aborting is what makes the fuzzer record the input as a crash; a plain return would count it as
// passed.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "meshcut fuzz: %s\n", what);
    std::abort();
}

// The first draw picks the kind of number, the second its value. Once the input runs out, each
// draw yields the lowest value of its range, so the rest of the coordinates become -4 * 0.25 = -1.
float Coordinate(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
        // Multiples of 0.25 are exact in a float, so separate draws can agree to the last bit.
        case 0: return static_cast<float>(in.ConsumeIntegralInRange<int>(-4, 4)) * 0.25f;  // lattice, often on the plane
        case 1: return in.ConsumeFloatingPointInRange<float>(-2.f, 2.f);
        case 2: return in.ConsumeFloatingPointInRange<float>(-1e-5f, 1e-5f);  // around the joining tolerance
        case 3: {
            float raw;
            const std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>();
            std::memcpy(&raw, &bits, sizeof raw);  // any float: NaN, inf, denormals, huge
            return raw;
        }
        case 4: return in.ConsumeBool() ? INFINITY : -INFINITY;
        case 5: return NAN;
        // Finite, yet 3e38 - (-3e38) already overflows a float to infinity.
        case 6: return in.ConsumeFloatingPointInRange<float>(-3e38f, 3e38f);
        default: return 0.f;
    }
}

// Braces fix the order of the draws as x, y, z, so an input replays as the same point.
Vector3 Point(FuzzedDataProvider& in) { return {Coordinate(in), Coordinate(in), Coordinate(in)}; }

std::unique_ptr<platform::SceneObject> Victim(std::shared_ptr<Mesh> mesh) {
    auto object = std::make_unique<platform::SceneObject>("Stone");
    object->AddComponent<platform::MeshComponent>(std::move(mesh));
    object->AddComponent<platform::MeshRenderer>(std::vector<std::shared_ptr<platform::Material>>{
        std::make_shared<platform::Material>("Rock"), std::make_shared<platform::Material>("Cut")});
    return object;
}

// Equal bits, except that any two NaNs match: where both operands of an
// operation are NaN, the result takes the sign of the one the compiler put
// first, and compilers reorder operands freely (the plain cutter's NaNs
// themselves differ in sign between a gcc and a clang build).
template <class T>
bool SameValue(const T& a, const T& b) {
    constexpr std::size_t n = sizeof(T) / sizeof(float);
    float fa[n], fb[n];
    std::memcpy(fa, &a, sizeof a);
    std::memcpy(fb, &b, sizeof b);
    for (std::size_t k = 0; k < n; ++k)
        if (std::memcmp(&fa[k], &fb[k], sizeof(float)) != 0 && !(std::isnan(fa[k]) && std::isnan(fb[k]))) return false;
    return true;
}

template <class List>
bool SameValues(const List& a, const List& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameValue(a[i], b[i])) return false;
    return true;
}

// Together the checks prove that each vertex belongs to exactly one corner: 6 vertices go with two
// triangles that use 0 to 5 once each.
void CheckInvariants(const Mesh& mesh) {
    const std::size_t n = mesh.Positions().size();
    if (mesh.Normals().size() != n || mesh.Uvs().size() != n) Fail("final lists differ in length");
    if (mesh.SubmeshCount() != 2) Fail("result has not two submeshes");
    std::vector<unsigned char> used(n, 0);
    std::size_t corners = 0;
    for (int s = 0; s < 2; ++s) {
        const std::vector<int>& list = mesh.Submesh(s);
        if (list.size() % 3 != 0) Fail("a submesh is not in threes");
        for (int index : list) {
            if (index < 0 || static_cast<std::size_t>(index) >= n) Fail("index out of range");
            if (used[static_cast<std::size_t>(index)]++) Fail("a vertex is shared");
        }
        corners += list.size();
    }
    // No index repeats by now, so equal counts leave no vertex over; 9 vertices with 6 corners
    // would mean 3 unused.
    if (corners != n) Fail("a vertex is unused");
    // This count comes from MeshCut and not from the mesh passed in, so call this function right
    // after the cut it checks.
    if (MeshCut::CreatedVertexPointCount() % 2 != 0) Fail("odd number of cut points");
}

// A mesh of up to 48 vertices and 64 triangles from the input; now and then
// with broken index lists, and then `refusable`.
std::shared_ptr<Mesh> FuzzedMesh(FuzzedDataProvider& in, bool& refusable) {
    const int vertexCount = in.ConsumeIntegralInRange<int>(0, 48);
    platform::VertexList<Vector3> positions, normals;
    platform::VertexList<Vector2> uvs;
    for (int v = 0; v < vertexCount; ++v) {
        // Now and then the very same position again, as shared corners have.
        positions.push_back(v > 0 && in.ConsumeIntegralInRange<int>(0, 3) == 0
                                ? positions[in.ConsumeIntegralInRange<std::size_t>(0, positions.size() - 1)]
                                : Point(in));
        normals.push_back(Point(in));
        uvs.push_back({Coordinate(in), Coordinate(in)});
    }
    const bool broken = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    std::vector<int> lists[2];
    const int triangles = in.ConsumeIntegralInRange<int>(0, 64);
    for (int t = 0; t < triangles && vertexCount > 0; ++t) {
        std::vector<int>& list = lists[in.ConsumeIntegralInRange<int>(0, 3) == 0 ? 1 : 0];
        for (int c = 0; c < 3; ++c)
            list.push_back(broken ? in.ConsumeIntegral<int>() : in.ConsumeIntegralInRange<int>(0, vertexCount - 1));
    }
    if (broken && in.ConsumeBool()) lists[0].push_back(0);  // a list not in threes

    refusable = false;  // an index out of range or a list not in threes
    for (auto& list : lists) {
        refusable |= list.size() % 3 != 0;
        for (int index : list) refusable |= index < 0 || index >= vertexCount;
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->SetPositions(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetUvs(std::move(uvs));
    mesh->SetSubmesh(0, lists[0]);
    if (!lists[1].empty()) mesh->SetSubmesh(1, lists[1]);
    return mesh;
}

// Fails, with the first differing vertex, unless cut `c` matches the plain
// cutter's bit for bit.
void CheckSameAsPlain(const Mesh& cut, const Mesh& reference, int c, int cuts) {
    if (MeshCut::CreatedVertexPointCount() != LiteralMeshCut::CreatedVertexPointCount())
        Fail("cut point counts differ from the plain cutter");
    if (SameValues(cut.Positions(), reference.Positions()) && SameValues(cut.Normals(), reference.Normals()) &&
        SameValues(cut.Uvs(), reference.Uvs()) && cut.Submesh(0) == reference.Submesh(0) &&
        cut.Submesh(1) == reference.Submesh(1))
        return;
    std::fprintf(stderr, "cut %d of %d: vertices %zu vs %zu, submesh 0 %zu vs %zu, submesh 1 %zu vs %zu\n", c, cuts,
                 cut.Positions().size(), reference.Positions().size(), cut.Submesh(0).size(), reference.Submesh(0).size(),
                 cut.Submesh(1).size(), reference.Submesh(1).size());
    for (std::size_t i = 0; i < std::min(cut.Positions().size(), reference.Positions().size()); ++i) {
        const Vector3 a = cut.Positions()[i], b = reference.Positions()[i];
        if (!SameValue(a, b) || !SameValue(cut.Uvs()[i], reference.Uvs()[i]) ||
            !SameValue(cut.Normals()[i], reference.Normals()[i])) {
            const Vector3 na = cut.Normals()[i], nb = reference.Normals()[i];
            const Vector2 ua = cut.Uvs()[i], ub = reference.Uvs()[i];
            std::fprintf(stderr,
                         "first difference at vertex %zu: position (%a %a %a) vs (%a %a %a), normal (%a %a %a) vs "
                         "(%a %a %a), uv (%a %a) vs (%a %a)\n",
                         i, a.x, a.y, a.z, b.x, b.y, b.z, na.x, na.y, na.z, nb.x, nb.y, nb.z, ua.x, ua.y, ub.x, ub.y);
            break;
        }
    }
    Fail("result differs from the plain cutter");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    bool refusable = false;
    const std::shared_ptr<Mesh> mesh = FuzzedMesh(in, refusable);
    auto fast = Victim(mesh);
    auto plain = Victim(std::make_shared<Mesh>(*mesh));
    if (in.ConsumeBool()) {
        const Vector3 scale = Point(in), angles = Point(in);
        for (auto* victim : {fast.get(), plain.get()}) {
            victim->SetLocalScale(scale);
            victim->SetLocalEulerAngles(angles);
        }
    }

    const int cuts = in.ConsumeIntegralInRange<int>(1, 3);
    for (int c = 0; c < cuts; ++c) {
        const Vector3 anchor = Point(in), normal = Point(in);
        auto* before = fast->GetComponent<platform::MeshComponent>()->mesh.get();
        const int submeshesBefore = before->SubmeshCount();
        platform::SceneObject* result = MeshCut::Cut(fast.get(), anchor, normal);
        if (refusable) {
            if (result) Fail("a broken mesh was cut");
            if (fast->GetComponent<platform::MeshComponent>()->mesh.get() != before ||
                before->SubmeshCount() != submeshesBefore)
                Fail("a refused victim was changed");
            return 0;
        }
        if (result != fast.get()) Fail("a well-formed victim was refused");
        const Mesh& cut = *fast->GetComponent<platform::MeshComponent>()->mesh;
        CheckInvariants(cut);
        if (cut.Name() != "Split Mesh Right") Fail("wrong mesh name");

        LiteralMeshCut::Cut(plain.get(), anchor, normal);
        CheckSameAsPlain(cut, *plain->GetComponent<platform::MeshComponent>()->mesh, c, cuts);
    }
    return 0;
}
