// A scene: the root objects of one loaded level or screen. Scenes are made
// by builders registered by name; loading a scene destroys the previous
// one's objects (the application scene, made once at launch, is never unloaded).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/scene/scene_object.h"

namespace platform {

class Engine;

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    SceneObject& CreateObject(std::string name);  // a new root object
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
    // The first object with this name, searched depth first; null when none.
    SceneObject* Find(std::string_view name) const;

    // Engine side.
    std::unique_ptr<SceneObject> TakeRoot(SceneObject* o);
    void AdoptRoot(std::unique_ptr<SceneObject> o);
    void FlushDestroyed();
    bool tearingDown = false;

private:
    std::string name_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

using SceneBuilder = std::function<void(Scene&)>;

}  // namespace platform
