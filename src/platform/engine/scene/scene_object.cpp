/*
 * Keeps a tree of objects with local transforms and works out world poses, activity and the owning
 * scene by walking up the parents on each call, so nothing is cached that could go stale.
 * Activation changes travel the other way, from an object down through its active children.
 * Cloning runs in two passes, first copying the subtree while recording which copy belongs to
 * which original, then redirecting references and handing the result to the engine. Marking an
 * object destroyed only sets flags; the scene's flush frees it later.
 */
#include "platform/engine/scene/scene_object.h"

#include "platform/engine/engine.h"
#include "platform/engine/scene/scene.h"
#include "platform/system/callback_guard.h"

namespace platform {

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // Children first, then components, so that no component outlives what
    // it may point at further down.
    children_.clear();
    // All components are flagged before the first is freed, because lookups such as GetComponent
    // skip by this flag.
    for (auto& c : components_) c->destroyed_ = true;
    components_.clear();
}

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (active == active_) return;
    // Compares the effective state before and after: switching on a child of a hidden parent
    // changes its own flag but fires no callback, since it is inactive both times.
    bool wasActive = ActiveInHierarchy();
    active_ = active;
    bool nowActive = ActiveInHierarchy();
    if (wasActive != nowActive) NotifyActivation(nowActive);
}

void SceneObject::NotifyActivation(bool nowActive) {
    Scene* scene = OwningScene();
    if (scene && scene->tearingDown) return;
    bool haveEngine = Engine::HasCurrent();
    // The engine hears of the activation before any component's OnActivate runs.
    if (nowActive && haveEngine) Engine::Current().ObjectActivated(*this);
    // Snapshot: a callback may add or remove components.
    std::vector<Component*> comps;
    for (auto& c : components_) comps.push_back(c.get());
    for (Component* c : comps) {
        // Components not set up yet (still being built) hear of nothing.
        if (c->destroyed_ || !c->Enabled() || !c->created_) continue;
        if (nowActive) {
            GuardCallback(c->TypeName(), "OnActivate", [&] { c->OnActivate(); });
        } else {
            GuardCallback(c->TypeName(), "OnDeactivate", [&] { c->OnDeactivate(); });
        }
    }
    std::vector<SceneObject*> kids;
    for (auto& ch : children_) kids.push_back(ch.get());
    // A child whose own flag is off was inactive before and stays so, which means its whole
    // subtree has no transition to hear about.
    for (SceneObject* ch : kids)
        if (ch->active_) ch->NotifyActivation(nowActive);
}

SceneObject* SceneObject::Child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

Scene* SceneObject::OwningScene() const {
    const SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->scene_;
}

SceneObject& SceneObject::AddChild(std::string name) {
    auto child = std::make_unique<SceneObject>(std::move(name));
    child->parent_ = this;
    SceneObject& ref = *child;
    children_.push_back(std::move(child));
    return ref;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    for (SceneObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // never under itself
    // The world pose and scene must be read before relinking, since all four getters follow
    // parent_ and would otherwise answer for the new place.
    Vector3 worldPos = Position();
    Quaternion worldRot = Rotation();
    Vector3 worldScale = LossyScale();
    Scene* scene = OwningScene();

    std::unique_ptr<SceneObject> self;
    if (parent_) {
        auto& sib = parent_->children_;
        for (auto it = sib.begin(); it != sib.end(); ++it)
            if (it->get() == this) {
                self = std::move(*it);
                sib.erase(it);
                break;
            }
    } else if (scene) {
        self = scene->TakeRoot(this);
    }
    // Ownership sits in the parent's or scene's list, so the object can move only if its
    // unique_ptr was found there.
    if (!self) return;  // not owned by anything we know: leave it alone

    parent_ = parent;
    if (parent) {
        scene_ = nullptr;
        parent->children_.push_back(std::move(self));
    } else if (scene) {
        scene->AdoptRoot(std::move(self));
    }
    if (keepWorldPose) {
        // parent_ already names the new parent here, so the setters convert the saved world pose
        // into that parent's space.
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = parent ? parent->LossyScale() : Vector3{1, 1, 1};
        // Divides out the new parent's scale per axis: a world scale of 2 under a parent scale of
        // 4 becomes 0.5 locally. A zero parent axis keeps the world value instead of dividing by
        // zero.
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
    }
}

Matrix4 SceneObject::LocalToWorld() const {
    Matrix4 local = Matrix4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->LocalToWorld() * local : local;
}

Vector3 SceneObject::Position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void SceneObject::SetPosition(Vector3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quaternion SceneObject::Rotation() const {
    return parent_ ? (parent_->Rotation() * localRotation_).Normalized() : localRotation_;
}

void SceneObject::SetRotation(Quaternion world) {
    // Rotation() multiplies the parent's rotation back in from the left, so its inverse has to be
    // applied on the left here.
    localRotation_ = parent_ ? (parent_->Rotation().Inverse() * world).Normalized() : world.Normalized();
}

Vector3 SceneObject::LossyScale() const {
    Vector3 s = localScale_;
    // Multiplies scales axis by axis and ignores rotations, so under a rotated parent with uneven
    // scale the result is only an approximation.
    for (const SceneObject* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
    return s;
}

void SceneObject::Rotate(Vector3 axis, float degrees, Space space) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    if (space == Space::Self)
        localRotation_ = (localRotation_ * q).Normalized();
    else
        SetRotation(q * Rotation());
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    // The owner must be set and the component listed before the engine is told, so that it can
    // already be reached through its object.
    c->object_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (Engine::HasCurrent()) Engine::Current().ComponentAttached(ref);
}

void SceneObject::MarkDestroyed() {
    // Flags the whole subtree at once, so lookups skip these components from now on although the
    // memory stays until the flush.
    destroyed_ = true;
    for (auto& c : components_) c->destroyed_ = true;
    for (auto& ch : children_) ch->MarkDestroyed();
}

SceneObject& SceneObject::CloneInto(SceneObject* parent, CloneMap& map) const {
    auto copy = std::make_unique<SceneObject>(name_);
    SceneObject& ref = *copy;
    ref.tag_ = tag_;
    ref.active_ = active_;
    ref.localPosition_ = localPosition_;
    ref.localRotation_ = localRotation_;
    ref.localScale_ = localScale_;
    // Recorded for each copied object, so that references into the subtree can later be redirected
    // to the copies.
    map.objects[this] = &ref;
    if (parent) {
        ref.parent_ = parent;
        parent->children_.push_back(std::move(copy));
    } else {
        // A copy without a parent joins the original's scene, or the active scene if the original
        // belongs to none.
        Scene* scene = OwningScene();
        if (!scene && Engine::HasCurrent()) scene = Engine::Current().ActiveScene();
        if (scene) scene->AdoptRoot(std::move(copy));
        else copy.release();  // no scene at all: nothing sensible to own it
    }
    for (auto& c : components_) {
        if (c->destroyed_) continue;
        std::unique_ptr<Component> cc = c->Clone();
        if (!cc) continue;
        map.components[c.get()] = cc.get();
        // Set directly rather than through Attach, so the engine is not told about components of a
        // half-built copy; Clone passes it the finished tree.
        cc->object_ = &ref;
        ref.components_.push_back(std::move(cc));
    }
    for (auto& ch : children_)
        if (!ch->destroyed_) ch->CloneInto(&ref, map);
    return ref;
}

SceneObject& SceneObject::Clone(SceneObject* parent) const {
    CloneMap map;
    SceneObject& copy = CloneInto(parent, map);
    // Runs only after the whole subtree is copied, because a component may refer to an object that
    // is copied later than itself. Awaken comes last, so the engine receives references that
    // already point at the copies.
    for (auto& [orig, cc] : map.components) cc->RemapReferences(map);
    if (Engine::HasCurrent()) Engine::Current().Awaken(copy);
    return copy;
}

}  // namespace platform
