// The cutter written the plain way, step by step as the game describes it:
// a linear search of submesh 1 per triangle, membership of placed cap points
// by searching the list, passes over every segment. The tests hold the fast
// MeshCut to its results bit for bit and the benchmarks time it as a baseline.
// It checks nothing about its input: give it well-formed meshes only.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/mesh.h"
#include "platform/scene_object.h"
#include "platform/vector.h"

class LiteralMeshCut {
public:
    static platform::SceneObject* Cut(platform::SceneObject* victim, platform::Vector3 anchorPoint,
                                      platform::Vector3 normalDirection);
    static std::size_t CreatedVertexPointCount() { return createdVertexPoints.size(); }

private:
    struct Plane {
        platform::Vector3 normal;
        float distance;
    };

    static void ResetGatheringValues();
    static void ResetFaceCuttingTemps();
    static void CutThisFace(int submesh, int index1, int index2, int index3);
    static void AddLeftTriangle(int submesh, platform::Vector3 faceNormal, std::vector<platform::Vector3> points,
                                std::vector<platform::Vector2> uvs, std::vector<platform::Vector3> normals);
    static void ResetFinalArrays();
    static void SetFinalArraysWithOriginals();
    static void AddNewTrianglesToFinalArrays();
    static void MakeCaps();
    static void FillCap(std::vector<platform::Vector3>& vertices);

    static inline Plane blade{};
    static inline platform::Mesh* victim_mesh = nullptr;
    static inline std::vector<bool> sides;
    static inline std::vector<int> leftGatherSubIndices[2];
    static inline std::vector<platform::Vector3> leftGatherAddedPoints[2];
    static inline std::vector<platform::Vector2> leftGatherAddedUvs[2];
    static inline std::vector<platform::Vector3> leftGatherAddedNormals[2];
    static inline platform::Vector3 leftPoint1, leftPoint2, rightPoint1, rightPoint2;
    static inline platform::Vector2 leftUv1, leftUv2, rightUv1, rightUv2;
    static inline platform::Vector3 leftNormal1, leftNormal2, rightNormal1, rightNormal2;
    static inline std::vector<platform::Vector3> createdVertexPoints;
    static inline std::vector<platform::Vector3> capVertTracker, capVertpolygon;
    static inline std::vector<int> leftFinalSubIndices[2];
    static inline std::vector<platform::Vector3> leftFinalVertices;
    static inline std::vector<platform::Vector3> leftFinalNormals;
    static inline std::vector<platform::Vector2> leftFinalUvs;

    // The victim mesh's lists, read once per cut.
    static inline std::vector<platform::Vector3> victimPositions, victimNormals;
    static inline std::vector<platform::Vector2> victimUvs;
};
