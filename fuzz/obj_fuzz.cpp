// Fuzzes the mesh tool's OBJ reader with arbitrary text. A file it refuses
// must be refused with an ObjError whose message stays short; a file it
// takes must give a mesh the cutter can take: lists of one length, indices in
// range, every number finite and within the reader's bound, the same mesh
// again after writing it out and reading it back, and a cut of it that
// overflows nowhere.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "mesh/obj_io.h"
#include "meshcut/mesh_cut.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/graphics/material.h"

using platform::Mesh;
using platform::Vector2;
using platform::Vector3;

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "obj fuzz: %s\n", what);
    std::abort();
}

bool Within(float v, float bound) { return std::fabs(v) <= bound; }
bool Within(Vector3 v, float bound) { return Within(v.x, bound) && Within(v.y, bound) && Within(v.z, bound); }
bool Within(Vector2 v, float bound) { return Within(v.x, bound) && Within(v.y, bound); }

void CheckMesh(const Mesh& mesh) {
    const std::size_t n = mesh.Positions().size();
    if (mesh.Normals().size() != n || mesh.Uvs().size() != n) Fail("lists of different lengths");
    if (mesh.SubmeshCount() < 1 || mesh.SubmeshCount() > 2) Fail("submesh count");
    for (int s = 0; s < mesh.SubmeshCount(); ++s) {
        if (mesh.Submesh(s).size() % 3 != 0) Fail("index list not in threes");
        for (int index : mesh.Submesh(s))
            if (index < 0 || static_cast<std::size_t>(index) >= n) Fail("index out of range");
    }
    for (std::size_t v = 0; v < n; ++v) {
        if (!Within(mesh.Positions()[v], 1e18f) || !Within(mesh.Uvs()[v], 1e18f)) Fail("number beyond the bound");
        if (!Within(mesh.Normals()[v], 1e18f)) Fail("normal beyond the bound");
    }
}

// The corners of every triangle, by value bits, in list order.
bool SameCorners(const Mesh& a, const Mesh& b) {
    for (int s = 0; s < 2; ++s) {
        const std::vector<int>& x = a.Submesh(s);
        const std::vector<int>& y = b.Submesh(s);
        if (x.size() != y.size()) return false;
        for (std::size_t k = 0; k < x.size(); ++k) {
            const std::size_t i = static_cast<std::size_t>(x[k]), j = static_cast<std::size_t>(y[k]);
            if (std::memcmp(&a.Positions()[i], &b.Positions()[j], sizeof(Vector3)) != 0 ||
                std::memcmp(&a.Normals()[i], &b.Normals()[j], sizeof(Vector3)) != 0 ||
                std::memcmp(&a.Uvs()[i], &b.Uvs()[j], sizeof(Vector2)) != 0)
                return false;
        }
    }
    return true;
}

// One cut through the middle of the bounds: within the reader's bound,
// nothing the cutter computes may become infinite or NaN.
void CheckCut(const Mesh& mesh) {
    if (mesh.Submesh(0).empty() && mesh.Submesh(1).empty()) return;
    platform::SceneObject stone("Stone");
    auto& drawn = stone.AddComponent<platform::MeshComponent>(std::make_shared<Mesh>(mesh));
    stone.AddComponent<platform::MeshRenderer>(std::vector<std::shared_ptr<platform::Material>>{
        std::make_shared<platform::Material>("Stone"), std::make_shared<platform::Material>("Cut")});
    if (!MeshCut::Cut(&stone, mesh.GetBounds().Center(), {0.3f, 1, 0.2f})) Fail("a mesh the reader made was refused");
    const Mesh& half = *drawn.mesh;
    for (std::size_t v = 0; v < half.Positions().size(); ++v)
        if (!std::isfinite(half.Positions()[v].x) || !std::isfinite(half.Positions()[v].y) ||
            !std::isfinite(half.Positions()[v].z) || !std::isfinite(half.Normals()[v].x) ||
            !std::isfinite(half.Uvs()[v].x))
            Fail("a cut overflowed");
    if (!std::isfinite(half.BoundsMeasure())) Fail("the bounds measure overflowed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Mesh mesh;
    try {
        std::istringstream in(text);
        mesh = objio::ParseObj(in, "fuzz.obj");
    } catch (const objio::ObjError& e) {
        // The fixed words of a message and two quotes of at most 80 characters.
        if (e.Problem().size() > 260) Fail("an error message quoting too much");
        if (e.Line() < 0 || static_cast<std::size_t>(e.Line()) > size + 1) Fail("an error on a line the file lacks");
        return 0;
    }
    CheckMesh(mesh);
    std::ostringstream written;
    objio::WriteObj(written, mesh);
    std::istringstream back(written.str());
    const Mesh again = objio::ParseObj(back, "again.obj");
    if (!SameCorners(mesh, again)) Fail("written and read back, the mesh changed");
    CheckCut(mesh);
    return 0;
}
