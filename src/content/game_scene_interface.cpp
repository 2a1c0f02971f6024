// "Release_Game"'s interface: the header, each step's controls and
// screens, the level's opening, the hints' places and the rating popup.
#include "content/game_scene_interface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "content/polishing/polishing.h"
#include "content/ui/popup_ui.h"
#include "content/ui/sprites.h"
#include "content/ui/ui_kit.h"
#include "game/game_controller.h"
#include "game/grind_meter.h"
#include "game/hint_placement.h"
#include "game/level_opening.h"
#include "game/sharp_button_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics/physics.h"
#include "platform/engine/scene/animator.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/particles.h"
#include "screens/rating_popup_controller.h"
#include "sound/sound_names.h"
#include "sound/sound_on_show.h"
#include "sound/sound_toggle.h"

namespace content {

using namespace platform;

namespace {

// A button that breathes once its step is done ("Pulse").
void AddPulse(SceneObject& button) {
    auto& pulse = button.AddComponent<Animator>();
    pulse.AddState({"Idle", 1.f, true, "", nullptr, {}});
    pulse.AddState({"Pulse", 0.8f, true, "",
                    [](SceneObject& o, float t) { o.SetLocalScale(Vector3::One() * (1.f + 0.06f * std::sin(t * 7.85f))); },
                    {}});
    pulse.AddTrigger("Pulse", "Pulse");
}

// A full-screen node under the canvas that groups one step's widgets.
SceneObject& StepLayer(SceneObject& canvas, std::string name) {
    SceneObject& layer = Node(canvas, std::move(name), {{0.5f, 0.5f}, {0, 0}, {540, 960}});
    auto* rect = layer.GetComponent<UiRect>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->size = {0, 0};
    return layer;
}

}  // namespace

// Caption and the buttons that stay through the whole level.
void AddHeader(SceneObject& canvas, GameController& gc) {
    // Between the corner buttons, "LEVEL 100" included. The three round
    // switches are one size, so the corners read as one set of controls.
    constexpr Vector2 kCorner{82, 82};
    gc.headerText = &Label(canvas, "Header", Top(70, {292, 80}), "LEVEL 1", 50);
    gc.restartButton = &IconButton(canvas, "RestartButton", TopLeft({24, 24}, kCorner), RestartIcon(), palette::Orange);
    gc.vibroButton = &IconButton(canvas, "VibroButton", TopRight({24, 24}, kCorner), VibrationIcon(false), palette::Blue);
    gc.vibroImage = gc.vibroButton->Object().FindChild("Icon")->GetComponent<UiImage>();
    gc.vibroOnSprite = VibrationIcon(true);
    gc.vibroOffSprite = VibrationIcon(false);
    // The sound switch hangs under the vibration switch, so it is shown
    // and hidden with it; its top edge a finger's gap below it.
    auto& sound = IconButton(gc.vibroButton->Object(), "SoundButton", {{0.5f, 0}, {0, -10}, kCorner}, SoundIcon(true),
                             palette::Blue);
    sound.Object().GetComponent<UiRect>()->pivot = {0.5f, 1};
    auto& toggle = sound.Object().AddComponent<SoundToggle>();
    toggle.button = &sound;
    toggle.image = sound.Object().FindChild("Icon")->GetComponent<UiImage>();
    toggle.onSprite = SoundIcon(true);
    toggle.offSprite = SoundIcon(false);
}

// While the opening banner is up the caption under it fades the other way,
// so the level's number is never shown twice, not even through the banner
// as it grows or fades.
class CaptionMakesWay final : public Component {
public:
    const char* TypeName() const override { return "CaptionMakesWay"; }
    void OnFrame() override {
        if (!caption || !banner || !fade) return;
        caption->alpha = banner->ActiveSelf() ? 1.f - fade->alpha : 1.f;
    }
    UiGroupOpacity* caption = nullptr;
    SceneObject* banner = nullptr;
    UiGroupOpacity* fade = nullptr;
};

void AddLevelOpening(SceneObject& uiRoot, GameController& gc) {
    // Over the caption, in its place between the corner buttons: the new
    // level's number shows once, big and gold, and the banner stays above
    // the stone. Touches go through it.
    SceneObject& layer = Canvas(uiRoot, "OpeningCanvas", 5);
    SceneObject& banner = Panel(layer, "LevelOpening", Top(36, {300, 150}), Color::Hex(0x2b2f55, 0.96f), 34);
    banner.GetComponent<UiImage>()->raycastTarget = false;
    banner.Hide();
    auto& opening = layer.AddComponent<LevelOpening>();
    opening.banner = &banner;
    // The title exactly where the caption's number is, so the one turns
    // into the other as they cross-fade.
    opening.title = &Label(banner, "Title", Center({0, 1}, {290, 76}), "", 52, palette::Gold);
    opening.detail = &Label(banner, "Detail", Center({0, -50}, {294, 36}), "", 23, palette::White);
    opening.fade = &banner.AddComponent<UiGroupOpacity>();
    if (gc.headerText) {
        // On the always-active layer: the banner itself is hidden between openings.
        auto& way = layer.AddComponent<CaptionMakesWay>();
        way.caption = &gc.headerText->Object().AddComponent<UiGroupOpacity>();
        way.banner = &banner;
        way.fade = opening.fade;
    }
    if (gc.takeCashButton)
        gc.takeCashButton->Clicked().Join([&gc] {
            auto value = [](UiSlider* s) { return s ? s->Value() : 0.f; };
            float quality = (value(gc.cutQualitySlider) + value(gc.purityQualitySlider)) / 2.f;
            int payout = gc.buttonMoneyValue ? std::atoi(gc.buttonMoneyValue->text.c_str()) : 0;
            LevelOpening::NoteFinishedGem(gc.Runtime().Prefs(), static_cast<int>(std::lround(quality * 100.f)), payout);
        });
}

void AddGrindMeter(SceneObject& canvas, GameController& gc) {
    // A slim bar above GRIND, among the grinding controls, so it goes with them.
    SceneObject* controls = canvas.FindChild("GrindControls");
    if (!controls) return;
    auto& bar = Bar(*controls, "RockMeter", Bottom(232, {300, 30}), "POLISH", palette::Orange);
    auto& meter = controls->AddComponent<GrindMeter>();
    meter.controller = &gc;
    meter.bar = &bar;
    meter.sparks = gc.sparksPS;
    meter.warningSound = sounds::kWarning;
    if (SceneObject* money = bar.Object().FindChild("Money")) money->Hide();
    UiLabel& warning = Label(*controls, "GemWarning", Bottom(272, {420, 40}), "Careful: the gem is close!", 28,
                             Color::Hex(0xff453a));
    warning.Object().Hide();
    meter.warning = &warning.Object();
}

void AddDevelopmentTools(SceneObject& canvas, GameController& gc) {
    // Resetting the progress is a tool for whoever builds levels: a player
    // never sees it (the controller skips a reset button the scene leaves unset).
    if (!Engine::Current().GetDevice().IsEditor()) return;
    gc.resetButton = &Button(canvas, "ResetButton", TopLeft({24, 136}, {120, 52}), "RESET", Color::Hex(0x6b6f80), 22);
}

void AddGrindingInterface(SceneObject& canvas, GameController& gc, SceneObject& grinder) {
    auto& grind = Button(canvas, "GrindButton", Bottom(90, {260, 120}), "GRIND", palette::Orange, 44);
    grind.Object().AddComponent<SharpButtonController>();
    gc.grindButton = &grind.Object();
    // The polish button waits hidden among the grinding controls: it shows
    // once grinding has succeeded and goes away with them when polishing begins.
    SceneObject& grindControls = StepLayer(canvas, "GrindControls");
    // The idle reminder shows both hints whatever the step; each hint hangs
    // under its own step's controls, so only the one of the step on screen
    // can appear.
    // Under the sound switch, clear of it; the hand stands where a drag
    // turns the stone, beside it on the right.
    SceneObject& hint = Node(grindControls, "SwipeToPlayHint", Top(186, {480, 130}));
    Label(hint, "Text", Center({0, 18}, {480, 50}), "Drag to turn the stone", 34);
    Label(hint, "Text2", Center({0, -20}, {480, 40}), "Release or hold GRIND to grind", 26);
    auto& hand = Node(hint, "Hand", Center({170, -110}, {70, 70})).AddComponent<UiImage>();
    hand.sprite = HandIcon();
    hand.raycastTarget = false;
    gc.swipeToPlayHint = &hint;
    gc.sharpObjects = {&grind.Object(), &grinder, &grindControls};

    auto& polish = Button(grindControls, "PolishButton", Bottom(90, {300, 120}), "POLISH", palette::Green, 44);
    AddPulse(polish.Object());
    polish.Object().Hide();
    gc.polishButton = &polish;
}

// On a canvas of its own above the level's, so its shade covers every
// widget of the level, the shop button included.
void AddFailScreen(SceneObject& uiRoot, GameController& gc) {
    SceneObject& fail = FullPanel(Canvas(uiRoot, "FailCanvas", 1), "FailScreen", palette::Shade);
    Panel(fail, "Card", Center({0, 40}, {470, 360}), Color::Hex(0x2b2f55), 36);
    Label(fail, "Title", Center({0, 140}, {440, 80}), "OOPS!", 64, palette::Pink);
    Label(fail, "Text", Center({0, 60}, {460, 60}), "The gem was ground away", 27);
    gc.FailReplayButton = &Button(fail, "ReplayButton", Center({0, -60}, {280, 110}), "TRY AGAIN", palette::Orange, 38);
    fail.AddComponent<SoundOnShow>().effect = sounds::kThud;
    fail.Hide();
    gc.FailScreenGO = &fail;
}

// Answers the widgets the polishing machine drives.
PolishingWidgets AddPolishingInterface(SceneObject& canvas, GameController& gc) {
    SceneObject& polishUi = StepLayer(canvas, "PolishUI");
    auto& sell = Button(polishUi, "SellButton", Bottom(90, {300, 120}), "SELL", palette::Green, 44);
    sell.interactable = false;
    AddPulse(sell.Object());
    gc.sellButton = &sell;
    SceneObject& polishHint = Node(polishUi, "PolishTutorial", Top(275, {480, 80}));
    Label(polishHint, "Text", Center({0, 0}, {480, 60}), "Rub the gem to polish it", 34);
    gc.polishTutorial = &polishHint;
    auto& progress = Bar(polishUi, "Progress", Top(215, {400, 40}), "", palette::Green);
    gc.polishObjects = {&polishUi};

    PolishingWidgets widgets;
    widgets.progressSlider = &progress;
    widgets.progressText = progress.Object().FindChild("Money")->GetComponent<UiLabel>();
    widgets.sellButton = &sell;
    widgets.polishTutorial = &polishHint;
    return widgets;
}

void AddSellInterface(SceneObject& canvas, GameController& gc, SceneObject& sellSpawn) {
    SceneObject& sellUi = StepLayer(canvas, "SellUI");
    SceneObject& wallet = Panel(sellUi, "Wallet", Top(60, {240, 72}), palette::Panel, 36);
    auto& coin = Node(wallet, "Coin", {{0, 0.5f}, {40, 0}, {52, 52}}).AddComponent<UiImage>();
    coin.sprite = CoinIcon();
    coin.raycastTarget = false;
    gc.moneyText = &Label(wallet, "MoneyText", Center({24, 0}, {160, 60}), "0", 38, palette::Gold);
    gc.moneyText->Object().Hide();
    SceneObject& card = Panel(sellUi, "Quality", Bottom(250, {470, 230}), palette::Panel, 30);
    gc.colorQualitySlider = &Bar(card, "ColorBar", Center({70, 70}, {280, 40}), "COLOR", palette::Pink);
    gc.cutQualitySlider = &Bar(card, "CutBar", Center({70, 0}, {280, 40}), "CUT", palette::Blue);
    gc.purityQualitySlider = &Bar(card, "PurityBar", Center({70, -70}, {280, 40}), "PURITY", palette::Green);
    // Narrow enough to leave the shop button's caption beside it.
    auto& take = Button(sellUi, "TakeCashButton", Bottom(90, {300, 120}), "", palette::Gold, 40);
    take.Object().FindChild("Text")->GetComponent<UiLabel>()->text = "TAKE";
    take.Object().FindChild("Text")->GetComponent<UiRect>()->offset = {-50, 0};
    gc.buttonMoneyValue = &Label(take.Object(), "MoneyValue", Center({70, 0}, {140, 60}), "0", 40, palette::White);
    // One level pays once: the button stops being pressable at the first press.
    take.Clicked().Join([&take] { take.interactable = false; });
    gc.takeCashButton = &take;
    gc.coinsCount = gc.moneyText;
    gc.sellObjects = {&sellUi, &sellSpawn};
}

// The hints keep clear of the stone and the gem on every screen shape, and
// the hand is the size of the thumb it stands for.
void AddHintPlacement(GameController& gc) {
    constexpr float kThumb = 120.f;  // reference pixels: over a fifth of the screen's width
    if (gc.swipeToPlayHint) {
        // Two lines tight enough for the band above the stone on a 16:9 screen.
        SceneObject& hint = *gc.swipeToPlayHint;
        hint.GetComponent<UiRect>()->size.y = 70;
        auto line = [&](const char* name, float y, float height, float font) {
            if (SceneObject* o = hint.FindChild(name)) {
                o->GetComponent<UiRect>()->offset.y = y;
                o->GetComponent<UiRect>()->size.y = height;
                o->GetComponent<UiLabel>()->fontSize = font;
            }
        };
        line("Text", 14, 42, 30);
        line("Text2", -19, 32, 22);
        // On the controller's object, which is always active, so the hint is
        // in place on the frame it shows.
        auto& place = gc.Object().AddComponent<HintPlacement>();
        place.controller = &gc;
        place.hint = gc.swipeToPlayHint;
        place.hand = gc.swipeToPlayHint->FindChild("Hand");
        if (place.hand) place.hand->GetComponent<UiRect>()->size = {kThumb, kThumb};
    }
    if (gc.polishTutorial) {
        auto& place = gc.Object().AddComponent<HintPlacement>();
        place.controller = &gc;
        place.aboutGem = true;
        place.hint = gc.polishTutorial;
        place.topLimit = 240;  // under the progress bar
    }
}

SceneObject& AddRatingPopup(SceneObject& uiRoot, GameController& gc) {
    SceneObject& popupCanvas = Canvas(uiRoot, "PopupCanvas", 10);
    SceneObject& popup = FullPanel(popupCanvas, "RatingPopup", palette::Shade);
    auto& rating = popup.AddComponent<RatingPopupController>();
    BuildRatingPopup(popup, rating);
    popup.Hide();
    gc.RatingScreenGO = &rating;
    return popupCanvas;
}

}  // namespace content
