#include "polish/polish_machine.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/game_controller.h"
#include "keys/preference_keys.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene/animator.h"

using platform::Color;
using platform::PixelRect;
using platform::Vector2;
using platform::Vector3;

namespace {

bool IsDirty(const Color& c) { return c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a >= 1e-10f; }

long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Texture coordinates far outside 0..1 still give a flat index (and are then
// skipped); the clamp only keeps the integer arithmetic defined.
long long BrushCentre(float coord, int size) {
    double c = std::floor(static_cast<double>(coord) * size);
    if (!std::isfinite(c)) return 0;
    return static_cast<long long>(std::clamp(c, -1073741824.0, 1073741824.0));
}

int ClampToInt(long long v, long long lo, long long hi) { return static_cast<int>(std::clamp(v, lo, hi)); }

}  // namespace

void PolishMachine::OnCreate() {
    if (!Instance) Instance = this;
}

void PolishMachine::OnStart() {
    _zValue = Object().Position().z;
    pixelsCleaned = 0;
    if (progressSlider) progressSlider->SetValue(0);
    _tutoriaVisible = true;
    if (PolishShopC) {
        platform::Ref<PolishMachine> self = this;
        PolishShopC->CurMachineChanged().Join([self] {
            if (PolishMachine* m = self.Get()) m->InitPolishMachine();
        });
        // The machine is hidden with the game while the shop is open, so it
        // learns of the close here.
        PolishShopC->ShopClosed().Join([self] {
            if (PolishMachine* m = self.Get()) m->_waitForTouch = true;
        });
    }
    InitPolishMachine();
    InitMaterialsAndTextures();
}

void PolishMachine::InitPolishMachine() {
    if (CurrentMachineGO) {
        Runtime().Destroy(*CurrentMachineGO);
        CurrentMachineGO = nullptr;
    }
    if (!PolishMachinesConfig) return;
    int id = GetCurMachineFromEditor ? CurrentMachine : PolishMachinesConfig->GetUserCurPolichMachineId();
    const PolishMachineStruct& entry = PolishMachinesConfig->GetMachineConfigById(id);
    _isHorizontalMachine = entry.IsHorizontal;
    eraserRadius = entry.eraserRadius;
    if (!entry.MachineTemplate) return;
    platform::SceneObject& model = entry.MachineTemplate->Clone(nullptr);
    model.SetParent(&Object(), true);
    model.SetLocalPosition(entry.Position);
    model.SetRotation(platform::Quaternion::Identity());
    model.Show();  // templates are kept inactive
    CurrentMachineGO = &model;
}

void PolishMachine::InitMaterialsAndTextures() {
    _alphaMaterial.reset();
    if (GameController::Instance) {
        auto materials = GameController::Instance->GetStoneMaterials();
        if (!materials.empty()) _alphaMaterial = materials.front();
    }
    if (!maskTexture) return;
    _alphaTexture = std::make_shared<platform::Texture>(maskTexture->Width(), maskTexture->Height(), "PolishAlpha");
    _blackColors = maskTexture->GetPixels();
    // Filled now rather than on the first stroke, so that every stroke only
    // has to publish its own rectangle. Nobody sees it before then: the
    // material shows the mask itself until the first stroke.
    _alphaTexture->MutableRaw() = maskTexture->Raw();
    if (_alphaMaterial) _alphaMaterial->SetTexture("_SplashTex", maskTexture);
}

Vector3 PolishMachine::PointerOnMachinePlane(Vector2 screen) const {
    platform::Camera* cam = Runtime().MainCamera();
    // The machine moves in the plane it started in (world z = _zValue): the
    // pointer's ray meets that plane under the finger whatever the camera's tilt.
    platform::Ray ray = cam->ScreenPointToRay(screen);
    if (std::fabs(ray.direction.z) > 1e-6f) {
        float t = (_zValue - ray.origin.z) / ray.direction.z;
        if (t > 0) return ray.At(t);
    }
    float depth = cam->WorldToScreenPoint(Object().Position(), Runtime().ScreenSize()).z;
    return cam->ScreenToWorldPoint(Vector3{screen.x, screen.y, depth});
}

void PolishMachine::OnFrame() {
    platform::Engine& engine = Runtime();
    platform::Camera* cam = engine.MainCamera();
    if (!cam) return;
    // The shop screen covers the game: no touch on it may rub the gem.
    if (GameController::Instance && GameController::Instance->shopOpened) {
        if (GarbagePS) GarbagePS->Stop();
        _waitForTouch = true;
        return;
    }
    platform::Input& input = engine.GetInput();
    // The last touch closed the shop, somewhere over its buttons: the
    // machine stays where the player left it until a finger comes down again.
    if (_waitForTouch && !input.PointerDown()) return;
    _waitForTouch = false;
    Vector2 pointer = input.PointerPosition();

    Vector3 p = PointerOnMachinePlane(pointer);
    Object().SetLocalPosition({p.x + mouseOffsetX, p.y + mouseOffsetY, _zValue});

    platform::Ray ray = cam->ScreenPointToRay(Vector2{pointer.x + cleanOffsetX, pointer.y + cleanOffsetY});
    platform::RaycastHit hit;
    if (!engine.Raycast(ray, 1000.f, hit) || hit.Tag() != "Player") return;

    Vector3 workingAxis = _isHorizontalMachine ? Vector3{0, 0, -1} : Vector3{0, -1, 0};
    Object().SetLocalRotation(platform::Quaternion::FromToRotation(workingAxis, hit.normal));

    if (input.PointerHeld()) {
        CleanPixels(hit.textureCoord);
        if (GarbagePS && !GarbagePS->IsPlaying()) GarbagePS->Play();
        if (polishTutorial) polishTutorial->Hide();
        if (_tutoriaVisible) {
            _tutoriaVisible = false;
            engine.Prefs().SetInt(keys::PolishTutorial, 1);
        }
    } else if (GarbagePS) {
        GarbagePS->Stop();
    }
}

void PolishMachine::CleanPixels(Vector2 coord) {
    if (!_alphaTexture || _blackColors.empty()) return;
    long long cx = BrushCentre(coord.x, _alphaTexture->Width());
    long long cy = BrushCentre(coord.y, _alphaTexture->Height());
    const int r = eraserRadius;
    for (int i = -r; i <= r; ++i)
        for (int j = -r; j <= r; ++j)
            if (i * i + j * j <= r * r) CleanColor(static_cast<int>(cx + i), static_cast<int>(cy + j));
    PublishBrush(cx, cy);
}

void PolishMachine::PublishBrush(long long cx, long long cy) {
    // Outside the brush's square the texture already equals the working
    // array, so publishing that square gives what a whole upload would.
    // Columns beyond either edge wrap into the neighbouring rows (the flat
    // index does), so the square is cut into bands: band d holds the
    // columns [d*w, (d+1)*w) and lands d rows further up.
    const long long w = _alphaTexture->Width(), h = _alphaTexture->Height();
    const long long r = std::max(eraserRadius, 0);
    const long long x0 = cx - r, x1 = cx + r;
    for (long long d = FloorDiv(x0, w); d <= FloorDiv(x1, w); ++d) {
        long long c0 = std::max(x0, d * w) - d * w, c1 = std::min(x1, d * w + w - 1) - d * w;
        long long r0 = cy - r + d, r1 = cy + r + d;
        int top = ClampToInt(r0, 0, h), bottom = ClampToInt(r1 + 1, 0, h);
        PixelRect rect{static_cast<int>(c0), top, static_cast<int>(c1 - c0 + 1), bottom - top};
        if (!rect.Empty()) _alphaTexture->SetPixelsRect(_blackColors, rect);
    }
    _alphaTexture->Apply();
    if (_alphaMaterial) _alphaMaterial->SetTexture("_SplashTex", _alphaTexture);
}

void PolishMachine::CleanColor(int x, int y) {
    const long long count = static_cast<long long>(_blackColors.size());
    const long long width = _alphaTexture ? _alphaTexture->Width() : 0;
    long long k = x + static_cast<long long>(y) * width;
    if (k < 0 || k >= count) return;

    const int g = GameController::CurGemIndex;
    if (IsDirty(_blackColors[static_cast<std::size_t>(k)]) && g >= 0) {
        ++pixelsCleaned;
        int cleaned = static_cast<int>(static_cast<long long>(pixelsCleaned) * 100 / count);
        const int* diff = GemEntry(cleanDiffPercentage, g);
        const int* reference = GemEntry(referenceCleanPercentage, g);
        if (diff && reference) {
            if (progressSlider) {
                progressSlider->SetValue(*diff > 0 ? static_cast<float>(cleaned) / static_cast<float>(*diff) : 1.f);
                if (progressText)
                    progressText->text = std::to_string(static_cast<int>(progressSlider->Value() * 100.f)) + "%";
            }
            if (*reference - cleaned <= *diff) Finish();
        }
    }
    // After a finish this lands in the clean mask's copy.
    if (k < static_cast<long long>(_blackColors.size())) _blackColors[static_cast<std::size_t>(k)] = Color::Clear();
}

void PolishMachine::Finish() {
    if (sellButton) {
        sellButton->interactable = true;
        if (auto* animator = sellButton->Object().GetComponent<platform::Animator>()) animator->SetTrigger("Pulse");
        if (platform::SceneObject* text = sellButton->Object().FindChild("Text"))
            for (auto* outline : text->GetComponents<platform::UiTextOutline>()) outline->effectColor = activeOutline;
    }

    if (cleanMaskTexture && cleanMaskTexture->Width() == _alphaTexture->Width() &&
        cleanMaskTexture->Height() == _alphaTexture->Height())
        _blackColors = cleanMaskTexture->GetPixels();
    else
        std::fill(_blackColors.begin(), _blackColors.end(), Color::Clear());  // sizes are checked at load
    _alphaTexture->SetPixels(_blackColors);
    _alphaTexture->Apply();
    if (_alphaMaterial) _alphaMaterial->SetTexture("_SplashTex", _alphaTexture);

    if (FinishPS) FinishPS->Show();
    if (progressSlider) progressSlider->SetValue(1);

    // The next gem is stored with the payout at TAKE, so a quit or restart
    // before it brings back this gem at this level.
    GameController::CurGemIndex = -1;  // nothing counts from here on, so this runs once
    if (GameController::Instance) GameController::Instance->InvokeSellStep();
}
