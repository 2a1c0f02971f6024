// Pictures and meshes a screen still to come will draw, handed over while
// an earlier screen shows, so a renderer with a GPU can upload them a few a
// frame instead of all in the new screen's first frame. Content made on a
// worker may be handed over from that worker once it is finished (never
// while it is still being written). What nobody takes (the headless runtime
// takes nothing) is only held: hand over what lives on anyway, once.
//
// A screen that shows while the rest is made (the loading screen) asks the
// renderer to get ready (warm its shaders, upload what was handed over) and
// can wait for that before it ends; without being asked the renderer makes
// everything at its first use, so a screen that starts straight away is not
// slowed by preparing for screens it may never show.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/graphics/mesh.h"
#include "platform/graphics/texture.h"

namespace platform {

class DrawAhead {
public:
    static DrawAhead& Shared();

    void Add(std::shared_ptr<Texture> texture);
    void Add(std::shared_ptr<Mesh> mesh);

    struct Handed {
        std::vector<std::shared_ptr<Texture>> textures;
        std::vector<std::shared_ptr<Mesh>> meshes;
        bool Empty() const { return textures.empty() && meshes.empty(); }
    };
    // For the renderer: what was handed over since its last call.
    Handed Take();

    // A renderer that takes what is handed over says so while it runs.
    void SetTaker(bool present);
    void AskToPrepare() { asked_.store(true, std::memory_order_relaxed); }
    bool AskedToPrepare() const { return asked_.load(std::memory_order_relaxed); }
    // The renderer's own preparation; false once it is done.
    void SetPreparing(bool preparing) { preparing_.store(preparing, std::memory_order_relaxed); }
    // Not asked, no renderer, or one with nothing left to upload or prepare.
    bool Settled() const;

private:
    mutable std::mutex mutex_;
    bool taker_ = false;
    Handed handed_;
    std::atomic<bool> preparing_{false};
    std::atomic<bool> asked_{false};
};

}  // namespace platform
