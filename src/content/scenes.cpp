#include "content/scenes.h"

#include <future>

#include "content/machines/machine_models.h"
#include "content/set_dressing.h"
#include "content/shop/shop_sprites.h"
#include "content/ui/sprites.h"
#include "content/wipe_surfaces.h"
#include "platform/storage/built_once.h"
#include "platform/storage/disk_cached.h"
#include "platform/system/thread_priority.h"

#include "content/gems/gem_thresholds.h"
#include "content/gems/gems.h"
#include "content/polishing/gem_masks.h"
#include "content/polishing/polishing_data.h"
#include "platform/graphics/draw_ahead.h"
#include "platform/system/own_thread.h"

namespace content {
namespace {

std::shared_future<void>& GemsBeingMade() {
    static std::shared_future<void> making;
    return making;
}

std::shared_future<void>& PicturesBeingPainted() {
    static std::shared_future<void> painting;
    return painting;
}

// Everything the game scene paints once and keeps: made ahead on a worker
// while the loading screen shows, so the way into the first level finds it.
void PaintGameContent() {
    for (bool on : {false, true}) {
        VibrationIcon(on);
        SoundIcon(on);
        StarIcon(on);
    }
    CoinIcon();
    RestartIcon();
    HandIcon();
    for (const MachineSpec& m : PolishingDataFile().machines) {
        MachineButtonSprite(m);
        MachineCellSprite(m);
    }
    PaintShopPictures();
    CurrentFrameSprite();
    StageFrameSprite();
    CloseIcon();
    BadgeSprite();
    PaintWipeSurfaces();
    WoodTexture();
    ContactShadowTexture();
}

// What the game scene draws of the content made ahead goes to the renderer
// ahead too, so the way into the first level uploads none of it.
void HandOverPictures() {
    platform::DrawAhead& ahead = platform::DrawAhead::Shared();
    for (const auto& sprite : platform::BuiltOnce::All<platform::Sprite>()) ahead.Add(sprite->texture);
    for (const auto& texture : platform::BuiltOnce::All<platform::Texture>()) ahead.Add(texture);
    for (const auto& mesh : platform::BuiltOnce::All<platform::Mesh>()) ahead.Add(mesh);
}

void HandOverGems() {
    platform::DrawAhead& ahead = platform::DrawAhead::Shared();
    for (const GemShapes& gem : GemCatalog()) {
        ahead.Add(gem.stone);
        ahead.Add(gem.clean);
        ahead.Add(gem.inner);
    }
    for (const GemMasks& masks : GameGemMasks()) ahead.Add(masks.dirt);
}

}  // namespace

void RegisterScenes(platform::Engine& engine, const Tunables& tunables) {
    // Every data file is read now, so a bad set-up stops the program before
    // the first frame rather than in the middle of a level.
    LoadGemThresholds(tunables.assetsDir / "gems.json", GemNames());
    PolishingDataFile();
    if (!platform::DiskCacheFolder().empty()) {
        // The gems are made (the first launch) or read back from the cache
        // while the loading screen shows: only the game scene needs them,
        // and it waits for them. Reading and unpacking them is a third of a
        // launch, so the first frame does not wait for that either.
        GemsBeingMade() = std::async(platform::kOwnThread, [] {
                              // It (and the threads it starts) gives way to the thread drawing
                              // the frames, so the loading screen is not held up.
                              platform::LowerThisThreadPriority();
                              GemCatalog();
                              GameGemMasks();
                              HandOverGems();
                          }).share();
    } else {
        GemCatalog();
        GameGemMasks();
        HandOverGems();
    }
    PicturesBeingPainted() = std::async(platform::kOwnThread, [] {
                                 // It (and the threads it starts) gives way to the thread drawing
                              // the frames, so the loading screen is not held up.
                              platform::LowerThisThreadPriority();
                                 PaintGameContent();
                                 HandOverPictures();
                             }).share();

    engine.RegisterScene(kLoadingScene, [tunables](platform::Scene& s) { BuildLoadingScene(s, tunables); });
    engine.RegisterScene(kGameScene, [tunables](platform::Scene& s) {
        WaitForGemContent();
        BuildGameScene(s, tunables);
    });
}

void WaitForGemContent() {
    if (PicturesBeingPainted().valid()) PicturesBeingPainted().get();
    if (GemsBeingMade().valid()) GemsBeingMade().get();
}

}  // namespace content
