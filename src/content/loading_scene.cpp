// "Loading": the first screen. A filling bar, then (until the player has
// agreed once) the privacy-policy panel with its consent box.
#include "content/scenes.h"
#include "content/ui/ui_kit.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene/camera.h"
#include "screens/loading.h"

namespace content {

using namespace platform;

void BuildLoadingScene(Scene& scene, const Tunables& tunables) {
    scene.CreateObject("Main Camera").AddComponent<Camera>();
    SceneObject& ui = scene.CreateObject("UI");
    SceneObject& canvas = Canvas(ui, "Canvas");
    FullPanel(canvas, "Backdrop", Color::Hex(0x2b2f55)).GetComponent<UiImage>()->raycastTarget = false;
    // Title and subtitle stay clear above the consent panel.
    Label(canvas, "Title", Center({0, 260}, {500, 110}), "GLINTORA", 84, palette::Gold);
    Label(canvas, "Subtitle", Center({0, 180}, {500, 50}), "grind  -  polish  -  shine", 30);

    auto& loading = ui.AddComponent<Loading>();
    loading.loadingSpeed = tunables.loadingSpeed;
    loading.privacyPolicyUrl = Engine::Current().GetSettings().GetString("privacy_policy_url", "https://example.com/privacy");

    auto& bar = Bar(canvas, "ProgressBar", Bottom(200, {400, 36}), "", palette::Green);
    bar.Object().FindChild("Money")->Hide();
    loading.progressBar = &bar;
    loading.loadingText = &Label(canvas, "LoadingText", Bottom(250, {400, 50}), "Loading...", 32).Object();

    SceneObject& policy = Panel(canvas, "Policy", Center({0, -50}, {500, 380}), Color::Hex(0x454b86), 32);
    Label(policy, "Title", Top(50, {460, 50}), "Before we start", 36);
    Label(policy, "Text", Top(105, {480, 40}), "Please accept our privacy policy", 24, palette::White, false);
    SceneObject& box = Panel(policy, "Toggle", Center({-170, -2}, {72, 72}), Color::Hex(0xf3f4fb), 14);
    loading.toggle = &box.AddComponent<UiToggle>();
    auto& agree = Label(policy, "ToggleText", Center({50, -2}, {330, 50}), "I agree to the terms", 28);
    agree.align = TextAlign::Left;
    auto& link = Button(policy, "LinkText", Bottom(50, {360, 60}), "Read the privacy policy", Color::Hex(0x2b2f55), 24);
    link.Object().FindChild("Text")->GetComponent<UiLabel>()->color = Color::Hex(0x8ec5ff);
    loading.linkText = &link;
    loading.policy = &policy;

    auto& play = Button(canvas, "PlayButton", Bottom(90, {300, 120}), "PLAY", palette::Green, 48);
    play.interactable = false;
    loading.playButton = &play;
}

}  // namespace content
