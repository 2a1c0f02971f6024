/*
 * Owns the root objects of a scene and frees what was marked for destruction. CreateObject and
 * AdoptRoot add roots, TakeRoot hands one out so that SceneObject::SetParent can move it below
 * another object, and FlushDestroyed sweeps the tree from the roots down.
 */
#include "platform/engine/scene/scene.h"

namespace platform {

Scene::~Scene() {
    // Must be set before the roots go: NotifyActivation reads it and stays silent during teardown.
    tearingDown = true;
    roots_.clear();
}

SceneObject& Scene::CreateObject(std::string name) {
    auto o = std::make_unique<SceneObject>(std::move(name));
    SceneObject& ref = *o;
    AdoptRoot(std::move(o));
    return ref;
}

namespace {
SceneObject* FindIn(const SceneObject& o, std::string_view name) {
    if (o.Name() == name) return const_cast<SceneObject*>(&o);
    for (auto& c : o.Children())
        if (SceneObject* f = FindIn(*c, name)) return f;
    return nullptr;
}
}  // namespace

SceneObject* Scene::Find(std::string_view name) const {
    for (auto& r : roots_)
        if (SceneObject* f = FindIn(*r, name)) return f;
    return nullptr;
}

std::unique_ptr<SceneObject> Scene::TakeRoot(SceneObject* o) {
    for (auto it = roots_.begin(); it != roots_.end(); ++it)
        if (it->get() == o) {
            auto owned = std::move(*it);
            roots_.erase(it);
            // Only roots carry a scene pointer, so it is dropped when the object leaves the list.
            owned->scene_ = nullptr;
            return owned;
        }
    return nullptr;
}

void Scene::AdoptRoot(std::unique_ptr<SceneObject> o) {
    o->scene_ = this;
    roots_.push_back(std::move(o));
}

namespace {
void FlushChildren(SceneObject& o) {
    // Erasing a child frees its whole subtree, so the recursion below visits survivors only.
    std::erase_if(o.children_, [](const std::unique_ptr<SceneObject>& c) { return c->IsDestroyed(); });
    std::erase_if(o.components_, [](const std::unique_ptr<Component>& c) { return c->IsDestroyed(); });
    for (auto& c : o.children_) FlushChildren(*c);
}
}  // namespace

void Scene::FlushDestroyed() {
    std::erase_if(roots_, [](const std::unique_ptr<SceneObject>& r) { return r->IsDestroyed(); });
    for (auto& r : roots_) FlushChildren(*r);
}

}  // namespace platform
