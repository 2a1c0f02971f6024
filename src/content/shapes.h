// Simple procedural meshes for the scenes: quads, boxes, cylinders along any
// axis and a bevelled disc pad. Facets are flat (unshared vertices; a
// cylinder's side may be lit round) and wound so that the cross product of
// the first two edges points outwards. Texture
// coordinates are simple projections (the quad's span 0..1).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/mesh.h"
#include "platform/math/vector.h"

namespace content {

enum class Axis { X, Y, Z };

// A mesh of these lists, the triangles in submesh 0 of `submeshCount` (the
// gems keep an empty submesh 1, where the cutter puts its caps).
std::shared_ptr<platform::Mesh> MeshOfLists(const std::string& name, platform::VertexList<platform::Vector3> positions,
                                            platform::VertexList<platform::Vector3> normals, platform::VertexList<platform::Vector2> uvs,
                                            std::vector<int> triangles, int submeshCount = 1);

// Facing -z (the camera's side), texture coordinates 0..1 across it.
std::shared_ptr<platform::Mesh> QuadMesh(const std::string& name, float width, float height);
std::shared_ptr<platform::Mesh> BoxMesh(const std::string& name, platform::Vector3 size);
// A box whose every face spans its picture once, 0..1 along its two sides
// (a plank top, its edges): for a material with a picture on it. Its top is
// submesh 0, the other five faces submesh 1.
std::shared_ptr<platform::Mesh> SlabMesh(const std::string& name, platform::Vector3 size);
// One unit square lying flat, facing up (+y), centred on the origin.
std::shared_ptr<platform::Mesh> FlatQuadMesh(const std::string& name);
// Centred on the origin, `length` along the axis. A round side carries the
// curve's normals (a shaft, a wheel's rim); otherwise every facet is flat.
std::shared_ptr<platform::Mesh> CylinderMesh(const std::string& name, float radius, float length, Axis axis = Axis::Y,
                                             int sides = 24, bool roundSide = false);
// A disc centred on the origin whose working face looks along +z, with its
// rim bevelled so it reads as a soft pad.
std::shared_ptr<platform::Mesh> PadDisc(const std::string& name, float radius, float thickness, int sides = 32);

}  // namespace content
