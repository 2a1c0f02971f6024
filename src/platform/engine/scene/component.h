// The base of every component: behaviour attached to a scene object.
// The engine calls the callbacks below in the frame order documented in
// engine.h; a component overrides only those it needs. Callbacks run only
// while the component is enabled and its object is active in the hierarchy.
// Exceptions thrown from a callback are caught and logged by the engine.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/scene/lifetime.h"
#include "platform/engine/scene/named_operation.h"
#include "platform/engine/scene/routine.h"

namespace platform {

class SceneObject;
class Collider;
class Engine;
class Component;
class Physics;
class Scene;

// Old-to-new pairs of a clone, so a cloned component can point its fields at
// the copies of objects inside the cloned subtree.
struct CloneMap {
    std::unordered_map<const SceneObject*, SceneObject*> objects;
    std::unordered_map<const Component*, Component*> components;

    SceneObject* Map(SceneObject* o) const {
        auto it = objects.find(o);
        return it == objects.end() ? o : it->second;
    }
    template <class T>
    T* MapComponent(T* c) const {
        auto it = components.find(c);
        return it == components.end() ? c : static_cast<T*>(it->second);
    }
};

class Component : public Tracked {
public:
    Component() = default;
    Component(const Component& o);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    // --- callbacks ---
    virtual void OnCreate() {}        // once, when first active (after scene build)
    virtual void OnStart() {}         // once, before the first frame it takes part in
    virtual void OnFrame() {}         // every frame
    virtual void OnPhysicsStep() {}   // every fixed physics step (0.02 s)
    virtual void OnTriggerBegin(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerEnd(Collider&) {}
    virtual void OnActivate() {}      // object became active in the hierarchy (not on creation)
    virtual void OnDeactivate() {}    // object became inactive (not on scene teardown)
    virtual void OnFocusGained() {}   // the application gained input focus
    virtual void OnUiPress() {}       // the pointer went down on this object's widget
    virtual void OnUiRelease() {}     // ... and came up again (anywhere)

    // A copy for SceneObject::Clone; components that cannot be cloned return
    // null and are left out of the copy.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    virtual void RemapReferences(const CloneMap&) {}
    virtual const char* TypeName() const { return "Component"; }

    SceneObject& Object() const { return *object_; }
    Engine& Runtime() const;  // the engine running this component
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e) { enabled_ = e; }
    bool IsLive() const;  // enabled, on an object active in the hierarchy, not destroyed
    bool IsDestroyed() const { return destroyed_; }
    bool IsCreated() const { return created_; }  // OnCreate has run

    // --- named operations and delayed calls ---
    // The operations this component runs by name (named_operation.h).
    virtual std::span<const NamedOperation> Operations() const { return {}; }
    // Runs the operation called `name`; answers false when there is none.
    // Animation events and Invoke() reach a component's operations this way.
    virtual bool RunOperation(std::string_view name);
    bool HasOperation(std::string_view name) const { return FindOperation(Operations(), name) != nullptr; }
    // Runs the operation once, after the delay. A name the component does not
    // have is reported in the debug log at once, not only when it falls due.
    void Invoke(std::string_view operation, float delaySeconds);

    // --- routines ---
    void StartRoutine(Routine routine);
    void StopAllRoutines();
    bool HasRunningRoutines() const { return !routines_.empty(); }  // one has not ended yet

private:
    // The engine's bookkeeping: what a component has been through and what it
    // waits for. Only the engine layer reads or writes it; a test looks at
    // what the component does instead.
    friend class Engine;
    friend class Physics;
    friend class Scene;
    friend class SceneObject;

    bool created_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    SceneObject* object_ = nullptr;

    struct PendingCall {
        std::string operation;
        double dueTime;
    };
    std::vector<PendingCall> pendingCalls_;
    std::vector<std::unique_ptr<Routine>> routines_;
    std::vector<std::unique_ptr<Routine>> stoppedRoutines_;  // freed by the engine after the frame

    bool enabled_ = true;
};

// Helper for Clone(): `return CloneAs(*this);`
template <class T>
std::unique_ptr<Component> CloneAs(const T& self) {
    return std::make_unique<T>(self);
}

}  // namespace platform
