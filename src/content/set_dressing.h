// The look of the set around the play: the workbench the grinder stands on,
// with its wood painted in code, and soft contact shadows, a dark blob on a
// surface under whatever rests on, hovers over or presses on it. Cosmetic only: nothing
// here moves, collides or draws from a random stream.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/scene/component.h"
#include "platform/engine/scene/scene_object.h"
#include "platform/graphics/texture.h"

namespace content {

// Warm planks with grain running along them, mipmapped (512 x 256).
std::shared_ptr<platform::Texture> WoodTexture();
// A soft round shadow: black, its alpha falling off from the middle (64 x 64).
std::shared_ptr<platform::Texture> ContactShadowTexture();

// Lays this object's blob flat on the surface at height `floorY`, under the
// first active object with a mesh among `caster` and its children, as wide
// as that object's footprint; it fades out as the object rises `fadeHeight`
// above the surface and is left undrawn while there is nothing to shadow.
class ContactShadow final : public platform::Component {
public:
    platform::SceneObject* caster = nullptr;
    float floorY = 0;
    float fadeHeight = 2.f;
    float strength = 0.5f;  // the blob's darkness at contact
    float spread = 1.15f;   // the blob's width over the footprint's
    // At or above zero: an invisible floor this far under the caster's
    // lowest point, wherever it is (a stage for an object that has no table
    // to stand on), instead of `floorY`.
    float gapBelow = -1.f;
    // When set, the caster presses on this object (a machine's pad on the
    // gem) rather than standing over a floor: the blob lies on the surface
    // just behind the caster as the eye sees it, turned to the face it
    // meets, and fades as the caster stands `fadeHeight` off it. Nothing
    // is drawn where the surface does not lie behind the caster.
    platform::SceneObject* surface = nullptr;
    void OnFrame() override;

private:
    float PressOn(platform::SceneObject& target);  // answers the darkness
};

// A blob under `parent` that nothing moves but its owner: a flat quad
// carrying the shadow, its material's alpha its darkness (0 at first).
platform::SceneObject& AddShadowBlob(platform::SceneObject& parent, const std::string& name);

// A contact shadow object under `parent` (see ContactShadow), shown and
// hidden with it.
ContactShadow& AddContactShadow(platform::SceneObject& parent, const std::string& name, platform::SceneObject& caster,
                                float floorY);

}  // namespace content
