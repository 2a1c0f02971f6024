/*
 * Wipes a mask texture where the held pointer touches the object's 2D collider. OnStart copies the
 * mask into a colour array and a working texture; each frame with a hit, OnFrame stores it in _hit
 * and UpdateTexture erases in the array, then uploads. Drawing and lastPos carry the stroke
 * between frames.
 */
#include "polish/draw_lines.h"

#include "platform/engine/engine.h"

using namespace platform;

bool PointerHitOn(Component& self, PointHit2D& hit) {
    Engine& engine = self.Runtime();
    Camera* cam = engine.MainCamera();
    if (!cam) return false;
    Vector3 world;
    if (!ScreenPointOnPlane(*cam, engine.GetInput().PointerPosition(), engine.ScreenSize(), self.Object(), world))
        return false;
    PointHit2D h = OverlapPoint2D(engine, {world.x, world.y});
    if (!h || &h.collider->Object() != &self.Object()) return false;
    // Written on success alone, so after a miss the caller still holds its previous hit.
    hit = h;
    return true;
}

void DrawLines::OnStart() {
    _spriteRend = Object().GetComponent<SpriteRenderer>();
    if (!maskTexture) return;
    _texture = std::make_shared<Texture>(maskTexture->Width(), maskTexture->Height(), "DrawLinesMask");
    _colors = maskTexture->GetPixels();
    _texture->SetPixels(_colors);
    _texture->Apply();
    if (material) material->SetTexture("_SplashTex", maskTexture);
    if (_spriteRend) {
        PixelRect rect = _spriteRend->sprite ? _spriteRend->sprite->rect : PixelRect{0, 0, _texture->Width(), _texture->Height()};
        _spriteRend->sprite = std::make_shared<Sprite>(_texture, rect, Vector2{0.5f, 0.5f}, "DrawLines");
    }
}

void DrawLines::OnFrame() {
    if (!Runtime().GetInput().PointerHeld()) {
        Drawing = false;
        return;
    }
    if (!PointerHitOn(*this, _hit)) return;  // a miss keeps the stroke going
    // Must precede Drawing = true: the first hit of a stroke then resets lastPos to itself and
    // erases one disc, not a band from the last stroke's end.
    UpdateTexture();
    Drawing = true;
}

void DrawLines::UpdateTexture() {
    if (!_texture || !_hit) return;
    const int w = _texture->Width(), h = _texture->Height();
    wipe::Pixel c = wipe::HitPixel(_hit, w, h);
    if (!Drawing) lastPos = c;
    // With eraserDiameter 25 on a 256 x 256 mask, a move from (100,100) to (140,100) gives columns
    // 75..165 and rows 75..125.
    PixelRect rect = wipe::EraseBand(lastPos, c, Drawing, eraserDiameter, w, h,
                                     [this](std::size_t k) { _colors[k] = Color{0, 0, 0, 1}; });
    lastPos = c;
    // Only the band's rectangle changed since the last upload, so publishing
    // it leaves the texture equal to a whole upload.
    _texture->SetPixelsRect(_colors, rect);
    _texture->Apply();
    if (material) material->SetTexture("_SplashTex", _texture);
}
