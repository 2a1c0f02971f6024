// Plain transcription of the cutter and its cap filling; see the header.
#include "meshcut/literal_mesh_cut.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine/scene/mesh_renderer.h"

using platform::Mesh;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

namespace {

// Cuts an object's mesh with a plane, keeps the part above it and closes the opening with caps.
// Cut sorts triangles by the side their corners fall on: whole ones pass through by index, while
// crossed ones go to CutThisFace, which stores the kept pieces and records each crossing as a pair
// of points. MakeCaps then chains those pairs into outlines, and FillCap turns each into a fan in
// submesh 1. The steps share the variables below, so the resets must run before anything is
// appended.
bool GetSide(Vector3 normal, float distance, float onPlane, Vector3 p) {
    return Vector3::Dot(normal, p) + distance > onPlane;
}

// How far above the plane a point must be to count as above it: a 2^-20 share
// of the largest value the plane's terms take over the mesh's bounds, so
// that what rounding left beside the plane counts as on it; nothing for
// bounds that are not finite.
float OnPlaneBand(const platform::Bounds& bounds, Vector3 n, float distance) {
    // For a cube from -0.5 to 0.5 and normal (0, 1, 0) through the origin, reach is 0.5, across is
    // 1 and distance is 0, so the band is 2^-21, about 4.8e-7.
    float reach = 0.f;
    const float coordinates[6] = {bounds.min.x, bounds.min.y, bounds.min.z, bounds.max.x, bounds.max.y, bounds.max.z};
    for (float c : coordinates) {
        // std::max(reach, NaN) would return reach and hide the NaN, so it is tested first.
        if (std::isnan(c)) return 0.f;
        reach = std::max(reach, std::fabs(c));
    }
    if (std::isinf(reach)) return 0.f;
    const float across = std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z);
    return 0x1p-20f * reach * across + 0x1p-20f * std::fabs(distance);
}

// Solves Dot(origin + t * direction, normal) + distance = 0 for t. A direction along the plane, or
// a zero one, gives 0, which leaves the cut point on the kept corner.
float Raycast(Vector3 normal, float distance, Vector3 origin, Vector3 direction) {
    const float along = Vector3::Dot(direction, normal);
    const float toPlane = -Vector3::Dot(origin, normal) - distance;
    if (along == 0.f) return 0.f;
    return toPlane / along;
}

bool Contains(const std::vector<Vector3>& list, Vector3 p) {
    for (const Vector3& q : list)
        if (q == p) return true;
    return false;
}

// The limit is a squared length, so points closer than about 0.00001 match. Neighbouring triangles
// each compute the crossing of their shared edge, and rounding may set the results apart.
bool Same(Vector3 a, Vector3 b) { return (a - b).SquaredLength() < 9.99999944e-11f; }

struct Plane {
    Vector3 normal;
    // Points p on the plane satisfy Dot(normal, p) + distance = 0; normal (1, 0, 0) through x =
    // 0.25 gives -0.25.
    float distance;
    float onPlane;
};

// One corner of a triangle being cut: where it is and what it carries.
struct Corner {
    Vector3 point;
    Vector2 uv;
    Vector3 normal;
};

Plane blade{};
Mesh* victim_mesh = nullptr;
std::vector<bool> sides;
// The array position is the submesh. Whole triangles are stored as indices into the victim's
// vertices, split pieces as points, uvs and normals in step.
std::vector<int> leftGatherSubIndices[2];
std::vector<Vector3> leftGatherAddedPoints[2];
std::vector<Vector2> leftGatherAddedUvs[2];
std::vector<Vector3> leftGatherAddedNormals[2];
// The kept side's first and last corner of the triangle being cut, and the cut-off side's.
Corner left1, left2, right1, right2;
// Entries 2k and 2k + 1 are the two crossing points of one split triangle; MakeCaps depends on
// this pairing.
std::vector<Vector3> createdVertexPoints;
std::vector<Vector3> capVertTracker, capVertpolygon;
std::vector<int> leftFinalSubIndices[2];
platform::VertexList<Vector3> leftFinalVertices;
platform::VertexList<Vector3> leftFinalNormals;
platform::VertexList<Vector2> leftFinalUvs;

// The victim mesh's lists, read once per cut.
platform::VertexList<Vector3> victimPositions, victimNormals;
platform::VertexList<Vector2> victimUvs;

bool Collapsed(int index1, int index2, int index3) {
    const Vector3 a = victimPositions[static_cast<std::size_t>(index1)];
    const Vector3 b = victimPositions[static_cast<std::size_t>(index2)];
    const Vector3 c = victimPositions[static_cast<std::size_t>(index3)];
    return a == b || b == c || c == a;
}

void ResetGatheringValues() {
    for (int s = 0; s < 2; ++s) {
        leftGatherSubIndices[s].clear();
        leftGatherAddedPoints[s].clear();
        leftGatherAddedUvs[s].clear();
        leftGatherAddedNormals[s].clear();
    }
    createdVertexPoints.clear();
}

void ResetFaceCuttingTemps() {
    const Corner none{Vector3::Zero(), Vector2{}, Vector3::Zero()};
    left1 = left2 = right1 = right2 = none;
}

// Makes the piece's winding agree with faceNormal: if the cross product of its edges points the
// other way, the corners are stored in reverse. A zero product leaves the order alone.
void AddLeftTriangle(int submesh, Vector3 faceNormal, std::vector<Vector3> points, std::vector<Vector2> uvs,
                     std::vector<Vector3> normals) {
    Vector3 calculated = Vector3::Cross((points[1] - points[0]).Normalized(), (points[2] - points[0]).Normalized());
    std::vector<int> order = {0, 1, 2};
    if (Vector3::Dot(calculated, faceNormal) < 0.f) order = {2, 1, 0};
    for (int i : order) {
        leftGatherAddedPoints[submesh].push_back(points[static_cast<std::size_t>(i)]);
        leftGatherAddedUvs[submesh].push_back(uvs[static_cast<std::size_t>(i)]);
        leftGatherAddedNormals[submesh].push_back(normals[static_cast<std::size_t>(i)]);
    }
}

// Needs corners on both sides, so that all four shared corners get filled. With sides true, false,
// true, left1 is corner 0, left2 is corner 2 and both right ones are corner 1: the cut edges are
// 0-1 and 2-1.
void CutThisFace(int submesh, int index1, int index2, int index3) {
    bool firstLeft = true, firstRight = true;
    int corners[3] = {index1, index2, index3};
    for (int i = 0; i < 3; ++i) {
        std::size_t v = static_cast<std::size_t>(corners[i]);
        const Corner corner{victimPositions[v], victimUvs[v], victimNormals[v]};
        const bool kept = sides[static_cast<std::size_t>(i)];
        bool& first = kept ? firstLeft : firstRight;
        Corner& one = kept ? left1 : right1;
        Corner& two = kept ? left2 : right2;
        if (first) {
            first = false;
            one = corner;
        }
        two = corner;
    }

    // Raycast measures along a unit direction, so dividing by the edge length gives Lerp's
    // fraction. From (0, 1, 0) to (0, -3, 0) across y = 0, the distance is 1, the length 4 and t1
    // 0.25.
    float distance = Raycast(blade.normal, blade.distance, left1.point, (right1.point - left1.point).Normalized());
    float t1 = distance / (right1.point - left1.point).Length();
    Vector3 newVertex1 = Vector3::Lerp(left1.point, right1.point, t1);
    Vector2 newUv1 = Vector2::Lerp(left1.uv, right1.uv, t1);
    Vector3 newNormal1 = Vector3::Lerp(left1.normal, right1.normal, t1);
    createdVertexPoints.push_back(newVertex1);

    distance = Raycast(blade.normal, blade.distance, left2.point, (right2.point - left2.point).Normalized());
    float t2 = distance / (right2.point - left2.point).Length();
    Vector3 newVertex2 = Vector3::Lerp(left2.point, right2.point, t2);
    Vector2 newUv2 = Vector2::Lerp(left2.uv, right2.uv, t2);
    Vector3 newNormal2 = Vector3::Lerp(left2.normal, right2.normal, t2);
    createdVertexPoints.push_back(newVertex2);

    // The kept area is split along the line from left1 to newVertex2. With a single kept corner,
    // left1 equals left2 and the second piece is stored without area.
    AddLeftTriangle(submesh, newNormal1, {left1.point, newVertex1, newVertex2}, {left1.uv, newUv1, newUv2},
                    {left1.normal, newNormal1, newNormal2});
    AddLeftTriangle(submesh, newNormal2, {left1.point, left2.point, newVertex2}, {left1.uv, left2.uv, newUv2},
                    {left1.normal, left2.normal, newNormal2});
}

void ResetFinalArrays() {
    leftFinalSubIndices[0].clear();
    leftFinalSubIndices[1].clear();
    leftFinalVertices.clear();
    leftFinalNormals.clear();
    leftFinalUvs.clear();
}

// Gives each use of an index its own vertex: starting from empty lists, indices 5, 7, 5 become
// vertices 0, 1, 2.
void SetFinalArraysWithOriginals() {
    for (int s = 0; s < 2; ++s) {
        for (int index : leftGatherSubIndices[s]) {
            std::size_t v = static_cast<std::size_t>(index);
            leftFinalVertices.push_back(victimPositions[v]);
            leftFinalSubIndices[s].push_back(static_cast<int>(leftFinalVertices.size()) - 1);
            leftFinalNormals.push_back(victimNormals[v]);
            leftFinalUvs.push_back(victimUvs[v]);
        }
    }
}

void AddNewTrianglesToFinalArrays() {
    for (int s = 0; s < 2; ++s) {
        int base = static_cast<int>(leftFinalVertices.size());
        for (std::size_t j = 0; j < leftGatherAddedPoints[s].size(); ++j) {
            leftFinalVertices.push_back(leftGatherAddedPoints[s][j]);
            leftFinalSubIndices[s].push_back(base + static_cast<int>(j));
            leftFinalUvs.push_back(leftGatherAddedUvs[s][j]);
            leftFinalNormals.push_back(leftGatherAddedNormals[s][j]);
        }
    }
}

// Fans one outline around its average point. It needs a non-empty outline, and MakeCaps passes at
// least two points. The centre is appended to the caller's vector, which MakeCaps clears before
// the next outline.
void FillCap(std::vector<Vector3>& vertices) {
    Vector3 center = Vector3::Zero();
    for (const Vector3& p : vertices) center += p;
    center = center / static_cast<float>(vertices.size());

    Vector3 n = blade.normal;
    // For n = (0, 1, 0), upward is (1, 0, 0) and left is (0, 0, -1), so a point at offset d from
    // the centre gets uv (0.5 - d.z, 0.5 + d.x).
    Vector3 upward{n.y, -n.x, n.z};
    Vector3 left = Vector3::Cross(n, upward);

    std::vector<Vector2> uvs;
    std::vector<Vector3> normals;
    for (const Vector3& p : vertices) {
        Vector3 displacement = p - center;
        uvs.push_back({0.5f + Vector3::Dot(displacement, left), 0.5f + Vector3::Dot(displacement, upward)});
        normals.push_back(-n);
    }
    vertices.push_back(center);
    normals.push_back(-n);
    uvs.push_back({0.5f, 0.5f});

    std::vector<int> triangles;
    int k = static_cast<int>(vertices.size()) - 1;
    // The count includes the centre, so the last round names it twice and adds a triangle without
    // area: eight outline points give nine triangles.
    for (int i = 0; i < static_cast<int>(vertices.size()); ++i) {
        int next = (i + 1) % k;
        Vector3 direction = Vector3::Cross((vertices[static_cast<std::size_t>(next)] - vertices[static_cast<std::size_t>(i)]).Normalized(),
                                           (center - vertices[static_cast<std::size_t>(i)]).Normalized());
        // The cap must face out of the kept half, along -n, so the corners are reversed unless
        // direction already points against n.
        if (Vector3::Dot(direction, n) < 0.f) {
            triangles.push_back(i);
            triangles.push_back(next);
            triangles.push_back(k);
        } else {
            triangles.push_back(k);
            triangles.push_back(next);
            triangles.push_back(i);
        }
    }
    for (int corner : triangles) {
        std::size_t c = static_cast<std::size_t>(corner);
        leftFinalVertices.push_back(vertices[c]);
        leftFinalSubIndices[1].push_back(static_cast<int>(leftFinalVertices.size()) - 1);
        leftFinalNormals.push_back(normals[c]);
        leftFinalUvs.push_back(uvs[c]);
    }
}

void MakeCaps() {
    capVertTracker.clear();
    for (std::size_t i = 0; i < createdVertexPoints.size(); ++i) {
        if (Contains(capVertTracker, createdVertexPoints[i])) continue;
        if (i + 1 >= createdVertexPoints.size()) continue;  // no point after the last one
        capVertpolygon.clear();
        capVertpolygon.push_back(createdVertexPoints[i]);
        capVertpolygon.push_back(createdVertexPoints[i + 1]);
        capVertTracker.push_back(createdVertexPoints[i]);
        capVertTracker.push_back(createdVertexPoints[i + 1]);

        bool isDone = false;
        // Passes repeat until one adds nothing. With segments A-B, C-D, B-C the outline starts as
        // A, B; the first pass adds C, the second D, the third ends the walk. A closing segment
        // D-A adds nothing, as A is already placed; FillCap joins the ends.
        while (!isDone) {
            isDone = true;
            for (std::size_t k = 0; k < createdVertexPoints.size(); k += 2) {
                Vector3 last = capVertpolygon[capVertpolygon.size() - 1];
                if (Same(createdVertexPoints[k], last) && !Contains(capVertTracker, createdVertexPoints[k + 1])) {
                    isDone = false;
                    capVertpolygon.push_back(createdVertexPoints[k + 1]);
                    capVertTracker.push_back(createdVertexPoints[k + 1]);
                } else if (Same(createdVertexPoints[k + 1], last) && !Contains(capVertTracker, createdVertexPoints[k])) {
                    isDone = false;
                    capVertpolygon.push_back(createdVertexPoints[k]);
                    capVertTracker.push_back(createdVertexPoints[k]);
                }
            }
        }
        FillCap(capVertpolygon);
    }
}

}  // namespace

// Takes the plane in world coordinates and returns the victim even when nothing of its mesh is
// left. Without a renderer it returns null before touching the mesh or the working lists.
SceneObject* LiteralMeshCut::Cut(SceneObject* victim, Vector3 anchorPoint, Vector3 normalDirection) {
    auto* renderer = victim->GetComponent<platform::MeshRenderer>();
    if (!renderer) return nullptr;
    std::vector<std::shared_ptr<platform::Material>> materials = renderer->sharedMaterials;

    Vector3 localNormal = victim->InverseTransformDirection(normalDirection);
    Vector3 localPoint = victim->InverseTransformPoint(anchorPoint);
    blade.normal = localNormal.Normalized();
    blade.distance = -Vector3::Dot(blade.normal, localPoint);

    auto* drawn = victim->GetComponent<platform::MeshComponent>();
    // SetSubmeshCount changes the mesh in place, so a mesh with other owners is copied first.
    if (drawn->mesh.use_count() > 1) drawn->mesh = std::make_shared<Mesh>(*drawn->mesh);
    victim_mesh = drawn->mesh.get();
    victim_mesh->SetSubmeshCount(2);
    blade.onPlane = OnPlaneBand(victim_mesh->GetBounds(), blade.normal, blade.distance);

    ResetGatheringValues();
    sides = std::vector<bool>(3);

    victimPositions = victim_mesh->Positions();
    victimNormals = victim_mesh->Normals();
    victimUvs = victim_mesh->Uvs();
    std::vector<int> indices = victim_mesh->AllTriangles();
    std::vector<int> submesh1 = victim_mesh->Submesh(1);

    for (std::size_t i = 0; i < indices.size(); i += 3) {
        int index1 = indices[i], index2 = indices[i + 1], index3 = indices[i + 2];
        sides[0] = GetSide(blade.normal, blade.distance, blade.onPlane, victimPositions[static_cast<std::size_t>(index1)]);
        sides[1] = GetSide(blade.normal, blade.distance, blade.onPlane, victimPositions[static_cast<std::size_t>(index2)]);
        sides[2] = GetSide(blade.normal, blade.distance, blade.onPlane, victimPositions[static_cast<std::size_t>(index3)]);
        // The first corner alone decides. This relies on submeshes not sharing vertices, which
        // holds for meshes built here, where each vertex is used once.
        int submesh = 0;
        for (int index : submesh1)
            if (index == index1) submesh = 1;
        if (sides[0] && sides[1] && sides[2]) {
            leftGatherSubIndices[submesh].push_back(index1);
            leftGatherSubIndices[submesh].push_back(index2);
            leftGatherSubIndices[submesh].push_back(index3);
        } else if (!sides[0] && !sides[1] && !sides[2]) {
            // wholly on the cut-off side
        } else if (Collapsed(index1, index2, index3)) {
            // two corners at one position: no area to keep, nothing to split
        } else {
            ResetFaceCuttingTemps();
            CutThisFace(submesh, index1, index2, index3);
        }
    }

    // The lists still hold the previous cut. The order of the fillers sets the vertex numbering:
    // whole triangles, split pieces, then caps.
    ResetFinalArrays();
    SetFinalArraysWithOriginals();
    AddNewTrianglesToFinalArrays();
    MakeCaps();

    auto fresh = std::make_shared<Mesh>();
    fresh->SetName("Split Mesh Right");
    fresh->SetPositions(leftFinalVertices);
    fresh->SetSubmeshCount(2);
    fresh->SetSubmesh(0, leftFinalSubIndices[0]);
    fresh->SetSubmesh(1, leftFinalSubIndices[1]);
    fresh->SetNormals(leftFinalNormals);
    fresh->SetUvs(leftFinalUvs);
    drawn->mesh = fresh;
    renderer->sharedMaterials = materials;
    return victim;
}

// Two per split triangle of the last cut; the points stay until the next Cut gets past its
// renderer check.
std::size_t LiteralMeshCut::CreatedVertexPointCount() { return createdVertexPoints.size(); }
