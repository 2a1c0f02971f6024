// A mesh made from plain lists, as tests and benchmarks build their shapes:
// per-vertex positions, normals and texture coordinates, the triangles in
// submesh 0 of two (submesh 1, where cuts put their caps, starts empty).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/mesh.h"

namespace testing_support {

inline std::shared_ptr<platform::Mesh> MeshFromLists(const std::string& name, std::vector<platform::Vector3> positions,
                                                     std::vector<platform::Vector3> normals,
                                                     std::vector<platform::Vector2> uvs, std::vector<int> triangles) {
    auto m = std::make_shared<platform::Mesh>(name);
    m->SetPositions(std::move(positions));
    m->SetNormals(std::move(normals));
    m->SetUvs(std::move(uvs));
    m->SetSubmeshCount(2);
    m->SetSubmesh(0, std::move(triangles));
    return m;
}

}  // namespace testing_support
