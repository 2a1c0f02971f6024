// A small state machine that poses its object over time. States are named;
// triggers move to a state from any state; a state that ends may go on to a
// next state by itself. Animation events at given times call named
// operations (Component::RunOperation) of a target component. Triggers stay
// set until a transition consumes them or they are reset.
// Switching the animator off (SetEnabled(false)) freezes it where it is.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/scene/component.h"
#include "platform/engine/scene/lifetime.h"

namespace platform {

class Animator final : public Component {
public:
    struct AnimEvent {
        float time;             // seconds into the state
        std::string operation;  // RunOperation name
    };
    struct State {
        std::string name;
        float duration = 1.f;
        bool loop = false;
        std::string next;  // state entered when a non-looping state ends; empty: stay
        // Poses the object at `t` seconds into the state (t in [0, duration]).
        std::function<void(SceneObject&, float t)> pose;
        std::vector<AnimEvent> events;
    };

    std::unique_ptr<Component> Clone() const override;
    void RemapReferences(const CloneMap& map) override;
    const char* TypeName() const override { return "Animator"; }
    void OnFrame() override;

    void AddState(State s);
    void AddTrigger(std::string trigger, std::string state);  // transition from any state
    void SetTrigger(std::string_view trigger);
    void ResetTrigger(std::string_view trigger);
    bool IsTriggerSet(std::string_view trigger) const { return triggers_.count(std::string(trigger)) > 0; }
    void Play(std::string_view state);  // enters the state at once, from its start
    const std::string& CurrentState() const { return current_; }
    float StateTime() const { return stateTime_; }

    Component* eventTarget = nullptr;  // receives the animation events; null: none
    std::string defaultState;

private:
    const State* Find(std::string_view name) const;
    void Enter(const std::string& name);

    std::vector<State> states_;
    std::vector<std::pair<std::string, std::string>> transitions_;
    std::set<std::string, std::less<>> triggers_;
    std::string current_;
    float stateTime_ = 0;
    bool entered_ = false;  // the state began since the last frame: its events at 0 are due
};

}  // namespace platform
