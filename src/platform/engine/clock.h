// The engine clock. Gameplay reads time only from here, never from the wall
// clock: the headless runtime steps it by a fixed frame duration, so a run is
// the same every time.
#pragma once

namespace platform {

class Clock {
public:
    float Now() const { return static_cast<float>(now_); }     // seconds since start, at this frame's start
    double NowPrecise() const { return now_; }
    float FrameDuration() const { return inPhysicsStep_ ? kPhysicsStep : frame_; }  // seconds
    static constexpr float kPhysicsStep = 0.02f;
    float PhysicsStep() const { return kPhysicsStep; }
    long long FrameIndex() const { return frameIndex_; }

    // Engine side.
    void BeginFrame(float dt) {
        if (frameIndex_ >= 0) now_ += frame_;
        frame_ = dt;
        ++frameIndex_;
    }
    void SetInPhysicsStep(bool in) { inPhysicsStep_ = in; }

private:
    double now_ = 0;
    float frame_ = 0;
    long long frameIndex_ = -1;
    bool inPhysicsStep_ = false;
};

}  // namespace platform
