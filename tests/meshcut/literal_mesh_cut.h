// The cutter written the plain way, step by step as the game describes it:
// a linear search of submesh 1 per triangle, membership of placed cap points
// by searching the list, passes over every segment. The tests hold the fast
// MeshCut to its results bit for bit and the benchmarks time it as a baseline.
// A point counts as above the plane only when it clears the rounding that
// earlier cuts leave beside it (a 2^-20 share of the mesh's size), so that a
// plane holding a face does not shred and cap it again.
// A triangle the plane crosses whose corners are not three positions (it has
// collapsed into a line) is dropped, not split: split, it would leave two
// such triangles for the next plane to split in turn.
// It checks nothing about its input: give it well-formed meshes only. Its
// working lists live in its source file, one set for the whole process.
#pragma once

#include <cstddef>

#include "platform/engine/scene/scene_object.h"
#include "platform/math/vector.h"

class LiteralMeshCut {
public:
    static platform::SceneObject* Cut(platform::SceneObject* victim, platform::Vector3 anchorPoint,
                                      platform::Vector3 normalDirection);
    static std::size_t CreatedVertexPointCount();
};
