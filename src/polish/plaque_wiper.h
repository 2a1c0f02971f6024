// Owns a two-layer wipeable plaque (DrawLines2 on the same object): hands
// the eraser the renderer's two layers at creation (SetMaterials: the clean
// layer first, the dust second), erases whenever the eraser reports the
// finger on the plaque, and plays its shine once the plaque is mostly clean.
#pragma once

#include "platform/engine/scene/component.h"
#include "platform/engine/scene/particles.h"
#include "polish/draw_lines2.h"

class PlaqueWiper final : public platform::Component {
public:
    const char* TypeName() const override { return "PlaqueWiper"; }
    void OnCreate() override;
    void OnStart() override;

    platform::ParticleEffect* shine = nullptr;  // played once the plaque is clean enough
    float cleanEnough = 0.6f;                   // share of the plaque wiped

    float CleanShare() const;  // erased share of the mask, 0..1
    bool Shone() const { return _shone; }

private:
    void Wipe();
    DrawLines2* _lines = nullptr;
    bool _shone = false;
};
