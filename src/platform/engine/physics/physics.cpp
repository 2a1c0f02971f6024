// Ray casts and trigger contacts over the colliders of one scene.
// Shapes: a box collider is a turned and scaled box; a mesh collider is the
// triangles of its mesh (no inside: a trigger wholly inside a closed mesh
// touches nothing). Triggers are boxes (a mesh trigger uses its mesh's
// bounding box) and meet only non-trigger colliders on other objects.
// No rigid bodies, no forces: nothing here ever moves an object.
#include "platform/engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/engine.h"
#include "platform/engine/physics/physics_bvh.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/system/log.h"

namespace platform {
namespace {

// The cached hierarchy plus a handle on the exact mesh it was made from, so
// a new mesh at a recycled address is never mistaken for the old one.
struct MeshAccel {
    std::weak_ptr<const Mesh> mesh;
    TriangleBvh bvh;
    MeshAccel(const std::shared_ptr<const Mesh>& m) : mesh(m), bvh(*m) {}
};

std::shared_ptr<const Mesh> ShapeMesh(const MeshCollider& c) {
    if (c.followsDrawnMesh)
        if (auto* mc = c.Object().GetComponent<MeshComponent>()) return mc->mesh;
    if (c.mesh) return c.mesh;
    // Not created yet (added to an inactive object): the drawn mesh.
    if (auto* mc = c.Object().GetComponent<MeshComponent>()) return mc->mesh;
    return nullptr;
}

const TriangleBvh* AccelFor(MeshCollider& c) {
    std::shared_ptr<const Mesh> m = ShapeMesh(c);
    if (!m) return nullptr;
    auto* cached = static_cast<MeshAccel*>(c.accel.get());
    bool fresh = cached && cached->mesh.lock() == m && cached->bvh.version == m->Version();
    if (!fresh) {
        c.accel = std::make_shared<MeshAccel>(m);
        c.accelVersion = m->Version();
        cached = static_cast<MeshAccel*>(c.accel.get());
    }
    return &cached->bvh;
}

void CollectLiveColliders(Scene& scene, std::vector<Collider*>& out) {
    for (auto& root : scene.Roots())
        for (Collider* c : root->GetComponentsInChildren<Collider>(false))
            if (c->IsLive()) out.push_back(c);
}

// The trigger's box in world space.
Parallelepiped WorldBox(Collider& c) {
    Vector3 center{}, size{1, 1, 1};
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        center = box->center;
        size = box->size;
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(&c)) {
        if (auto m = ShapeMesh(*mesh)) {
            center = m->GetBounds().Center();
            size = m->GetBounds().Size();
        }
    }
    Matrix4 w = c.Object().LocalToWorld();
    return {w.MultiplyPoint3x4(center),
            {w.MultiplyVector({size.x * 0.5f, 0, 0}), w.MultiplyVector({0, size.y * 0.5f, 0}),
             w.MultiplyVector({0, 0, size.z * 0.5f})}};
}

Parallelepiped MapBox(const Parallelepiped& b, const Matrix4& m) {
    return {m.MultiplyPoint3x4(b.center),
            {m.MultiplyVector(b.axis[0]), m.MultiplyVector(b.axis[1]), m.MultiplyVector(b.axis[2])}};
}

bool BoxesTouch(const Parallelepiped& a, const Parallelepiped& b) {
    Vector3 d = b.center - a.center;
    auto separated = [&](Vector3 l) {
        float ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            ra += std::fabs(Vector3::Dot(a.axis[i], l));
            rb += std::fabs(Vector3::Dot(b.axis[i], l));
        }
        float dist = std::fabs(Vector3::Dot(d, l));
        return dist > (ra + rb) * (1.f + 1e-6f);
    };
    for (const Parallelepiped* p : {&a, &b})
        for (int i = 0; i < 3; ++i)
            if (separated(Vector3::Cross(p->axis[(i + 1) % 3], p->axis[(i + 2) % 3]))) return false;
    for (const Vector3& ea : a.axis)
        for (const Vector3& eb : b.axis)
            if (separated(Vector3::Cross(ea, eb))) return false;
    return true;
}

bool Touches(Collider& trigger, Collider& other) {
    Parallelepiped box = WorldBox(trigger);
    if (auto* mesh = dynamic_cast<MeshCollider*>(&other)) {
        const TriangleBvh* bvh = AccelFor(*mesh);
        return bvh && bvh->Overlaps(MapBox(box, other.Object().WorldToLocal()));
    }
    return BoxesTouch(box, WorldBox(other));
}

// Normal of a local plane normal under the object's transform.
Vector3 WorldNormal(const Matrix4& worldToLocal, Vector3 local, Vector3 rayDir) {
    Vector3 n{worldToLocal.At(0, 0) * local.x + worldToLocal.At(1, 0) * local.y + worldToLocal.At(2, 0) * local.z,
              worldToLocal.At(0, 1) * local.x + worldToLocal.At(1, 1) * local.y + worldToLocal.At(2, 1) * local.z,
              worldToLocal.At(0, 2) * local.x + worldToLocal.At(1, 2) * local.y + worldToLocal.At(2, 2) * local.z};
    n = n.Normalized();
    return Vector3::Dot(n, rayDir) > 0 ? -n : n;
}

bool RaycastMesh(MeshCollider& c, const Ray& ray, float maxDistance, RaycastHit& hit) {
    const TriangleBvh* bvh = AccelFor(c);
    if (!bvh) return false;
    Matrix4 inv = c.Object().WorldToLocal();
    // The direction is not renormalised, so local distances are world ones.
    BvhRayHit h;
    if (!bvh->Raycast(inv.MultiplyPoint3x4(ray.origin), inv.MultiplyVector(ray.direction), maxDistance, h))
        return false;
    const Vector3* p = bvh->Corners(h.triangle);
    const int* vi = bvh->VertexIndices(h.triangle);
    hit.object = &c.Object();
    hit.collider = &c;
    hit.distance = h.distance;
    hit.point = ray.At(h.distance);
    hit.normal = WorldNormal(inv, Vector3::Cross(p[1] - p[0], p[2] - p[0]), ray.direction);
    hit.triangleIndex = h.triangle;
    hit.textureCoord = {};
    if (auto m = ShapeMesh(c)) {
        const auto& uv = m->Uvs();
        auto ok = [&](int i) { return i >= 0 && static_cast<std::size_t>(i) < uv.size(); };
        if (ok(vi[0]) && ok(vi[1]) && ok(vi[2])) {
            float w0 = 1.f - h.u - h.v;
            const Vector2 a = uv[static_cast<std::size_t>(vi[0])], b = uv[static_cast<std::size_t>(vi[1])],
                          d = uv[static_cast<std::size_t>(vi[2])];
            hit.textureCoord = a * w0 + b * h.u + d * h.v;
        }
    }
    return true;
}

bool RaycastBox(BoxCollider& c, const Ray& ray, float maxDistance, RaycastHit& hit) {
    Matrix4 inv = c.Object().WorldToLocal();
    Vector3 o = inv.MultiplyPoint3x4(ray.origin), d = inv.MultiplyVector(ray.direction);
    Vector3 lo = c.center - c.size * 0.5f, hi = c.center + c.size * 0.5f;
    float t0 = -std::numeric_limits<float>::infinity(), t1 = std::numeric_limits<float>::infinity();
    int axis = -1;
    const float los[3] = {lo.x, lo.y, lo.z}, his[3] = {hi.x, hi.y, hi.z}, os[3] = {o.x, o.y, o.z},
                ds[3] = {d.x, d.y, d.z};
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(ds[a]) < 1e-12f) {
            if (os[a] < los[a] || os[a] > his[a]) return false;
            continue;
        }
        float n = (los[a] - os[a]) / ds[a], f = (his[a] - os[a]) / ds[a];
        if (n > f) std::swap(n, f);
        if (n > t0) {
            t0 = n;
            axis = a;
        }
        t1 = std::min(t1, f);
    }
    // From inside a box nothing is hit, as a solid seen from within.
    if (axis < 0 || t0 > t1 || t0 < 0 || t0 > maxDistance) return false;
    Vector3 local{axis == 0 ? 1.f : 0.f, axis == 1 ? 1.f : 0.f, axis == 2 ? 1.f : 0.f};
    hit.object = &c.Object();
    hit.collider = &c;
    hit.distance = t0;
    hit.point = ray.At(t0);
    hit.normal = WorldNormal(inv, local, ray.direction);
    hit.textureCoord = {};
    hit.triangleIndex = -1;
    return true;
}

enum class ContactKind { Begin, Stay, End };

bool Alive(const std::weak_ptr<char>& w) { return !w.expired(); }

// Sends one contact callback to the live components of one object.
void Notify(SceneObject& o, ContactKind kind, Collider& other) {
    std::vector<Component*> comps;
    for (auto& c : o.Components()) comps.push_back(c.get());
    auto alive = other.LifetimeToken();
    for (Component* c : comps) {
        if (!Alive(alive)) return;  // a callback destroyed the other collider outright
        if (!c->IsLive()) continue;
        try {
            if (kind == ContactKind::Begin)
                c->OnTriggerBegin(other);
            else if (kind == ContactKind::Stay)
                c->OnTriggerStay(other);
            else
                c->OnTriggerEnd(other);
        } catch (const std::exception& e) {
            DebugLog(std::string("Error in ") + c->TypeName() + " contact: " + e.what());
        }
    }
}

bool SamePair(const Physics::ContactPair& a, Collider* trigger, Collider* other) {
    return a.trigger == trigger && a.other == other && Alive(a.triggerAlive) && Alive(a.otherAlive);
}

}  // namespace

std::unique_ptr<Component> MeshCollider::Clone() const {
    auto c = std::make_unique<MeshCollider>(*this);
    c->accel.reset();
    c->accelVersion = 0;
    return c;
}

void MeshCollider::OnCreate() {
    if (!mesh)
        if (auto* mc = Object().GetComponent<MeshComponent>()) mesh = mc->mesh;
}

Collider::~Collider() {
    if (Engine::HasCurrent()) Engine::Current().GetPhysics().ColliderGone(*this);
}

const std::string& RaycastHit::Tag() const {
    static const std::string kNone;
    return object ? object->Tag() : kNone;
}

bool Physics::Raycast(Scene& scene, const Ray& ray, float maxDistance, RaycastHit& hit) {
    std::vector<Collider*> colliders;
    CollectLiveColliders(scene, colliders);
    bool found = false;
    float best = maxDistance;
    for (Collider* c : colliders) {
        RaycastHit h;
        bool got = false;
        if (auto* m = dynamic_cast<MeshCollider*>(c))
            got = RaycastMesh(*m, ray, best, h);
        else if (auto* b = dynamic_cast<BoxCollider*>(c))
            got = RaycastBox(*b, ray, best, h);
        if (got && h.distance <= best) {
            best = h.distance;
            hit = h;
            found = true;
        }
    }
    return found;
}

void Physics::StepContacts(Scene& scene) {
    std::vector<Collider*> colliders;
    CollectLiveColliders(scene, colliders);

    std::vector<ContactPair> now;
    for (Collider* t : colliders) {
        if (!t->isTrigger) continue;
        for (Collider* o : colliders)
            if (!o->isTrigger && &o->Object() != &t->Object() && Touches(*t, *o))
                now.push_back({t, o, t->LifetimeToken(), o->LifetimeToken()});
    }

    struct Pending {
        ContactKind kind;
        ContactPair pair;
    };
    std::vector<Pending> events;
    for (const ContactPair& p : contacts_) {
        bool still = std::any_of(now.begin(), now.end(), [&](const ContactPair& n) { return SamePair(p, n.trigger, n.other); });
        if (!still) events.push_back({ContactKind::End, p});
    }
    for (const ContactPair& n : now) {
        bool before = std::any_of(contacts_.begin(), contacts_.end(), [&](const ContactPair& p) { return SamePair(p, n.trigger, n.other); });
        events.push_back({before ? ContactKind::Stay : ContactKind::Begin, n});
    }
    // The new state is in place before any callback runs, so a collider that
    // a callback destroys is found (and ended) by ColliderGone.
    contacts_ = now;

    for (const Pending& e : events) {
        if (!Alive(e.pair.triggerAlive) || !Alive(e.pair.otherAlive)) continue;
        Collider& t = *e.pair.trigger;
        Collider& o = *e.pair.other;
        // A pair whose collider a callback of this step took away (destroyed
        // or hidden) gets no more Begin or Stay; it ends when it is gone.
        if (e.kind != ContactKind::End && (!t.IsLive() || !o.IsLive())) continue;
        Notify(t.Object(), e.kind, o);
        if (Alive(e.pair.triggerAlive) && Alive(e.pair.otherAlive)) Notify(o.Object(), e.kind, t);
    }
}

void Physics::ColliderGone(Collider& gone) {
    std::vector<ContactPair> ended;
    std::erase_if(contacts_, [&](const ContactPair& p) {
        if (p.trigger != &gone && p.other != &gone) return false;
        ended.push_back(p);
        return true;
    });
    for (const ContactPair& p : ended) {
        Collider* survivor = p.trigger == &gone ? p.other : p.trigger;
        const std::weak_ptr<char>& token = p.trigger == &gone ? p.otherAlive : p.triggerAlive;
        if (!Alive(token) || survivor->destroyed_ || !survivor->object_) continue;
        SceneObject& o = survivor->Object();
        Scene* scene = o.OwningScene();
        if (o.IsDestroyed() || (scene && scene->tearingDown)) continue;
        Notify(o, ContactKind::End, gone);
    }
}

void Physics::Reset() { contacts_.clear(); }

}  // namespace platform
