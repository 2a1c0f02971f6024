// Turns the primary pointer into "this object was pressed / is held / was
// released" for anyone who listens: a ray from the main camera through the
// pointer (100 units at most) names the object whose collider it meets.
// The events are class-level, so listeners that live in a scene must leave
// them when they go away (see Unsubscribe).
#pragma once

#include "platform/engine/event.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/scene/scene_object.h"

class ObjectClicker final : public platform::Component {
public:
    using ObjectMouseEvent = platform::Event<platform::SceneObject*>;
    using Handler = ObjectMouseEvent::Handler;

    const char* TypeName() const override { return "ObjectClicker"; }
    void OnFrame() override;

    // Subscribing returns a handle for unsubscribing from the same event.
    static int SubscribeMouseDown(Handler h) { return OnObjectMouseDown.Join(std::move(h)); }
    static int SubscribeMouseUp(Handler h) { return OnObjectMouseUp.Join(std::move(h)); }
    static int SubscribeMouseButton(Handler h) { return OnObjectMouseButton.Join(std::move(h)); }
    static void UnsubscribeMouseDown(int handle) { OnObjectMouseDown.Leave(handle); }
    static void UnsubscribeMouseUp(int handle) { OnObjectMouseUp.Leave(handle); }
    static void UnsubscribeMouseButton(int handle) { OnObjectMouseButton.Leave(handle); }

    static void EmitOnObjectMouseDown(platform::SceneObject* go) { OnObjectMouseDown.Raise(go); }
    static void EmitOnObjectMouseUp(platform::SceneObject* go) { OnObjectMouseUp.Raise(go); }
    static void EmitOnObjectMouseButton(platform::SceneObject* go) { OnObjectMouseButton.Raise(go); }
    // Tests start every case with no subscribers left from the one before.
    static void ClearSubscriptionsForTesting() {
        OnObjectMouseDown.Clear();
        OnObjectMouseUp.Clear();
        OnObjectMouseButton.Clear();
    }

    static constexpr float kRayLength = 100.f;

private:
    static inline ObjectMouseEvent OnObjectMouseDown;
    static inline ObjectMouseEvent OnObjectMouseUp;
    static inline ObjectMouseEvent OnObjectMouseButton;  // every frame the pointer is held over it

    void CheckMouseInput(bool isDown);
    platform::SceneObject* ObjectUnderPointer();
};
