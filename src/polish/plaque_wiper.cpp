/*
 * Connects the plaque's DrawLines2 to its materials and its shine: each pointer hit runs Wipe,
 * which erases and then measures the cleaned share.
 */
#include "polish/plaque_wiper.h"

#include "platform/engine/scene/scene_object.h"
#include "platform/engine/scene/sprite_renderer.h"

using namespace platform;

void PlaqueWiper::OnCreate() {
    _lines = Object().GetComponent<DrawLines2>();
    // The eraser registered itself as the instance when it was created, just before us.
    if (auto* renderer = Object().GetComponent<SpriteRenderer>(); renderer && _lines && DrawLines2::Instance == _lines)
        DrawLines2::SetMaterials(renderer->materials);
}

void PlaqueWiper::OnStart() {
    if (_lines) _lines->PointerHit().Join([this] { Wipe(); });
}

void PlaqueWiper::Wipe() {
    if (!_lines || !IsLive()) return;
    _lines->UpdateTexture();
    // Testing _shone first plays the shine once and spares later wipes the scan of the whole mask.
    if (!_shone && CleanShare() >= cleanEnough) {
        _shone = true;
        if (shine) {
            shine->Object().Show();
            shine->Play();
        }
    }
}

float PlaqueWiper::CleanShare() const {
    if (!_lines || _lines->MaskPixels().empty()) return 0;
    std::size_t erased = 0;
    for (const Color& c : _lines->MaskPixels())
        if (c.r == 0 && c.g == 0 && c.b == 0 && c.a == 1) ++erased;
    // 6000 erased pixels of a 100 x 100 mask give 0.6, which meets the default cleanEnough.
    return static_cast<float>(erased) / static_cast<float>(_lines->MaskPixels().size());
}
