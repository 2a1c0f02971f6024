/*
 * Erases a mask and a clean layer together, but only when UpdateTexture is called from outside.
 * OnFrame finds the hit, raises _pointerHit and then marks the stroke, so a listener that erases
 * inside the event works with this frame's _hit and the previous frame's Drawing. SetMaterials
 * acts on the shared Instance and has to run before OnStart, which reads both materials.
 */
#include "polish/draw_lines2.h"

#include "platform/engine/engine.h"
#include "polish/draw_lines.h"

using namespace platform;

void DrawLines2::OnCreate() {
    if (!Instance) Instance = this;
}

void DrawLines2::SetMaterials(std::span<const std::shared_ptr<Material>> materials) {
    DrawLines2* d = Instance.Get();
    // Both layers are needed; with fewer than two materials neither field changes.
    if (!d || materials.size() < 2) return;
    d->alphaMaterial = materials[1];
    d->cleanMaterial = materials[0];
}

void DrawLines2::OnStart() {
    _spriteRend = Object().GetComponent<SpriteRenderer>();
    // Comes before the clean copy below, which reads its pixels back from this same "_MainTex"
    // slot.
    if (cleanMaterial) cleanMaterial->SetTexture("_MainTex", cleanInitialTexture);
    if (!maskTexture) return;
    _alphaTexture = std::make_shared<Texture>(maskTexture->Width(), maskTexture->Height(), "DrawLines2Mask");
    _alphaColors = maskTexture->GetPixels();
    _alphaTexture->SetPixels(_alphaColors);
    _alphaTexture->Apply();
    if (alphaMaterial) alphaMaterial->SetTexture("_SplashTex", maskTexture);
    if (_spriteRend) {
        PixelRect rect =
            _spriteRend->sprite ? _spriteRend->sprite->rect : PixelRect{0, 0, _alphaTexture->Width(), _alphaTexture->Height()};
        _spriteRend->sprite = std::make_shared<Sprite>(_alphaTexture, rect, Vector2{0.5f, 0.5f}, "DrawLines2");
    }
    if (auto clean = cleanMaterial ? cleanMaterial->GetTexture("_MainTex") : nullptr) {
        _cleanTexture = std::make_shared<Texture>(clean->Width(), clean->Height(), "DrawLines2Clean");
        _cleanColors = clean->GetPixels();
        _cleanTexture->SetPixels(_cleanColors);
        _cleanTexture->Apply();
    }
}

void DrawLines2::OnFrame() {
    if (!Runtime().GetInput().PointerHeld()) {
        Drawing = false;
        return;
    }
    if (!PointerHitOn(*this, _hit)) return;  // a miss keeps the stroke going
    _pointerHit.Raise();
    Drawing = true;
}

void DrawLines2::UpdateTexture() {
    if (!_alphaTexture || !_hit) return;
    const int w = _alphaTexture->Width(), h = _alphaTexture->Height();
    wipe::Pixel c = wipe::HitPixel(_hit, w, h);
    if (!Drawing) lastPos = c;
    // The layers share one pixel index; a clean layer of another size is
    // only erased where the index falls inside it.
    PixelRect rect = wipe::EraseBand(lastPos, c, Drawing, eraserDiameter, w, h, [this](std::size_t k) {
        _alphaColors[k] = Color{0, 0, 0, 1};
        // Without a clean texture _cleanColors stays empty, so this test skips the layer for every
        // index.
        if (k < _cleanColors.size()) _cleanColors[k] = Color::Clear();
    });
    lastPos = c;
    _alphaTexture->SetPixelsRect(_alphaColors, rect);
    _alphaTexture->Apply();
    if (alphaMaterial) alphaMaterial->SetTexture("_SplashTex", _alphaTexture);
    if (_cleanTexture) {
        // The rectangle is in mask coordinates and fits the clean texture only at equal size.
        // Otherwise index k falls on another column and row there, so the whole array is uploaded.
        if (_cleanTexture->Width() == w && _cleanTexture->Height() == h) _cleanTexture->SetPixelsRect(_cleanColors, rect);
        else _cleanTexture->SetPixels(_cleanColors);
        _cleanTexture->Apply();
        if (cleanMaterial) cleanMaterial->SetTexture("_MainTex", _cleanTexture);
    }
}
