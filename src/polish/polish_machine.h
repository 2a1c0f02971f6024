// The polishing step: a machine model that follows the finger, a disc brush
// that erases the gem's dirt mask where the finger presses on the stone, and
// the progress that finishes the step once. Pixels are erased in a working
// array; each frame that touched the stone publishes only the brush's
// rectangle of it to the working texture. It does not spin the stone or
// start the sell step itself: the game controller does both.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/scene/component.h"
#include "platform/engine/scene/particles.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/engine/ui/ui.h"
#include "platform/graphics/material.h"
#include "platform/graphics/texture.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"
#include "shop/polish_machine_logic.h"
#include "shop/polish_shop_controller.h"

class PolishMachine final : public platform::Component {
public:
    const char* TypeName() const override { return "PolishMachine"; }
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

    static inline platform::Ref<PolishMachine> Instance;  // the first one created

    // --- configuration ---
    std::shared_ptr<platform::Texture> maskTexture;       // dirt at the start; fixes the working grid
    std::shared_ptr<platform::Texture> cleanMaskTexture;  // same size; shown once the step finishes
    platform::UiButton* sellButton = nullptr;             // may be empty
    platform::UiSlider* progressSlider = nullptr;         // range 0..1
    platform::UiLabel* progressText = nullptr;
    platform::SceneObject* polishTutorial = nullptr;
    int eraserRadius = 5;  // mask pixels; each machine brings its own (InitPolishMachine)
    platform::Color activeOutline = platform::Color::Hex(0x1b7a2e);
    bool GetCurMachineFromEditor = false;
    int CurrentMachine = 0;
    PolishMachineLogic* PolishMachinesConfig = nullptr;
    PolishShopController* PolishShopC = nullptr;  // the model follows its CurMachineChanged
    std::vector<int> referenceCleanPercentage;  // per gem index
    std::vector<int> cleanDiffPercentage;       // per gem index; positive
    platform::SceneObject* FinishPS = nullptr;
    platform::ParticleEffect* GarbagePS = nullptr;
    float mouseOffsetX = 0.1f;   // world units from the pointer's point
    float mouseOffsetY = -1.1f;
    float cleanOffsetX = 0;      // screen pixels from the pointer
    float cleanOffsetY = 0;

    // --- state ---
    platform::SceneObject* CurrentMachineGO = nullptr;
    int pixelsCleaned = 0;

    // --- operations ---
    // (Re)builds the machine model and takes the machine's brush from the
    // catalogue; the working textures, the progress and the counters stay.
    void InitPolishMachine();
    void InitMaterialsAndTextures();
    void CleanPixels(platform::Vector2 coord);  // brush at a texture coordinate, then publish
    void CleanColor(int x, int y);              // one pixel and the progress

    // Read-only views for tests, the bench and the built-in player.
    const std::shared_ptr<platform::Texture>& AlphaTexture() const { return _alphaTexture; }
    const std::vector<platform::Color>& WorkingPixels() const { return _blackColors; }
    bool IsHorizontalMachine() const { return _isHorizontalMachine; }

private:
    void Finish();
    void PublishBrush(long long cx, long long cy);
    platform::Vector3 PointerOnMachinePlane(platform::Vector2 screen) const;

    float _zValue = 0;
    std::shared_ptr<platform::Material> _alphaMaterial;
    std::shared_ptr<platform::Texture> _alphaTexture;
    std::vector<platform::Color> _blackColors;
    bool _tutoriaVisible = true;
    bool _isHorizontalMachine = false;
    bool _waitForTouch = false;  // the shop was open: the pointer's place is the shop's
};
