// The two-layer wiper: like DrawLines, but every stroke erases two layers
// at once — the mask (shown through alphaMaterial's "_SplashTex" and as the
// sprite; an erased pixel turns opaque black) and the clean layer (shown
// through cleanMaterial's "_MainTex"; an erased pixel turns transparent).
// It records the pointer's hit and the stroke every frame but never erases
// by itself: whoever owns the surface calls UpdateTexture, at the moment
// PointerHit() is raised (the hit is fresh, the stroke not yet marked, so
// the first hit of a stroke erases a single disc).
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/engine/event.h"
#include "platform/engine/physics/physics2d.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/scene/lifetime.h"
#include "platform/engine/scene/sprite_renderer.h"
#include "platform/graphics/material.h"
#include "platform/graphics/texture.h"
#include "platform/math/color.h"
#include "polish/wipe_stroke.h"

class DrawLines2 final : public platform::Component {
public:
    const char* TypeName() const override { return "DrawLines2"; }
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

    static inline platform::Ref<DrawLines2> Instance;  // the first one created

    int eraserDiameter = 25;
    wipe::Pixel lastPos{};
    bool Drawing = false;
    std::shared_ptr<platform::Material> alphaMaterial;
    std::shared_ptr<platform::Material> cleanMaterial;
    std::shared_ptr<platform::Texture> cleanInitialTexture;  // same size as maskTexture
    std::shared_ptr<platform::Texture> maskTexture;

    void UpdateTexture();
    // materials[1] becomes Instance's alphaMaterial, materials[0] its cleanMaterial.
    static void SetMaterials(std::span<const std::shared_ptr<platform::Material>> materials);

    // Raised in the frame step when the pointer is held over the surface.
    platform::EventSink<> PointerHit() { return _pointerHit.Sink(); }

    const std::vector<platform::Color>& MaskPixels() const { return _alphaColors; }
    const std::vector<platform::Color>& CleanPixels() const { return _cleanColors; }
    const std::shared_ptr<platform::Texture>& MaskWorkingTexture() const { return _alphaTexture; }
    const std::shared_ptr<platform::Texture>& CleanWorkingTexture() const { return _cleanTexture; }

private:
    platform::SpriteRenderer* _spriteRend = nullptr;
    std::shared_ptr<platform::Texture> _alphaTexture, _cleanTexture;
    std::vector<platform::Color> _alphaColors, _cleanColors;
    platform::PointHit2D _hit;
    platform::Event<> _pointerHit;
};
