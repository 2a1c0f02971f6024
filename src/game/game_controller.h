// GameController runs one level of "Release_Game": it makes the gem of the
// current level, drives grinding, hands over to polishing, shows the sell
// step, pays out, advances the level and reloads the scene. Everything a
// level needs lives in the instance; what lasts between levels lives in the
// preferences and in the few class-level fields below.
// The behaviour is split over game_controller*.cpp by step.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "keys/preference_keys.h"
#include "platform/engine/scene/animator.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/scene/lifetime.h"
#include "platform/engine/scene/particles.h"
#include "platform/engine/scene/routine.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/engine/ui/ui.h"
#include "platform/graphics/material.h"
#include "platform/graphics/texture.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"

class RatingPopupController;
class PolishMachineLogic;
class PolishShopController;

class GameController final : public platform::Component {
public:
    GameController();
    const char* TypeName() const override { return "GameController"; }

    // --- class-level state (outlives the scene) ---
    static inline platform::Ref<GameController> Instance;
    static inline int CurGemIndex = -1;
    static inline bool MoveToGrinder = false;
    static inline bool rotationChanged = false;
    static inline const std::string PrefsKeyPlayerMoney{keys::PlayerMoney};

    // --- Common settings ---
    std::vector<platform::SceneObject*> stoneTemplates;
    platform::SceneObject* stoneSpawn = nullptr;
    platform::SceneObject* stoneSpotLight = nullptr;
    platform::SceneObject* background = nullptr;
    platform::UiButton* vibroButton = nullptr;
    platform::UiImage* vibroImage = nullptr;
    std::shared_ptr<platform::Sprite> vibroOnSprite;
    std::shared_ptr<platform::Sprite> vibroOffSprite;
    platform::UiLabel* headerText = nullptr;
    float idleSecondsLimit = 5.f;
    platform::UiButton* resetButton = nullptr;
    platform::SceneObject* tableWrapper = nullptr;

    // --- Sharp step settings ---
    platform::Animator* cameraAnimator = nullptr;
    std::vector<platform::SceneObject*> sharpObjects;
    platform::UiButton* polishButton = nullptr;
    platform::SceneObject* grindButton = nullptr;
    platform::Color buttonActiveOutline = platform::Color::Hex(0x1b7a2e);
    platform::Color buttonInactiveOutline = platform::Color::Hex(0x55596b);
    platform::UiButton* restartButton = nullptr;
    float movingStep = 1.5f;
    float collisionSlowdown = 6.f;
    std::vector<float> volumeDiffPercentageList;
    std::vector<float> volumeDiffFailPercentageList;
    platform::ParticleEffect* sparksPS = nullptr;
    platform::Animator* sparksAnimator = nullptr;
    platform::ParticleEffect* SharpStonePS = nullptr;
    platform::ParticleEffect* bigRocksExplosion = nullptr;
    platform::SceneObject* swipeToPlayHint = nullptr;

    // --- Polish step settings ---
    std::vector<platform::SceneObject*> polishObjects;
    float polishRotationSpeed = 150.f;
    // Horizontal degrees the camera sees while polishing, so the gem fills
    // the width on every aspect; 0 keeps the camera's own lens.
    float cameraPolishFieldOfView = 0.f;
    platform::UiButton* sellButton = nullptr;
    platform::SceneObject* FinishPolishPSNode = nullptr;
    platform::SceneObject* polishTutorial = nullptr;

    // --- Sell settings ---
    std::vector<platform::SceneObject*> sellObjects;
    platform::UiSlider* colorQualitySlider = nullptr;
    platform::UiSlider* cutQualitySlider = nullptr;
    platform::UiSlider* purityQualitySlider = nullptr;
    platform::UiButton* takeCashButton = nullptr;
    platform::SceneObject* wowPS = nullptr;
    platform::SceneObject* GlowPS = nullptr;
    platform::SceneObject* ConfettiPS = nullptr;
    platform::UiLabel* moneyText = nullptr;
    platform::UiLabel* buttonMoneyValue = nullptr;
    platform::SceneObject* refStoneSellSpawn = nullptr;
    std::shared_ptr<platform::Material> grayStoneMaterial;
    platform::UiLabel* coinsCount = nullptr;

    // --- RatingScreen Settings ---
    RatingPopupController* RatingScreenGO = nullptr;

    // --- FailScreen Settings ---
    platform::SceneObject* FailScreenGO = nullptr;
    platform::UiButton* FailReplayButton = nullptr;

    // --- Screen Toggle Settings ---
    platform::SceneObject* GameUI = nullptr;             // hidden while the shop is open
    platform::SceneObject* GameCommonObjects = nullptr;  // hidden while the shop is open
    platform::SceneObject* GameScreens = nullptr;        // hidden while the shop is open
    platform::SceneObject* PolishShopScreen = nullptr;

    // --- Polish Shop Settings ---
    platform::UiButton* PolishShopBtn = nullptr;  // its image shows the current machine
    platform::SceneObject* NewPolishMachineIco = nullptr;  // a new machine is affordable
    PolishMachineLogic* PolishLogic = nullptr;
    PolishShopController* PolishShopC = nullptr;

    // --- per-level state, set by the code ---
    platform::SceneObject* stone = nullptr;
    platform::SceneObject* stoneReference = nullptr;
    platform::SceneObject* stoneReferenceInside = nullptr;
    bool shopOpened = false;
    float rotateSpeed = 0;  // degrees of turn per pixel of drag

    // --- callbacks ---
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    // Delayed calls and animation events reach these by name.
    std::span<const platform::NamedOperation> Operations() const override;

    // --- operations other components call ---
    std::vector<std::shared_ptr<platform::Material>> GetStoneMaterials();
    void InvokeSellStep();
    void SharpStone();
    void OnReferenceCollision();
    void CheckCutQuality(float newVolume);
    void RemoveParticles();
    void EnableWowPS();
    void AnimateCoins();

    // --- the level's own operations ---
    void Init();
    void CreateStone();
    void InitSharpStep();
    void InitPolishStep();
    void DestroyNewStoneMesh(platform::SceneObject* newStone);
    int GetCurrentLevel();
    void IncrCurrentLevel();
    void HoldCamera();
    void OnVibroButtonClick();
    void ResetGameProgress();
    void CheckIdle();
    void OnUserIdleAction();
    void InitPolishShop();  // the shop entry on the game screen
    void InitPolishShpButton();
    void InitNewPolishMachineLabel();
    void InitSellStep();
    void SetQualityProgress();
    void HandleQuality();
    void OnTakeCashButtonClick();

    // Read-only views for tests and the built-in player.
    float CutQualityValue() const { return _cutQualityValue; }
    float RefStoneVolume() const { return _refStoneVolume; }
    bool IsSellStep() const { return _isSellStep; }
    bool RotationAllowed() const { return _rotationAllowed; }
    bool CanMoveToGrinder() const { return _canMoveToGrinder; }
    bool IsReferenceCollision() const { return _isReferenceCollision; }
    bool VibroEnabled() const { return _vibroEnabled; }
    platform::SceneObject* SellRefStone() const { return _sellRefStone; }
    // The fixed layout: the stone's resting height while grinding, its size
    // while polishing and its place for selling, and the polishing camera's place.
    static constexpr float RestingStoneHeight() { return _initialStonePosY; }
    static constexpr float PolishStoneScale() { return _polishStoneScale; }
    static constexpr platform::Vector3 SellStonePosition() { return _sellStonePos; }
    static constexpr platform::Vector3 PolishCameraPosition() { return _cameraPolishPosition; }

private:
    void OnPolishButtonClick();
    void OnRestartButtonClick();
    void HandleStoneRotation();
    void RotateObject();
    void HandleStoneMovement();
    void CheckIntersection();
    void ContactFeedback();
    void SetReferenceContact(bool touching);
    void TurnSellRefStone();
    void EndDecision();
    platform::Routine AnimateMoney();
    platform::Routine ReloadScene();
    platform::Routine AnimateCoinsRoutine();

    // Fixed values.
    static constexpr float _initialStonePosY = 2.91f;
    static constexpr platform::Vector3 _sellStonePos{0, 6.4f, 0};
    static constexpr platform::Vector3 _cameraSharpPosition{0, 3.85f, -10};
    static constexpr platform::Vector3 _cameraSharpRotation{9.4f, 0, 0};
    static constexpr platform::Vector3 _cameraPolishPosition{0, 4.05f, -10};
    static constexpr platform::Vector3 _cameraPolishRotation{8.5f, 0, 0};
    static constexpr float _polishStoneScale = 1.5f;
    static constexpr float _qualityAnimSpeed = 0.01f;
    static constexpr int _moneyMultiplier = 150;
    static constexpr int _moneyIncreaseStep = 31;

    platform::SceneObject* _sellRefStone = nullptr;
    platform::SceneObject* _transform = nullptr;
    float _refStoneVolume = 0;
    float _cutQualityValue = 0;
    std::array<float, 3> _qualityProgress{};
    std::vector<platform::UiTextOutline*> _polishOutline;
    std::vector<platform::UiTextOutline*> _sellOutline;
    bool _canMoveToGrinder = false;
    bool _moveUp = false;
    bool _vibroEnabled = false;
    bool _rotationAllowed = false;
    bool _rotatePolish = false;
    bool _animateQuality = false;
    bool _isReferenceCollision = false;
    bool _isSellStep = false;
    // TAKE waits this long after the sell step begins, so a second tap on
    // SELL cannot take the cash, and it then pays the settled bars.
    static constexpr float _takeCashDelay = 0.5f;
    float _sellStepBegan = 0;
    bool _payoutSettled = false;
    bool _cashTaken = false;  // one level pays once
    bool _countingUp = false;  // AnimateMoney owns the balance label
    int _levelGem = 0;        // the template this level makes; the next gem is stored at TAKE
    float _startTime = 0;
    float _afkTime = 0;
    // A press in a frame without a physics step, still to hide the hints.
    bool _pressUnseen = false;
    int _idleChecksThisFrame = 0;
    platform::Vector3 _prevMousePos{};
    float _cameraSceneFieldOfView = 0;  // the camera's own horizontal lens, back for selling
};

// A list entry by a gem index that may be out of range (-1 once a gem is
// finished, or a list shorter than the templates): null instead of a read
// past the end.
template <class T>
const T* GemEntry(const std::vector<T>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(index)];
}
