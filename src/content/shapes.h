// Simple procedural meshes for the scenes: quads, boxes, cylinders. All
// triangles are unshared (flat facets), with normals and texture coordinates,
// wound so that the cross product of the first two edges points outwards.
#pragma once

#include <memory>
#include <string>

#include "platform/mesh.h"
#include "platform/vector.h"

namespace content {

std::shared_ptr<platform::Mesh> QuadMesh(const std::string& name, float width, float height);  // facing -z
std::shared_ptr<platform::Mesh> BoxMesh(const std::string& name, platform::Vector3 size);
std::shared_ptr<platform::Mesh> CylinderMesh(const std::string& name, float radius, float height, int sides);

}  // namespace content
