/*
 * Steps the engine frame by frame on the calling thread, giving each frame its scripted events and
 * duration before Step, until a quit request or the frame limit.
 */
#include "platform/headless/headless_runtime.h"

namespace platform {

int RunHeadless(Engine& engine, const HeadlessOptions& o) {
    engine.NotifyFocusGained();  // the application gains focus once at launch
    std::size_t next = 0;
    for (long long frame = 0; o.frames < 0 || frame < o.frames; ++frame) {
        if (o.beforeFrame) o.beforeFrame(engine, frame);
        // A quit asked for by beforeFrame ends the run before this frame is stepped.
        if (engine.QuitRequested()) break;
        float dt = o.frameDuration;
        if (o.input) {
            const auto& events = o.input->events;
            while (next < events.size() && events[next].frame <= frame) engine.GetInput().Queue(events[next++].event);
            auto it = o.input->frameDurations.find(frame);
            if (it != o.input->frameDurations.end()) dt = it->second;
        }
        engine.Step(dt);
        if (engine.QuitRequested()) break;
    }
    return engine.ExitCode();
}

}  // namespace platform
