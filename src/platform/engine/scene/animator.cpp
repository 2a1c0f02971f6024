/*
 * Keeps one current state and a clock for it, and advances both once per frame in OnFrame. A frame
 * first enters the default state if none is current, then takes at most one triggered transition,
 * moves the clock, poses the object, runs the events that fell due and finally goes on to the next
 * state. Enter is the single place where a state begins, so the clock always restarts at zero
 * there.
 */
#include "platform/engine/scene/animator.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/system/callback_guard.h"

namespace platform {

std::unique_ptr<Component> Animator::Clone() const { return CloneAs(*this); }

// A target outside the cloned subtree has no entry in the map and stays as it was.
void Animator::RemapReferences(const CloneMap& map) { eventTarget = map.MapComponent(eventTarget); }

void Animator::AddState(State s) {
    if (defaultState.empty()) defaultState = s.name;
    states_.push_back(std::move(s));
}

void Animator::AddTrigger(std::string trigger, std::string state) {
    transitions_.emplace_back(std::move(trigger), std::move(state));
}

void Animator::SetTrigger(std::string_view t) { triggers_.insert(std::string(t)); }
void Animator::ResetTrigger(std::string_view t) {
    auto it = triggers_.find(t);
    if (it != triggers_.end()) triggers_.erase(it);
}

const Animator::State* Animator::Find(std::string_view name) const {
    for (const State& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::Enter(const std::string& name) {
    current_ = name;
    stateTime_ = 0;
    entered_ = true;
}

void Animator::Play(std::string_view state) {
    if (Find(state)) Enter(std::string(state));
}

void Animator::OnFrame() {
    if (current_.empty() && !defaultState.empty()) Enter(defaultState);
    // Transitions are tried in the order they were added. A trigger whose target state is unknown
    // is skipped and stays set.
    for (auto& [trigger, target] : transitions_) {
        auto it = triggers_.find(trigger);
        if (it == triggers_.end() || !Find(target)) continue;
        triggers_.erase(it);
        Enter(target);
        break;
    }
    const State* s = Find(current_);
    if (!s) return;
    // An event at the very start of a state fires in the state's first frame.
    float before = entered_ ? -1.f : stateTime_;
    entered_ = false;
    stateTime_ += Runtime().GetTime().FrameDuration();
    float t = stateTime_;
    if (s->loop && s->duration > 0) {
        if (t >= s->duration) {
            t = std::fmod(t, s->duration);
            stateTime_ = t;
            before = -1;  // a new lap fires its events again
        }
    } else {
        t = std::min(t, s->duration);
    }
    if (s->pose) s->pose(Object(), t);
    // Copy what we need before events run: an event may change the state.
    std::vector<AnimEvent> due;
    // The range is open below and closed above, so consecutive frames do not repeat an event:
    // going from 0.48 to 0.52 fires one at 0.5, and the next frame starts after 0.52.
    for (const AnimEvent& e : s->events)
        if (e.time > before && e.time <= t) due.push_back(e);
    std::string next = (!s->loop && stateTime_ >= s->duration) ? s->next : std::string();
    for (const AnimEvent& e : due)
        if (eventTarget && eventTarget->IsLive())
            GuardCallback(eventTarget->TypeName(), e.operation, [&] { eventTarget->RunOperation(e.operation); });
    // Enter resets the clock, so time past the end is not carried over.
    if (!next.empty() && Find(next)) Enter(next);
}

}  // namespace platform
