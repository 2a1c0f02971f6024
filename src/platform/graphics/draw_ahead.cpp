/*
 * A mutex-guarded box passes textures and meshes from the threads that make them to a renderer.
 * Add appends under the lock, Take empties both lists in one step, and Settled weighs the lists
 * against the flags.
 */
#include "platform/graphics/draw_ahead.h"

#include <utility>

namespace platform {

DrawAhead& DrawAhead::Shared() {
    // Never destroyed: content workers may still hand things over while the
    // process exits.
    static DrawAhead& shared = *new DrawAhead;
    return shared;
}

void DrawAhead::Add(std::shared_ptr<Texture> texture) {
    if (!texture) return;
    std::lock_guard<std::mutex> lock(mutex_);
    handed_.textures.push_back(std::move(texture));
}

void DrawAhead::Add(std::shared_ptr<Mesh> mesh) {
    if (!mesh) return;
    std::lock_guard<std::mutex> lock(mutex_);
    handed_.meshes.push_back(std::move(mesh));
}

DrawAhead::Handed DrawAhead::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(handed_, {});
}

void DrawAhead::SetTaker(bool present) {
    std::lock_guard<std::mutex> lock(mutex_);
    taker_ = present;
    preparing_.store(present, std::memory_order_relaxed);  // a renderer starts unprepared
}

bool DrawAhead::Settled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The lock keeps taker_ and the lists consistent with each other; SetPreparing and
    // AskToPrepare write their atomics without it.
    return !taker_ || !AskedToPrepare() || (handed_.Empty() && !preparing_.load(std::memory_order_relaxed));
}

}  // namespace platform
