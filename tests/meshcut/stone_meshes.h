// Meshes for the cutter's tests and benchmarks: the unit cube with four
// vertices per face, rough stones (closed noisy icospheres, the same for the
// same arguments) and stones shaved flat on four sides. Shared by the tests
// and bench/meshcut; nothing here is part of the game.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/scene/scene_object.h"
#include "platform/graphics/mesh.h"

namespace meshcut_testing {

// A mesh of these per-vertex lists and index lists, one per submesh.
std::shared_ptr<platform::Mesh> MeshFrom(std::string name, platform::VertexList<platform::Vector3> positions,
                                         platform::VertexList<platform::Vector3> normals, platform::VertexList<platform::Vector2> uvs,
                                         std::vector<std::vector<int>> submeshes);

// 24 vertices, 12 triangles in submesh 0, centred on the origin; each
// triangle is wound so that the cross product of its first two edges points
// along its normal.
std::shared_ptr<platform::Mesh> UnitCube();

// A box centred on the origin with these half sizes, laid out as UnitCube.
std::shared_ptr<platform::Mesh> Box(platform::Vector3 half);

// A tetrahedron around the origin, its base level at y = -0.5 and its apex
// at y = 1: three own vertices and the outward face normal per face.
std::shared_ptr<platform::Mesh> Tetrahedron();

// An icosphere of radius about 1, subdivided `subdivisions` times
// (20 * 4^subdivisions triangles, shared vertices), its radius roughened by
// smooth noise drawn from `seed`.
std::shared_ptr<platform::Mesh> RoughStone(int subdivisions, std::uint32_t seed = 7);

// `stone` cut by four vertical planes at 0.75 from its centre; the flat faces
// go to submesh 1 as every cut's caps do.
std::shared_ptr<platform::Mesh> Faceted(const platform::Mesh& stone);

// An object at the world origin, unrotated and unscaled, drawing `mesh` with
// two materials.
std::unique_ptr<platform::SceneObject> MakeVictim(std::shared_ptr<platform::Mesh> mesh);

}  // namespace meshcut_testing
