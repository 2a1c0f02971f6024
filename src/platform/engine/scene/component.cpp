#include "platform/engine/scene/component.h"

#include "platform/engine/engine.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/system/log.h"

namespace platform {

// A copy starts a new life: not created, not started, no waits or routines.
Component::Component(const Component& o) : Tracked(o), enabled_(o.enabled_) {}

Component::~Component() = default;

Engine& Component::Runtime() const { return Engine::Current(); }

bool Component::IsLive() const {
    return !destroyed_ && enabled_ && object_ && !object_->IsDestroyed() && object_->ActiveInHierarchy();
}

bool Component::RunOperation(std::string_view name) {
    const NamedOperation* op = FindOperation(Operations(), name);
    if (!op) return false;
    op->run(*this);
    return true;
}

void Component::Invoke(std::string_view operation, float delaySeconds) {
    if (!Operations().empty() && !HasOperation(operation))
        DebugWarning(std::string(TypeName()) + " has no operation \"" + std::string(operation) + "\"");
    pendingCalls_.push_back({std::string(operation), Runtime().GetTime().NowPrecise() + delaySeconds});
}

void Component::StartRoutine(Routine routine) {
    if (routine.Done()) return;
    auto r = std::make_unique<Routine>(std::move(routine));
    Routine::Handle h = r->RawHandle();
    h.promise().wakeTime = 0;
    h.promise().wakeFrame = 0;
    h.resume();  // runs up to its first wait, as a call would
    if (h.promise().error) {
        auto e = h.promise().error;
        h.promise().error = nullptr;
        std::rethrow_exception(e);
    }
    if (!r->Done()) routines_.push_back(std::move(r));
}

void Component::StopAllRoutines() {
    // A routine may stop its own component's routines from inside itself, so
    // the frames are only freed after the frame's routine pass.
    for (auto& r : routines_) stoppedRoutines_.push_back(std::move(r));
    routines_.clear();
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    const Clock& c = Engine::Current().GetTime();
    wakeTime = c.NowPrecise() + w.seconds;
    wakeFrame = c.FrameIndex() + 1;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    const Clock& c = Engine::Current().GetTime();
    wakeTime = c.NowPrecise();
    wakeFrame = c.FrameIndex() + 1;
    return {};
}

}  // namespace platform
