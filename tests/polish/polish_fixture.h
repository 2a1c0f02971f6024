// A small polishing set for tests: a camera looking along +z at a 4x4 quad
// (texture coordinates 0..1, tagged "Player", with a mesh collider) that a
// switched-off GameController treats as its target shape, and a polishing
// node whose mask is all dirt except where a test says otherwise.
#pragma once

#include <memory>
#include <vector>

#include "game/game_controller.h"
#include "platform/engine/physics/physics.h"
#include "platform/engine/scene/animator.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "polish/polish_machine.h"
#include "shop/polish_machine_logic.h"
#include "support/class_level_state.h"
#include "support/test_engine.h"

namespace polish_test {

using platform::Color;
using platform::Vector2;
using platform::Vector3;

// The quad is centred on the origin in the plane z 0 and faces -z, where the camera stands.
// Texture coordinates grow with x and y, so (u, v) lies at ((u - 0.5) * size, (v - 0.5) * size).
inline std::shared_ptr<platform::Mesh> UvQuad(float size) {
    float h = size / 2;
    auto m = std::make_shared<platform::Mesh>("Quad");
    m->SetPositions({{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}});
    m->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    m->SetUvs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // The triangles share the diagonal from (0, 0) to (1, 1). The first one is the upper-left
    // half, with its texture centre at (1/3, 2/3); tests that look for a spot per triangle depend
    // on this split.
    m->SetSubmesh(0, {0, 1, 2, 0, 2, 3});
    return m;
}

inline std::shared_ptr<platform::Texture> Filled(int w, int h, Color c) {
    auto t = std::make_shared<platform::Texture>(w, h);
    t->SetPixels(std::vector<Color>(static_cast<std::size_t>(w * h), c));
    return t;
}

// No channel is zero, so an untouched pixel can't equal Color::Clear(), the value that Clean()
// looks for.
inline const Color kDirt{0.4f, 0.3f, 0.2f, 0.8f};

// The constructor builds and starts the whole scene, so a test can use the pointers at once. They
// refer to objects of that scene and don't own them.
struct PolishSet {
    // Declared first, so it exists before the constructor body uses it and outlives the other
    // members.
    testing_support::TestEngine engine;
    GameController* controller = nullptr;
    PolishMachine* machine = nullptr;
    PolishMachineLogic* logic = nullptr;
    platform::SceneObject* target = nullptr;
    platform::SceneObject* node = nullptr;
    platform::SceneObject* finish = nullptr;
    platform::UiSlider* slider = nullptr;
    platform::UiLabel* label = nullptr;
    platform::UiButton* sell = nullptr;
    platform::Animator* sellAnimator = nullptr;
    platform::UiTextOutline* outline = nullptr;
    platform::SceneObject* hint = nullptr;
    platform::ParticleEffect* dust = nullptr;
    // Indexed by machine Id, 0 to 2.
    std::vector<platform::SceneObject*> templates;

    // maskSize x maskSize mask; `setUp` may change the machine's fields
    // before the scene starts.
    explicit PolishSet(int maskSize = 32, std::function<void(PolishSet&)> setUp = {}) {
        // The builder captures the constructor's parameters by reference, so the scene must be
        // loaded before the constructor returns and not again later.
        engine->RegisterScene("Polish", [&](platform::Scene& s) {
            auto& cam = s.CreateObject("Camera");
            cam.AddComponent<platform::Camera>();
            cam.SetLocalPosition({0, 0, -10});

            target = &s.CreateObject("Clean");
            // The tag marks the quad as the stone: with another tag a press moves the machine but
            // erases nothing.
            target->SetTag("Player");
            target->AddComponent<platform::MeshComponent>(UvQuad(4));
            auto dirt = std::make_shared<platform::Material>("Gem", platform::Shading::Gem);
            target->AddComponent<platform::MeshRenderer>(std::vector<std::shared_ptr<platform::Material>>{dirt});
            target->AddComponent<platform::MeshCollider>();

            auto& gcObject = s.CreateObject("Game");
            controller = &gcObject.AddComponent<GameController>();
            controller->SetEnabled(false);  // registers as Instance, runs nothing
            controller->stoneReference = target;

            auto& catalogue = s.CreateObject("Catalogue");
            logic = &catalogue.AddComponent<PolishMachineLogic>();
            auto& hidden = s.CreateObject("Templates");
            hidden.Hide();
            for (int i = 0; i < 3; ++i) {
                auto& t = hidden.AddChild("Machine" + std::to_string(i));
                t.Hide();
                // Because the template is turned by 30 degrees, a shown model that faces straight
                // along +z proves that the machine replaced the template's rotation.
                t.SetLocalRotation(platform::Quaternion::AngleAxis(30, {0, 1, 0}));
                templates.push_back(&t);
                // eraserRadius keeps its default, which the tests count as 5: a whole disc covers
                // 81 pixels.
                PolishMachineStruct e;
                e.Id = i;
                e.MachineTemplate = &t;
                // Height and direction tell the entries apart: Id 2 sits at y 1, and only Id 1 is
                // horizontal.
                e.Position = {0.f, 0.5f * static_cast<float>(i), 0.f};
                e.IsHorizontal = i == 1;
                logic->PolishMachinesList.push_back(e);
            }
            logic->MachinePrices = {100};

            auto& ui = s.CreateObject("UI");
            slider = &ui.AddChild("Progress").AddComponent<platform::UiSlider>();
            label = &ui.AddChild("Label").AddComponent<platform::UiLabel>();
            auto& sellObject = ui.AddChild("Sell");
            sell = &sellObject.AddComponent<platform::UiButton>();
            // Starts disabled, as the finish object starts hidden, so a test can see the finish
            // switch both on.
            sell->interactable = false;
            sellAnimator = &sellObject.AddComponent<platform::Animator>();
            outline = &sellObject.AddChild("Text").AddComponent<platform::UiTextOutline>();
            hint = &ui.AddChild("Hint");
            finish = &s.CreateObject("Finish");
            finish->Hide();

            node = &s.CreateObject("PolishMachine");
            // Between the camera and the quad; the node stays on this z plane while it follows the
            // finger.
            node->SetLocalPosition({0, 0, -1});
            machine = &node->AddComponent<PolishMachine>();
            dust = &node->AddChild("Dust").AddComponent<platform::ParticleEffect>();
            // Both masks need the same size, because the clean one takes the place of the dirt at
            // the finish.
            machine->maskTexture = Filled(maskSize, maskSize, kDirt);
            machine->cleanMaskTexture = Filled(maskSize, maskSize, Color::Clear());
            machine->sellButton = sell;
            machine->progressSlider = slider;
            machine->progressText = label;
            machine->polishTutorial = hint;
            machine->activeOutline = Color::Hex(0x00ff00);
            machine->PolishMachinesConfig = logic;
            // One entry per gem index, for gems 0 and 1. The finish comes at the reference minus
            // the difference, here 40 - 20 = 20 % cleaned, which is the 205th of 1024 pixels.
            machine->referenceCleanPercentage = {40, 40};
            machine->cleanDiffPercentage = {20, 20};
            machine->FinishPS = finish;
            machine->GarbagePS = dust;
            // Without an offset the node sits right under the finger, so tests can compare the two
            // directly.
            machine->mouseOffsetX = 0;
            machine->mouseOffsetY = 0;
            // Runs last so that a test's values replace the defaults above. The check is needed
            // because calling an empty std::function throws.
            if (setUp) setUp(*this);
        });
        engine->LoadScene("Polish");
        engine.Frames(1);  // starts the machine
    }

    int MaskWidth() const { return machine->AlphaTexture()->Width(); }
    bool Clean(int x, int y) const {
        // Rows follow one another in the array: (8, 24) in a 32 wide mask is index 776. x and y
        // must lie inside the mask. This reads the working pixels, not what has reached the
        // texture.
        return machine->WorkingPixels()[static_cast<std::size_t>(x + y * MaskWidth())] == Color::Clear();
    }
    // Window pixels (y down) of a texture coordinate on the quad.
    Vector2 WindowPointOf(Vector2 uv) {
        // The 4 is the side given to UvQuad, so (0.25, 0.75) becomes (-1, 1). It holds while the
        // quad is neither moved nor turned; coordinates outside 0..1 give points beside it.
        Vector3 world{(uv.x - 0.5f) * 4.f, (uv.y - 0.5f) * 4.f, 0};
        Vector3 s = engine->MainCamera()->WorldToScreenPoint(world, engine->ScreenSize());
        return {s.x, engine->ScreenSize().y - s.y};
    }
};

// A test of the machine alone: class-level state reset, the gem index set
// for this test, everything reset again at its end.
struct GemIndexGuard {
    // Declare the guard before the PolishSet: its reset would otherwise clear state that the new
    // scene has set. The index is assigned after the reset for the same reason.
    explicit GemIndexGuard(int g) {
        testing_support::ResetClassLevelState();
        GameController::CurGemIndex = g;
    }
    // Also runs when a failed ASSERT leaves the test early, and, with the guard declared first,
    // only after the set is destroyed.
    ~GemIndexGuard() { testing_support::ResetClassLevelState(); }
};

}  // namespace polish_test
