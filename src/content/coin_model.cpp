/*
 * Generates the payout coin's mesh from a radius and a thickness, and assembles the template
 * object that shows and animates it. CoinMesh collects loose triangles in a CoinBuilder, first
 * both faces with their rim and star, then the edge, and moves the arrays into a Mesh.
 * CoinTemplate puts that mesh on a child object, and the animator, event receiver and flight on
 * the root above it.
 */
#include "content/coin_model.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "effects/coin_animation_events.h"
#include "effects/coin_flight.h"
#include "platform/engine/scene/animator.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/graphics/material.h"
#include "platform/storage/built_once.h"

namespace content {

using platform::Vector2;
using platform::Vector3;

namespace {

// Each corner gets its own vertex, even where triangles touch, so neighbours can carry different
// normals and keep a crisp crease. The four arrays grow together: index i always refers to vertex
// i.
struct CoinBuilder {
    platform::VertexList<Vector3> pos, nrm;
    platform::VertexList<Vector2> uv;
    std::vector<int> idx;
    void Vertex(Vector3 p, Vector3 n) {
        idx.push_back(static_cast<int>(pos.size()));
        pos.push_back(p);
        nrm.push_back(n.Normalized());
        // Maps the coin's middle to (0.5, 0.5) in world units, not scaled to the radius: at radius
        // 0.16 the texture coordinates run from 0.34 to 0.66.
        uv.push_back({p.x + 0.5f, p.y + 0.5f});
    }
    // A flat triangle turned to face `out`. A steep wall a few pixels wide
    // on screen would flash on and off as the coin turns (the engraving
    // broke into dashes): `lean` tips its shading normal towards the face
    // it stands on, so it reads as a soft step of the relief.
    void Flat(Vector3 a, Vector3 b, Vector3 c, Vector3 out, Vector3 face = {}, float lean = 0) {
        Vector3 n = Vector3::Cross(b - a, c - a);
        // Swapping two corners reverses the cross product, so the normal is negated with it and
        // winding and normal stay in agreement. Callers may therefore list corners in either
        // order, as long as `out` is roughly right.
        if (Vector3::Dot(n, out) < 0) std::swap(b, c), n = -n;
        // The normal must have unit length before the lean is added, or the tilt would depend on
        // the triangle's size. For an upright wall, a lean of 1.2 tips it about 50 degrees towards
        // the face.
        if (lean > 0) n = n.Normalized() + face * lean;
        Vertex(a, n), Vertex(b, n), Vertex(c, n);
    }
};

}  // namespace

std::shared_ptr<platform::Mesh> CoinMesh(float R, float thickness) {
    constexpr int kSides = 40;
    constexpr float kTurn = 2.f * std::numbers::pi_v<float>;
    // Depths are fractions of this half thickness. For a thickness of 0.045 it is 0.0225: the
    // field lies at about 0.0124, the bevel ends at 0.0162, the star's top is at 0.018 and the rim
    // at 0.0225, so the star stays below the rim.
    const float t = thickness / 2;
    CoinBuilder b;
    auto ring = [&](float r, float a, float z) { return Vector3{r * std::cos(a), r * std::sin(a), z}; };
    for (int side : {-1, 1}) {
        const float s = static_cast<float>(side);
        const Vector3 out{0, 0, s};
        // Field, inner wall of the rim, rim top, outer bevel: rings of (radius, depth).
        const float field = t * 0.55f, rimTop = t, bevelEnd = t * 0.72f;
        for (int i = 0; i < kSides; ++i) {
            float a0 = kTurn * static_cast<float>(i) / kSides, a1 = kTurn * static_cast<float>(i + 1) / kSides;
            b.Flat({0, 0, s * field}, ring(R * 0.74f, a0, s * field), ring(R * 0.74f, a1, s * field), out);
            // The rim's inner wall faces the middle of the coin.
            Vector3 wallIn = ring(-1, (a0 + a1) / 2, 0) + out * 0.2f;
            b.Flat(ring(R * 0.74f, a0, s * field), ring(R * 0.74f, a1, s * field), ring(R * 0.8f, a1, s * rimTop), wallIn,
                   out, 0.8f);
            b.Flat(ring(R * 0.74f, a0, s * field), ring(R * 0.8f, a1, s * rimTop), ring(R * 0.8f, a0, s * rimTop), wallIn,
                   out, 0.8f);
            b.Flat(ring(R * 0.8f, a0, s * rimTop), ring(R * 0.8f, a1, s * rimTop), ring(R * 0.93f, a1, s * rimTop), out);
            b.Flat(ring(R * 0.8f, a0, s * rimTop), ring(R * 0.93f, a1, s * rimTop), ring(R * 0.93f, a0, s * rimTop), out);
            Vector3 bevel = ring(1, (a0 + a1) / 2, 0) + out;
            b.Flat(ring(R * 0.93f, a0, s * rimTop), ring(R * 0.93f, a1, s * rimTop), ring(R, a1, s * bevelEnd), bevel);
            b.Flat(ring(R * 0.93f, a0, s * rimTop), ring(R, a1, s * bevelEnd), ring(R, a0, s * bevelEnd), bevel);
        }
        // A five-pointed star struck in the field.
        const float top = t * 0.8f;
        std::vector<Vector3> star;
        for (int k = 0; k < 10; ++k) {
            float a = std::numbers::pi_v<float> / 2 + kTurn * static_cast<float>(k) / 10.f;
            // Even steps are the points and odd ones the notches, 36 degrees apart, starting with
            // a point straight up. The points reach 0.56 R, well inside the field's 0.74 R.
            float r = (k % 2 == 0) ? R * 0.56f : R * 0.23f;
            // The -s mirrors x between the faces, so the walk round the star runs the same way
            // when each face is viewed from its own side.
            star.push_back({r * std::cos(a) * -s, r * std::sin(a), s * top});
        }
        for (int k = 0; k < 10; ++k) {
            Vector3 p0 = star[static_cast<std::size_t>(k)], p1 = star[static_cast<std::size_t>((k + 1) % 10)];
            b.Flat({0, 0, s * top}, p0, p1, out);
            Vector3 d0{p0.x, p0.y, s * field}, d1{p1.x, p1.y, s * field};
            // The star's walls are upright, so only the sideways part of this vector decides which
            // way they face; it points from the middle out through the segment's midpoint.
            Vector3 facing = Vector3{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2, 0} + out * 0.6f;
            b.Flat(p0, p1, d1, facing, out, 1.2f);
            b.Flat(p0, d1, d0, facing, out, 1.2f);
        }
    }
    // The edge: smooth around, so the spinning coin's side glints evenly.
    for (int i = 0; i < kSides; ++i) {
        float a0 = kTurn * static_cast<float>(i) / kSides, a1 = kTurn * static_cast<float>(i + 1) / kSides;
        // Must equal bevelEnd above, or a gap or overlap opens between the bevel and the edge.
        const float e = t * 0.72f;
        Vector3 n0 = ring(1, a0, 0), n1 = ring(1, a1, 0);
        b.Vertex(ring(R, a0, -e), n0), b.Vertex(ring(R, a1, e), n1), b.Vertex(ring(R, a1, -e), n1);
        b.Vertex(ring(R, a0, -e), n0), b.Vertex(ring(R, a0, e), n0), b.Vertex(ring(R, a1, e), n1);
    }
    auto m = std::make_shared<platform::Mesh>("Coin");
    m->SetPositions(std::move(b.pos));
    m->SetNormals(std::move(b.nrm));
    m->SetUvs(std::move(b.uv));
    m->SetSubmeshCount(1);
    m->SetSubmesh(0, std::move(b.idx));
    return m;
}

platform::SceneObject& CoinTemplate(platform::SceneObject& parent, platform::SceneObject* wallet, float flightSeconds) {
    using platform::Animator;
    platform::SceneObject& root = parent.AddChild("CoinTemplate");
    platform::SceneObject& coin = root.AddChild("Coin");
    // The key does not include the size, so a coin of other dimensions needs a key of its own.
    coin.AddComponent<platform::MeshComponent>(
        platform::BuiltOnce::Get<platform::Mesh>("coin-mesh", [] { return CoinMesh(0.16f, 0.045f); }));
    auto gold = std::make_shared<platform::Material>("CoinGold", platform::Shading::Metal, platform::Color::Hex(0xffc22e));
    gold->SetFloat("_Satin", 1);
    coin.AddComponent<platform::MeshRenderer>(std::vector<std::shared_ptr<platform::Material>>{gold});

    auto& events = root.AddComponent<CoinAnimationEvents>();
    auto& flight = root.AddComponent<CoinFlight>();
    flight.wallet = wallet;
    auto& anim = root.AddComponent<Animator>();
    anim.eventTarget = &events;
    anim.AddState({"Idle", 1.f, true, "", nullptr, {}});
    // flightSeconds sets the state's length, the pose's time scale and the moment of OnFlightEnd;
    // the three have to stay equal for the flight to finish as its end event fires. The pose looks
    // up CoinFlight on the object it is handed, which is why the flight sits beside the animator
    // on the root.
    anim.AddState({"Fly", flightSeconds, false, "",
                   [flightSeconds](platform::SceneObject& o, float t) {
                       if (auto* f = o.GetComponent<CoinFlight>()) f->Pose(t, flightSeconds);
                   },
                   {{0.f, "OnFlightStart"}, {flightSeconds, "OnFlightEnd"}}});
    anim.AddTrigger("Fly", "Fly");
    root.Hide();
    return root;
}

}  // namespace content
