// The moment a machine is unlocked, the last one (which comes without a
// roulette and does not become current) included: confetti around the
// preview, a banner with the new machine's name and what it does better,
// its cell popping, and the new machine turning in the preview. When the
// new machine is not the current one it is shown there for a while and the
// current machine comes back after; a tap on a cell ends that at once.
// The shop's fanfare is its sound. Sits on the shop controller's object,
// which is always active, and only looks: it stores nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/scene/component.h"
#include "platform/engine/scene/particles.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/engine/ui/ui.h"
#include "shop/polish_machine_logic.h"
#include "shop/polish_shop_controller.h"

namespace content {

class UnlockCelebration final : public platform::Component {
public:
    const char* TypeName() const override { return "UnlockCelebration"; }
    void OnStart() override;
    void OnFrame() override;

    PolishShopController* shop = nullptr;
    PolishMachineLogic* catalogue = nullptr;
    platform::SceneObject* banner = nullptr;  // hidden; its opacity fades it out
    platform::UiLabel* title = nullptr;
    platform::UiLabel* detail = nullptr;
    std::vector<platform::ParticleEffect*> confetti;
    std::vector<std::string> names;  // per machine id
    float seconds = 2.8f;            // how long the moment lasts
    float popAmount = 0.16f;         // the new cell's picture grows by this share at most

    int CelebratedId() const { return _id; }  // -1: none now
    bool ShowcaseShown() const { return _showcase != nullptr; }

private:
    void Celebrate();
    void EndShowcase();
    std::vector<int> _known;  // ids owned when last looked
    int _id = -1;
    float _age = 0;
    void SettleCell();
    platform::UiRect* _cell = nullptr;  // the new machine's picture, popping
    platform::Vector2 _cellSize{};
    platform::SceneObject* _showcase = nullptr;
};

}  // namespace content
