// "Loading": the first screen. A filling bar, then (until the player has
// agreed once) the privacy-policy panel with its consent box.
#include "content/scenes.h"
#include "content/ui/sprites.h"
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
    // Everything in one block of the reference screen's height, kept in the
    // middle: on a taller screen the title, the panel and PLAY stay together
    // instead of drifting apart, and a wide soft light behind the title
    // reaches into the extra height above it.
    SceneObject& column = Node(canvas, "Column", Center({0, 0}, {540, 960}));
    auto& glow = Node(column, "Glow", Center({0, 250}, {1000, 1000})).AddComponent<UiImage>();
    glow.sprite = GlowSprite();
    glow.color = Color::Hex(0x6a70c8, 0.55f);
    glow.raycastTarget = false;
    // Title and subtitle stay clear above the consent panel, and of the
    // screen's edges.
    Label(column, "Title", Center({0, 268}, {460, 100}), "GLINTORA", 72, palette::Gold);
    Label(column, "Subtitle", Center({0, 196}, {460, 44}), "grind  -  polish  -  shine", 28);

    auto& loading = ui.AddComponent<Loading>();
    loading.loadingSpeed = tunables.loadingSpeed;
    loading.privacyPolicyUrl = Engine::Current().GetSettings().GetString("privacy_policy_url", "https://example.com/privacy");

    auto& bar = Bar(column, "ProgressBar", Bottom(200, {400, 36}), "", palette::Green);
    bar.Object().FindChild("Money")->Hide();
    loading.progressBar = &bar;
    loading.loadingText = &Label(column, "LoadingText", Bottom(250, {400, 50}), "Loading...", 32).Object();

    SceneObject& policy = Panel(column, "Policy", Center({0, -30}, {480, 360}), Color::Hex(0x454b86), 32);
    Label(policy, "Title", Top(42, {440, 50}), "Before we start", 36);
    Label(policy, "Text", Top(96, {440, 40}), "Please accept our privacy policy", 23, palette::White, false);
    // The consent row reads as one control: a strip holding the box, the box
    // ringed in the accent colour so it is seen as something to tick.
    Panel(policy, "ToggleRow", Center({0, -2}, {420, 96}), Color::Hex(0x363b70), 24);
    Panel(policy, "ToggleRing", Center({-160, -2}, {72, 72}), palette::Blue, 18)
        .GetComponent<UiImage>()->raycastTarget = false;
    SceneObject& box = Panel(policy, "Toggle", Center({-160, -2}, {60, 60}), Color::Hex(0xf3f4fb), 12);
    loading.toggle = &box.AddComponent<UiToggle>();
    auto& agree = Label(policy, "ToggleText", Center({46, -2}, {324, 50}), "I agree to the terms", 26);
    agree.align = TextAlign::Left;
    auto& link = Button(policy, "LinkText", Bottom(34, {360, 60}), "Read the privacy policy", Color::Hex(0x2b2f55), 24);
    link.Object().FindChild("Text")->GetComponent<UiLabel>()->color = Color::Hex(0x8ec5ff);
    loading.linkText = &link;
    loading.policy = &policy;

    auto& play = Button(column, "PlayButton", Bottom(90, {300, 120}), "PLAY", palette::Green, 48);
    play.interactable = false;
    loading.playButton = &play;
}

}  // namespace content
