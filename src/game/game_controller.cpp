// The level's core: set-up when the scene loads, the hand-overs between the
// steps, the buttons, vibration, the progress reset and the idle hints.
// Grinding is in game_controller_grinding.cpp, selling in
// game_controller_selling.cpp, the shop entry in game_controller_shop.cpp.
#include "game/game_controller.h"

#include <limits>

#include "keys/preference_keys.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "statistics/statistic.h"

using namespace platform;

namespace {

// Null entries are skipped, so a list may have gaps.
void ShowAll(const std::vector<SceneObject*>& objects, bool show) {
    for (SceneObject* o : objects)
        if (o) o->SetActive(show);
}

// Touches the first material slot only; an object without a renderer or material is left as it is.
void SetGloss(SceneObject* o) {
    if (!o) return;
    if (auto* r = o->GetComponent<MeshRenderer>())
        if (Material* m = r->InstanceMaterial(0)) {
            m->SetFloat("_Metallic", 0.5f);
            m->SetFloat("_Glossiness", 0.5f);
        }
}

// Gives an empty list when the button or its "Text" child is missing, so callers can loop over the
// result unchecked.
std::vector<UiTextOutline*> OutlinesOfText(UiButton* button) {
    if (!button) return {};
    SceneObject* text = button->Object().FindChild("Text");
    return text ? text->GetComponents<UiTextOutline>() : std::vector<UiTextOutline*>{};
}

// Accepts null for either argument, so callers can pass a GetComponent result straight in.
void RemoveComponent(SceneObject* o, Component* c) {
    if (o && c) Engine::Current().Destroy(*c);
}

}  // namespace

GameController::GameController() {
    float width = Engine::HasCurrent() ? Engine::Current().ScreenSize().x : 540.f;
    // At a width of 540 this gives one third. The fallback width covers a controller built without
    // an engine and keeps a zero width out of the division.
    rotateSpeed = 180.f / (width > 0 ? width : 540.f);
}

void GameController::OnCreate() {
    // The first controller created keeps the place; a later one does not replace it.
    if (!Instance) Instance = this;
}

void GameController::OnStart() {
    _startTime = Runtime().GetTime().Now();
    rotationChanged = false;
    _isReferenceCollision = false;
    Init();
}

std::span<const NamedOperation> GameController::Operations() const {
    // InitPolishStep and InitSellStep are also passed to Invoke as strings, so a renamed entry
    // must be changed there too.
    static constexpr NamedOperation table[] = {
        Operation<&GameController::InitPolishStep>("InitPolishStep"),
        Operation<&GameController::InitSellStep>("InitSellStep"),
        Operation<&GameController::EnableWowPS>("EnableWowPS"),
        Operation<&GameController::RemoveParticles>("RemoveParticles"),
        Operation<&GameController::AnimateCoins>("AnimateCoins"),
    };
    return table;
}

void GameController::Init() {
    _canMoveToGrinder = true;
    auto& prefs = Runtime().Prefs();
    if (prefs.HasKey(keys::VibroEnabled)) {
        _vibroEnabled = prefs.GetInt(keys::VibroEnabled) == 1;
    } else {
        // Without a stored choice vibration starts off, and that choice is saved at once.
        _vibroEnabled = false;
        prefs.SetInt(keys::VibroEnabled, 0);
    }
    if (vibroImage) vibroImage->sprite = _vibroEnabled ? vibroOnSprite : vibroOffSprite;

    // The stone comes first: InitSharpStep sets the gloss and position of the stone and reference
    // made here.
    CreateStone();
    InitSharpStep();
    InitPolishShop();

    Statistics::Statistic::SendEvent(Statistic::GroupMain, Statistic::LevelStart);
    Statistic::incrNewbieStat(Statistic::appGrindStep, GetCurrentLevel());

    if (polishButton) polishButton->Clicked().Join([this] { OnPolishButtonClick(); });
    if (restartButton) restartButton->Clicked().Join([this] { OnRestartButtonClick(); });
    if (FailReplayButton) FailReplayButton->Clicked().Join([this] { OnRestartButtonClick(); });
    // The sell step begins at once from the button, while InvokeSellStep reaches the same method
    // after a delay.
    if (sellButton) sellButton->Clicked().Join([this] { InitSellStep(); });
    if (takeCashButton) takeCashButton->Clicked().Join([this] { OnTakeCashButtonClick(); });
    if (vibroButton) vibroButton->Clicked().Join([this] { OnVibroButtonClick(); });
    if (resetButton) resetButton->Clicked().Join([this] { ResetGameProgress(); });

    if (GlowPS) GlowPS->Hide();
    if (ConfettiPS) ConfettiPS->Hide();
}

// Reading can also write: a stored level below 1 is replaced by 1 in the preferences, so callers
// get at least 1.
int GameController::GetCurrentLevel() {
    auto& prefs = Runtime().Prefs();
    int level = prefs.GetInt(keys::CurrentLevel);
    if (level > 0) return level;
    prefs.SetInt(keys::CurrentLevel, 1);
    return 1;
}

void GameController::IncrCurrentLevel() {
    int level = GetCurrentLevel();
    // The level stays at the largest int once there, because adding one would overflow.
    Runtime().Prefs().SetInt(keys::CurrentLevel, level == std::numeric_limits<int>::max() ? level : level + 1);
}

// Builds the level's stone from a template and derives the rest from it: the clean reference
// inside, its gray copy for the sell step and the reference volume. Needs at least one template,
// since index 0 is the fallback.
void GameController::CreateStone() {
    int gem = CurGemIndex;
    // -1 means no gem has been chosen in memory, so the saved one is used. With five templates, a
    // gem of 7 or -2 ends up as index 0.
    if (gem == -1) gem = Runtime().Prefs().GetInt(keys::CurGem);
    int count = static_cast<int>(stoneTemplates.size());
    // A negative stored index is as unusable as one past the end.
    int index = (gem > count - 1 || gem < 0) ? 0 : gem;

    stone = &stoneTemplates[static_cast<std::size_t>(index)]->Clone(stoneSpawn);
    stone->Show();  // templates wait inactive; their copies take part
    // The light's copy is a child of the stone, so it moves along with it.
    if (stoneSpotLight) stoneSpotLight->Clone(stone).Show();
    CurGemIndex = index;
    _levelGem = index;

    stoneReference = stone->FindChild("Clean");
    stoneReferenceInside = stoneReference ? stoneReference->Child(0) : nullptr;

    if (stoneReference) {
        _sellRefStone = &stoneReference->Clone(refStoneSellSpawn);
        if (auto* r = _sellRefStone->GetComponent<MeshRenderer>(); r && grayStoneMaterial)
            for (auto& m : r->sharedMaterials) m = grayStoneMaterial;
        // The gray copy is for looking at only.
        for (auto* c : _sellRefStone->GetComponentsInChildren<Collider>()) Runtime().Destroy(*c);
    }

    auto measure = [](SceneObject* o) {
        auto* mc = o ? o->GetComponent<MeshComponent>() : nullptr;
        return mc && mc->mesh ? mc->mesh->BoundsMeasure() : 0.f;
    };
    _refStoneVolume = measure(stoneReference);
    float stoneVolume = measure(stone);
    // A reference measuring more than the stone around it is replaced by 60% of the stone: with a
    // stone of 10 and a reference of 12, the value becomes 6.
    if (_refStoneVolume > stoneVolume) _refStoneVolume = 0.6f * stoneVolume;

    if (stoneReferenceInside)
        if (auto* r = stoneReferenceInside->GetComponent<MeshRenderer>(); r && !r->sharedMaterials.empty()) {
            // The material is copied out before the list holding it is replaced; the renderer then
            // has it in two slots.
            auto first = r->sharedMaterials[0];
            r->sharedMaterials = {first, first};
        }

    if (bigRocksExplosion) {
        SceneObject& fx = bigRocksExplosion->Object();
        // Being the stone's child, the explosion stays with it. DestroyNewStoneMesh removes
        // components, not the stone object, so the effect outlives the mesh.
        fx.SetParent(stone, true);
        fx.SetPosition(stone->Position());
    }
}

// Puts the scene into its grinding state: camera, background, visible objects, stone and button
// outlines. Runs after CreateStone.
void GameController::InitSharpStep() {
    if (restartButton) restartButton->Object().Show();
    if (vibroButton) vibroButton->Object().Show();
    // Hidden until the polish button is pressed, which shows and plays it.
    if (bigRocksExplosion) bigRocksExplosion->Object().Hide();

    if (headerText) {
        headerText->text = "LEVEL " + std::to_string(GetCurrentLevel());
        headerText->Object().Show();
    }
    SetGloss(stone);
    SetGloss(stoneReference);

    _animateQuality = false;
    ShowAll(sharpObjects, true);
    // Hiding comes after showing, so an object listed for grinding and also for a later step ends
    // up hidden here.
    ShowAll(polishObjects, false);
    ShowAll(sellObjects, false);

    if (Camera* cam = Runtime().MainCamera()) {
        cam->Object().SetLocalEulerAngles(_cameraSharpRotation);
        cam->Object().SetLocalPosition(_cameraSharpPosition);
        // Remembered now because the polish step may overwrite the camera's field of view.
        _cameraSceneFieldOfView = cam->horizontalFieldOfView;
    }
    if (background) {
        background->SetLocalPosition({0, 2.9f, 4.25f});
        background->SetLocalScale({0.54f, 0.42f, 1});
    }

    _rotatePolish = false;
    _rotationAllowed = true;
    // The object that OnFrame spins during polishing.
    _transform = stone;
    if (stone) stone->SetLocalPosition({0, _initialStonePosY, 0});
    MoveToGrinder = false;

    // Kept in members so the outlines can be recoloured without searching the buttons again; both
    // start in the inactive colour.
    _polishOutline = OutlinesOfText(polishButton);
    _sellOutline = OutlinesOfText(sellButton);
    for (auto* o : _polishOutline) o->effectColor = buttonInactiveOutline;
    for (auto* o : _sellOutline) o->effectColor = buttonInactiveOutline;

    if (FinishPolishPSNode) {
        FinishPolishPSNode->Hide();
        FinishPolishPSNode->SetLocalPosition({_sellStonePos.x, _sellStonePos.y - 1, -3});
    }
}

// The rough mesh goes at once under the explosion; the polish step follows half a second later,
// leaving the effect time to be seen.
void GameController::OnPolishButtonClick() {
    if (bigRocksExplosion) bigRocksExplosion->Object().Show();
    DestroyNewStoneMesh(stone);
    Invoke("InitPolishStep", 0.5f);
}

void GameController::DestroyNewStoneMesh(SceneObject* newStone) {
    if (bigRocksExplosion) {
        bigRocksExplosion->Object().Show();
        bigRocksExplosion->Play();
    }
    // Only the mesh, its collider and its renderer go. The stone object must stay, as the clean
    // reference is its child and is shown in the polish step.
    if (!newStone) return;
    RemoveComponent(newStone, newStone->GetComponent<MeshCollider>());
    RemoveComponent(newStone, newStone->GetComponent<MeshComponent>());
    RemoveComponent(newStone, newStone->GetComponent<MeshRenderer>());
}

// Switches from grinding to polishing: the clean reference replaces the rough mesh, the camera and
// background move, and the stone turns by itself instead of by hand.
void GameController::InitPolishStep() {
    HoldCamera();
    _canMoveToGrinder = false;

    Statistics::Statistic::SendEvent(Statistic::GroupMain, Statistic::PolishStepStart);
    Statistic::incrNewbieStat(Statistic::appPolishStep, GetCurrentLevel());

    // After a button press these are already being removed; repeating it covers a step entered by
    // name without that press.
    if (stone) {
        RemoveComponent(stone, stone->GetComponent<MeshRenderer>());
        RemoveComponent(stone, stone->GetComponent<MeshComponent>());
        RemoveComponent(stone, stone->GetComponent<MeshCollider>());
    }

    if (stoneReference) {
        stoneReference->Show();
        SetGloss(stoneReference);
    }
    if (Camera* cam = Runtime().MainCamera()) {
        cam->Object().SetLocalEulerAngles(_cameraPolishRotation);
        cam->Object().SetLocalPosition(_cameraPolishPosition);
        // Zero or less keeps the scene's own field of view.
        if (cameraPolishFieldOfView > 0) cam->horizontalFieldOfView = cameraPolishFieldOfView;
    }
    if (stoneSpawn)
        if (auto* anim = stoneSpawn->GetComponent<Animator>()) anim->SetEnabled(false);
    if (background) {
        background->SetLocalPosition({0, 1.9f, 4.25f});
        background->SetLocalScale({0.54f, 0.53f, 1});
    }
    // Here hiding comes first, so an object listed for both steps stays visible.
    ShowAll(sharpObjects, false);
    ShowAll(polishObjects, true);

    _rotationAllowed = false;
    _rotatePolish = true;
    if (stone) {
        Vector3 e = stone->LocalEulerAngles();
        // Only the turn about y survives. OnFrame spins the stone about its own y axis, so
        // leftover tilt from grinding would make it spin askew.
        stone->SetLocalEulerAngles({0, e.y, 0});
        stone->SetLocalScale({_polishStoneScale, _polishStoneScale, _polishStoneScale});
    }
}

void GameController::OnRestartButtonClick() {
    Statistics::Statistic::SendEvent(Statistic::GroupMain, Statistic::LevelReStart);
    // Reloading the scene starts the level afresh; the saved level number is not changed here.
    Runtime().LoadScene("Release_Game");
}

void GameController::OnVibroButtonClick() {
    _vibroEnabled = !_vibroEnabled;
    if (vibroImage) vibroImage->sprite = _vibroEnabled ? vibroOnSprite : vibroOffSprite;
    Runtime().Prefs().SetInt(keys::VibroEnabled, _vibroEnabled ? 1 : 0);
}

// Rewrites the saved level and gem only; the stone on screen stays as it is.
void GameController::ResetGameProgress() {
    Runtime().Prefs().SetInt(keys::CurrentLevel, 1);
    Runtime().Prefs().SetInt(keys::CurGem, 0);
}

// Runs on physics steps, so idle time grows by the fixed step: fifty steps of 0.02 seconds make
// one second. A touch or a press clears it.
void GameController::CheckIdle() {
    Input& input = Runtime().GetInput();
    if (input.TouchCount() == 0)
        _afkTime += Runtime().GetTime().PhysicsStep();
    else
        _afkTime = 0;
    ++_idleChecksThisFrame;
    // A press that OnFrame noted between two physics steps counts here as well, and is consumed so
    // that it hides the hints once.
    if (input.PointerDown() || _pressUnseen) {
        _pressUnseen = false;
        if (swipeToPlayHint) swipeToPlayHint->Hide();
        if (polishTutorial) polishTutorial->Hide();
        _afkTime = 0;
    }
    if (_afkTime > idleSecondsLimit) {
        // Starting over from zero makes the hints come up again after each further full idle
        // period.
        _afkTime = 0;
        OnUserIdleAction();
    }
}

void GameController::OnUserIdleAction() {
    if (swipeToPlayHint) swipeToPlayHint->Show();
    if (polishTutorial) polishTutorial->Show();
}

// Returns an empty list when there is no reference or it has no renderer.
std::vector<std::shared_ptr<Material>> GameController::GetStoneMaterials() {
    if (!stoneReference) return {};
    auto* r = stoneReference->GetComponent<MeshRenderer>();
    return r ? r->Materials() : std::vector<std::shared_ptr<Material>>{};
}

// The delay leaves a second and a half before the sell step takes over.
void GameController::InvokeSellStep() { Invoke("InitSellStep", 1.5f); }

void GameController::OnFrame() {
    HandleStoneRotation();
    HandleStoneMovement();
    // The spin is scaled by the frame's duration, so its speed does not depend on the frame rate.
    if (_rotatePolish && _transform)
        _transform->Rotate(_transform->TransformDirection({0, 1, 0}),
                           polishRotationSpeed * Runtime().GetTime().FrameDuration(), Space::World);
    HandleQuality();
    if (_isSellStep) TurnSellRefStone();
    // Frames outrun physics steps, so a short press can fall between two.
    if (_idleChecksThisFrame == 0 && Runtime().GetInput().PointerDown()) _pressUnseen = true;
    // Cleared after the test above, so the count covers just the physics steps since the previous
    // frame's check.
    _idleChecksThisFrame = 0;
}

void GameController::OnPhysicsStep() {
    CheckIdle();
    ContactFeedback();
}
