// The machine shop's screen and its button on the game screen, built one
// part at a time in drawing order.
#include "content/shop/shop_screen.h"

#include "content/polishing/polishing_data.h"
#include "content/particle_kit.h"
#include "content/shapes.h"
#include "content/shop/locked_cell_look.h"
#include "content/shop/shop_layout.h"
#include "content/shop/shop_sprites.h"
#include "content/shop/unlock_celebration.h"
#include "content/ui/sprites.h"
#include "content/ui/ui_kit.h"
#include "game/rotator.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene/mesh_renderer.h"

#include "sound/sound_names.h"
namespace content {

using namespace platform;

namespace {

constexpr int kColumns = 3;

UiImage& Picture(SceneObject& parent, std::string name, Anchor a, std::shared_ptr<Sprite> sprite) {
    auto& img = Node(parent, std::move(name), a).AddComponent<UiImage>();
    img.sprite = std::move(sprite);
    img.raycastTarget = false;
    return img;
}

// A cell is 152 x 124 reference pixels: the name across its top, the
// machine's picture in the middle, what it does better at its foot.
constexpr float kCellWidth = 152.f, kCellHeight = 124.f;

// A widget spanning the part [x0, x1] x [y0, y1] of its parent (fractions),
// so it keeps its place in a cell of any size.
SceneObject& Span(SceneObject& parent, std::string name, float x0, float y0, float x1, float y1) {
    SceneObject& o = Node(parent, std::move(name), Center({0, 0}, {0, 0}));
    auto* rect = o.GetComponent<UiRect>();
    rect->anchorMin = {x0, y0};
    rect->anchorMax = {x1, y1};
    return o;
}

// The same in the cell's reference pixels (x right, y up from the cell's
// lower left corner), which may lie outside it.
SceneObject& CellPart(SceneObject& cell, std::string name, float x0, float y0, float x1, float y1) {
    return Span(cell, std::move(name), x0 / kCellWidth, y0 / kCellHeight, x1 / kCellWidth, y1 / kCellHeight);
}

// Where a cell's square picture stands, in cell pixels: under the name.
constexpr float kPictureBottom = 26.f, kPictureTop = 96.f;
constexpr float kPictureLeft = (kCellWidth - (kPictureTop - kPictureBottom)) * 0.5f;
constexpr float kPictureRight = kCellWidth - kPictureLeft;

// A picture over the whole of `o`.
UiImage& Fill(SceneObject& o, std::shared_ptr<Sprite> sprite) {
    auto& img = o.AddComponent<UiImage>();
    img.sprite = std::move(sprite);
    img.raycastTarget = false;
    return img;
}

// A plain rounded rectangle over the whole of its parent.
UiImage& Plate(SceneObject& parent, std::string name, Color color, float radius) {
    auto& img = Fill(Span(parent, std::move(name), 0, 0, 1, 1), nullptr);
    img.color = color;
    img.cornerRadius = radius;
    img.raycastTarget = false;
    return img;
}

// On a locked cell: its machine's dark shape on the cell's pale disc, with a pale
// rim so it reads on the cell, the small lock in the picture's upper right
// corner, and how much faster it is on a tag at the foot. Text and icons
// keep their size in reference pixels, so `scale` (the cell's width over
// 152) shrinks them with smaller cells.
void LockedDetails(SceneObject& lockedImage, LockedCellLook& look, float scale) {
    SceneObject& details = Span(lockedImage, "Details", 0, 0, 1, 1);
    look.details = &details;
    const float s = scale;
    look.rim = &Fill(CellPart(details, "Rim", kPictureLeft - 2.5f, kPictureBottom - 2.5f, kPictureRight + 2.5f,
                              kPictureTop + 2.5f), nullptr);
    look.silhouette = &Fill(CellPart(details, "Silhouette", kPictureLeft, kPictureBottom, kPictureRight, kPictureTop), nullptr);
    Picture(CellPart(details, "Lock", kCellWidth - 36, kPictureTop - 30, kCellWidth - 6, kPictureTop), "Icon",
            {{0.5f, 0.5f}, {0, 0}, {30 * s, 30 * s}}, SmallLockSprite());
    SceneObject& foot = CellPart(details, "Speed", 14, 4, kCellWidth - 14, 25);
    look.speedTag = &foot;
    Plate(foot, "Back", Color::Hex(0x0e1029, 0.55f), 10 * s);
    look.speed = &Label(foot, "Text", Center({0, 0}, {124 * s, 22 * s}), "", 16 * s, Color::Hex(0x8dffb4));
}

// One cell: its backing, the locked look, the roulette's highlight, the
// owned machine's button and the frame of the current machine, in drawing
// order, and the machine's name over them all. The parts are laid out for a
// 152 x 124 cell; the grid may make cells smaller.
SceneObject& CellTemplate(SceneObject& parent, PolishShopController& shop, float scale, const std::vector<std::string>& names) {
    SceneObject& cell = Node(parent, "MachineCell", Center({0, 0}, {kCellWidth, kCellHeight}));
    auto& elem = cell.AddComponent<PolishShopMachineElem>();
    auto& look = cell.AddComponent<LockedCellLook>();
    look.catalogue = shop.PolishMachinesLogic;
    look.shop = &shop;
    look.names = names;
    look.nameWidth = (kCellWidth - 14) * scale;

    // A lighter rim and a lighter face than the panel, so every picture,
    // dark or not, stands out.
    UiImage& back = Plate(cell, "NonOpened", Color::Hex(0x5a62a8), 20 * scale);
    Plate(back.Object(), "Face", Color::Hex(0x3a4078), 18 * scale).Object().GetComponent<UiRect>()->size = {-5 * scale, -5 * scale};
    // The pale disc every machine's picture stands on, owned or not.
    Fill(CellPart(back.Object(), "Disc", kPictureLeft - 4, kPictureBottom - 4, kPictureRight + 4, kPictureTop + 4),
         SilhouetteDiscSprite());
    elem.NonOpenedImage = &back;
    LockedDetails(back.Object(), look, scale);

    UiImage& lit = Plate(cell, "Highlight", Color::Hex(0xffb21c), 22 * scale);
    Plate(lit.Object(), "Face", Color::Hex(0xffd54a), 19 * scale).Object().GetComponent<UiRect>()->size = {-8 * scale, -8 * scale};
    Picture(CellPart(lit.Object(), "Symbol", kPictureLeft - 8, kPictureBottom - 14, kPictureRight + 8, kPictureTop + 2),
            "Image", {{0.5f, 0.5f}, {0, 0}, {84 * scale, 84 * scale}}, HighlightSymbolSprite());
    lit.Object().GetComponent<UiRect>()->size = {4 * scale, 4 * scale};
    elem.NonOpenedRandomImage = &lit;
    lit.Object().Hide();

    // The owned machine's picture is its button: a square where the
    // locked one's silhouette stands, a little larger.
    SceneObject& opened = CellPart(cell, "Opened", kPictureLeft - 8, kPictureBottom - 12, kPictureRight + 8, kPictureTop + 4);
    opened.AddComponent<UiImage>();
    elem.OpenedButton = &opened.AddComponent<UiButton>();
    elem.OpenedButton->clickSound = sounds::kClick;
    opened.Hide();

    SceneObject& frame = CellPart(cell, "Frame", -8, -8, kCellWidth + 8, kCellHeight + 8);
    auto& frameImage = Fill(frame, CurrentFrameSprite());
    // In the corner an owned cell leaves free (the speed tag is a locked one's).
    Picture(frame, "Check", {{1, 0}, {-2 * scale, 2 * scale}, {36 * scale, 36 * scale}}, CheckBadgeSprite());
    elem.CheckedMachineFrameImage = &frameImage;
    frame.Hide();

    look.name = &Label(CellPart(cell, "Name", 4, 96, kCellWidth - 4, kCellHeight - 2), "Text",
                       Center({0, 0}, {(kCellWidth - 8) * scale, 26 * scale}), "", 19 * scale, Color::Hex(0xf4f5ff));
    cell.Hide();
    return cell;
}

// The name of the machine the preview shows: the current one as of the
// last change the shop showed (a roulette stores its machine at once but
// shows it only at its end), or the one just unlocked while it is shown
// instead.
class MachineCaption final : public Component {
public:
    const char* TypeName() const override { return "MachineCaption"; }
    void OnStart() override {
        if (shop) shop->CurMachineChanged().Join([self = Ref<MachineCaption>(this)] {
                if (MachineCaption* c = self.Get()) c->ReadCurrent();
            });
        ReadCurrent();
    }
    void OnFrame() override {
        if (!label) return;
        const int id = party && party->ShowcaseShown() ? party->CelebratedId() : _current;
        label->text = id >= 0 && static_cast<std::size_t>(id) < names.size() ? names[static_cast<std::size_t>(id)] : "";
    }
    PolishShopController* shop = nullptr;
    PolishMachineLogic* catalogue = nullptr;
    const UnlockCelebration* party = nullptr;
    UiLabel* label = nullptr;
    std::vector<std::string> names;

private:
    void ReadCurrent() {
        if (catalogue) _current = catalogue->GetUserCurPolishMachineConfig().Id;
    }
    int _current = -1;
};

std::vector<std::string> MachineNames() {
    std::vector<std::string> names;
    for (const MachineSpec& m : PolishingDataFile().machines) names.push_back(m.name);
    return names;
}

void BuildShopButton(SceneObject& gameCanvas, ShopScreen& out) {
    // Bottom right, clear of the step buttons in the middle and of every
    // step's widgets above them; a little smaller than them, so TAKE and
    // the other step buttons lead.
    Anchor at{{1, 0}, {-12, 30}, {84, 84}};
    SceneObject& button = Node(gameCanvas, "PolishShopButton", at);
    auto& image = button.AddComponent<UiImage>();
    image.cornerRadius = 22;
    out.shopButton = &button.AddComponent<UiButton>();
    out.shopButton->clickSound = sounds::kClick;
    // On a tab over the picture's lower edge, on the button itself rather
    // than on whatever the scene shows above it.
    SceneObject& tab = Panel(button, "CaptionTab", {{0.5f, 0}, {0, -14}, {76, 28}}, palette::Ink, 14);
    tab.GetComponent<UiImage>()->raycastTarget = false;
    Label(tab, "Caption", {{0.5f, 0.5f}, {0, 0}, {76, 28}}, "SHOP", 19);
    SceneObject& badge = Node(button, "NewMachineBadge", {{1, 1}, {-6, -2}, {40, 40}});
    badge.GetComponent<UiRect>()->pivot = {0.5f, 0.5f};
    auto& badgeImage = badge.AddComponent<UiImage>();
    badgeImage.sprite = BadgeSprite();
    badgeImage.raycastTarget = false;
    badge.AddComponent<Breathe>();
    badge.Hide();
    out.badge = &badge;
}

// The controller lives on an object that is always active, so the shop is
// built with the level, before it is first shown.
PolishShopController& AddController(Scene& scene, PolishMachineLogic& catalogue) {
    SceneObject& controllerObject = scene.CreateObject("PolishShop");
    auto& shop = controllerObject.AddComponent<PolishShopController>();
    shop.PolishMachinesLogic = &catalogue;
    return shop;
}

// The shop's own backdrop: a 3D quad far behind the preview, so the stage
// shows the model against it.
void BuildBackdrop(SceneObject& canvas) {
    SceneObject& backdrop = canvas.AddChild("ShopBackdrop");
    backdrop.AddComponent<MeshComponent>(QuadMesh("ShopBackdrop", 1, 1));
    auto backdropMaterial = std::make_shared<Material>("ShopBackdrop", Shading::Unlit, Color::White());
    backdropMaterial->SetTexture("_MainTex", VerticalGradient(128, "shop_backdrop", Color::Hex(0x6d8dff), Color::Hex(0xc07cf0)));
    backdrop.AddComponent<MeshRenderer>(std::vector<std::shared_ptr<Material>>{backdropMaterial});
    // Nearer than the game's own backdrop, farther than the preview.
    backdrop.AddComponent<CameraBackdrop>().distance = 12.f;
}

// Balance and close, on a bar nothing shows through.
constexpr float kHeaderHeight = 104.f;
void BuildHeader(SceneObject& screen, PolishShopController& shop) {
    SceneObject& header = TopStrip(screen, "Header", kHeaderHeight);
    header.AddComponent<UiImage>().color = Color::Hex(0x1f2340);
    // The same bar on up under a notch or status bar, above the safe area
    // the screen is laid out in (off the screen where there is none).
    SceneObject& bleed = Node(header, "AboveSafeArea", {{0.5f, 1}, {0, 0}, {0, 400}});
    auto* bleedRect = bleed.GetComponent<UiRect>();
    bleedRect->anchorMin = {0, 1};
    bleedRect->anchorMax = {1, 1};
    bleedRect->pivot = {0.5f, 0};
    auto& bleedImage = bleed.AddComponent<UiImage>();
    bleedImage.color = Color::Hex(0x1f2340);
    bleedImage.raycastTarget = false;
    SceneObject& wallet = Panel(header, "Wallet", {{0, 0.5f}, {22, 0}, {196, 62}}, Color::Hex(0x11142b), 31);
    Picture(wallet, "Coin", {{0, 0.5f}, {10, 0}, {46, 46}}, CoinIcon());
    auto& money = Label(wallet, "Money", {{0, 0.5f}, {66, 0}, {124, 54}}, "0", 32, palette::Gold);
    money.align = TextAlign::Left;
    shop.UserMoneyCountText = &money;
    shop.CloseShopBtn = &IconButton(header, "CloseButton", {{1, 0.5f}, {-22, 0}, {76, 76}}, CloseIcon(), palette::Pink);
    Label(header, "Title", {{0.5f, 0.5f}, {59, 0}, {200, 56}}, "SHOP", 40);
}

// From the bottom: the unlock button, the cells' panel (a row per three
// machines), and the stage gets whatever height is left, so a longer screen
// gives the preview all of its extra height.
struct CellLayout {
    float cellWidth = kCellWidth, cellHeight = kCellHeight, gap = 12, panelHeight = 0;
    static constexpr float kButtonBottom = 22.f, kButtonHeight = 104.f, kSpacing = 12.f, kPadding = 14.f;
    static constexpr float kPanelBottom = kButtonBottom + kButtonHeight + kSpacing;
};

CellLayout CellLayoutFor(std::size_t machines) {
    const int rows = std::max(1, static_cast<int>((machines + kColumns - 1) / kColumns));
    CellLayout l;
    l.panelHeight = static_cast<float>(rows) * l.cellHeight + static_cast<float>(rows - 1) * l.gap + 2 * CellLayout::kPadding;
    return l;
}

// The stage's bands: the unlock banner across its top, the machine in the
// middle, its name at the foot. Nothing draws over the middle.
constexpr float kBannerBand = 68.f, kNameBand = 52.f;

// The card the preview stands on, the current machine's name at its foot;
// the shop's backdrop shows through.
SceneObject& BuildStage(SceneObject& screen, const CellLayout& layout, PolishShopController& shop,
                        PolishMachineLogic& catalogue) {
    SceneObject& stage = screen.AddChild("Stage");
    auto& stageRect = stage.AddComponent<UiRect>();
    stageRect.anchorMin = {0, 0};
    stageRect.anchorMax = {1, 1};
    const float top = kHeaderHeight + CellLayout::kSpacing, bottom = CellLayout::kPanelBottom + layout.panelHeight + CellLayout::kSpacing;
    stageRect.size = {-48.f, -(top + bottom)};
    stageRect.offset = {0, (bottom - top) * 0.5f};
    auto& card = stage.AddComponent<UiImage>();
    card.color = Color::Hex(0xffffff, 0.16f);
    card.cornerRadius = 30;
    card.raycastTarget = false;
    SceneObject& model = stage.AddChild("ModelArea");
    auto& modelRect = model.AddComponent<UiRect>();
    modelRect.anchorMin = {0, 0};
    modelRect.anchorMax = {1, 1};
    modelRect.size = {-24.f, -(kBannerBand + kNameBand)};
    modelRect.offset = {0, (kNameBand - kBannerBand) * 0.5f};
    auto& nameCaption = stage.AddComponent<MachineCaption>();
    nameCaption.shop = &shop;
    nameCaption.catalogue = &catalogue;
    nameCaption.label = &Label(stage, "MachineName", Bottom(8, {460, 42}), "", 34);
    nameCaption.names = MachineNames();
    return stage;
}

// The preview is a 3D object, but it lives under the shop's canvas so it
// comes and goes with the screen. It fills the stage's middle band, on a
// soft shadow, a glow behind it.
void BuildPreview(SceneObject& canvas, SceneObject& stage, PolishShopController& shop) {
    SceneObject& preview = canvas.AddChild("MachinePreview");
    auto& anchor = preview.AddComponent<StageAnchor>();
    anchor.stage = stage.FindChild("ModelArea");
    // Lit from the front-left so the turning model keeps its shape.
    SceneObject& light = preview.AddChild("PreviewLight");
    light.SetLocalPosition({-1.5f, 2.f, -3.f});
    auto& lamp = light.AddComponent<Light>();
    lamp.intensity = 0.9f;
    lamp.range = 12.f;
    auto softDisc = [&](const char* name, Color tint) -> SceneObject& {
        SceneObject& o = canvas.AddChild(name);
        o.AddComponent<MeshComponent>(QuadMesh(name, 1, 1));
        auto material = std::make_shared<Material>(name, Shading::Unlit, tint);
        material->SetTexture("_MainTex", SoftDiscTexture());
        o.AddComponent<MeshRenderer>(std::vector<std::shared_ptr<Material>>{material});
        return o;
    };
    anchor.glow = &softDisc("PreviewGlow", Color::Hex(0xfff6d8, 0.55f));
    anchor.shadow = &softDisc("PreviewShadow", Color::Hex(0x241a4a, 0.45f));
    SceneObject& turntable = preview.AddChild("Turntable");
    turntable.AddComponent<PreviewSpin>();
    turntable.AddComponent<Rotator>();  // and the finger turns it
    shop.MachineVisuzalizeParentT = &turntable;
    anchor.turntable = &turntable;
}

// The cells on their panel, and the hidden template the controller copies
// for each machine.
void BuildCells(SceneObject& screen, const CellLayout& layout, PolishShopController& shop) {
    SceneObject& panel = Panel(screen, "CellsPanel", Bottom(CellLayout::kPanelBottom, {516, layout.panelHeight}),
                               Color::Hex(0x1f2340), 30);
    SceneObject& cells = Node(panel, "Cells", Center({0, 0}, {516 - 2 * CellLayout::kPadding, layout.panelHeight - 2 * CellLayout::kPadding}));
    auto& grid = cells.AddComponent<CellGrid>();
    grid.columns = kColumns;
    grid.cell = layout.cellWidth;
    grid.cellHeight = layout.cellHeight;
    grid.gap = layout.gap;
    shop.PolishElemBtnsParentT = &cells;
    SceneObject& templates = Node(screen, "Templates", Center({0, 0}, {layout.cellWidth, layout.cellHeight}));
    templates.Hide();
    shop.PolishMachineElemTemplate = &CellTemplate(templates, shop, layout.cellWidth / kCellWidth, MachineNames());
}

// The unlock button (caption, coin and price) and the line that takes its
// place once every machine is owned.
void BuildUnlockButton(SceneObject& screen, PolishShopController& shop) {
    constexpr float h = CellLayout::kButtonHeight;
    auto& unlock = Button(screen, "OpenNewRandomButton", Bottom(CellLayout::kButtonBottom, {420, h}), "UNLOCK", palette::Orange, 40);
    SceneObject& unlockObject = unlock.Object();
    unlockObject.AddComponent<UiGroupOpacity>();
    auto* caption = unlockObject.FindChild("Text");
    caption->GetComponent<UiRect>()->offset = {-92, 0};
    caption->GetComponent<UiRect>()->size = {220, h};
    shop.OpenNewRandomTextBtnOutLine = caption->GetComponent<UiTextOutline>();
    SceneObject& priceTag = Panel(unlockObject, "PriceTag", {{0.5f, 0.5f}, {112, 0}, {180, 72}}, Color::Hex(0x000000, 0.22f), 36);
    Picture(priceTag, "Coin", {{0, 0.5f}, {12, 0}, {48, 48}}, CoinIcon());
    auto& price = Label(priceTag, "Price", {{0, 0.5f}, {66, 0}, {104, 58}}, "0", 36, palette::White);
    price.align = TextAlign::Left;
    shop.OpenNewRandomPriceText = &price;
    shop.OpenNewRandomPriceBtnOutLine = shop.OpenNewRandomPriceText->Object().GetComponent<UiTextOutline>();
    shop.OpenNewRandomBtnOutLineColors = {Color::Hex(0x9a4a00), Color::Hex(0x3b3f52)};
    shop.OpenNewRandomBtn = &unlock;
    auto& allOwned = Label(screen, "AllOwned", Bottom(CellLayout::kButtonBottom + h * 0.5f - 35, {520, 70}),
                           "EVERY MACHINE IS YOURS!", 30, palette::Gold);
    allOwned.Object().Hide();
    auto& watcher = screen.AddComponent<ShownWhileHidden>();
    watcher.watched = &unlockObject;
    watcher.label = &allOwned.Object();
}

// Development only: the release game hides it (the controller decides).
void BuildResetButton(SceneObject& screen, PolishShopController& shop) {
    shop.DropOpenedMachinesBtn =
        &Button(screen, "DropOpenedMachinesButton", {{0, 1}, {22, -140}, {150, 46}}, "RESET SHOP", Color::Hex(0x6b6f80), 20);
    shop.DropOpenedMachinesBtn->Object().GetComponent<UiRect>()->pivot = {0, 1};
}

// The unlock's moment: confetti bursting on both sides from behind the
// machine (the machine is drawn over it, and the header and panels are
// solid, so it shows only around the preview) and a banner across the stage's top band,
// clear of the machine and of its name, touches passing through it.
void BuildCelebration(SceneObject& canvas, SceneObject& screen, PolishShopController& shop, PolishMachineLogic& catalogue) {
    auto& party = shop.Object().AddComponent<UnlockCelebration>();
    party.shop = &shop;
    party.catalogue = &catalogue;
    party.names = MachineNames();
    if (SceneObject* preview = canvas.FindChild("MachinePreview")) {
        for (const char* name : {"UnlockConfettiLeft", "UnlockConfettiRight"}) {
            auto& confetti = FestiveConfetti(Effect(*preview, name, ParticleKind::Confetti, palette::Gold, palette::Pink));
            confetti.burstCount = 80;
            confetti.emissionRate = 0;
            confetti.speed = 4.2f;
            confetti.spread = 0.35f;  // see StageAnchor: it must not reach the model
            confetti.gravity = 2.6f;
            confetti.lifetime = 2.2f;
            confetti.size = 0.045f;  // far behind the model: drawn smaller
            party.confetti.push_back(&confetti);
            if (auto* anchor = preview->GetComponent<StageAnchor>()) anchor->confetti.push_back(&confetti.Object());
        }
    }
    SceneObject& stage = *screen.FindChild("Stage");
    SceneObject& banner = Panel(stage, "UnlockBanner", Top(6, {468, kBannerBand - 10}), palette::Gold, 26);
    banner.GetComponent<UiImage>()->raycastTarget = false;
    Panel(banner, "Face", Center({0, 0}, {462, kBannerBand - 16}), Color::Hex(0x1f2340), 23)
        .GetComponent<UiImage>()->raycastTarget = false;
    banner.AddComponent<UiGroupOpacity>();
    party.title = &Label(banner, "Title", Center({0, 10}, {450, 34}), "", 29, palette::Gold);
    party.detail = &Label(banner, "Detail", Center({0, -16}, {450, 22}), "", 19, Color::Hex(0x8dffb4));
    banner.Hide();
    party.banner = &banner;
    if (auto* caption = stage.GetComponent<MachineCaption>()) caption->party = &party;
}

}  // namespace

ShopScreen AddPolishShop(Scene& scene, SceneObject& uiRoot, SceneObject& gameCanvas, PolishMachineLogic& catalogue) {
    ShopScreen out;
    BuildShopButton(gameCanvas, out);

    SceneObject& canvas = Canvas(uiRoot, "PolishShopScreen", 5);
    out.screen = &canvas;
    // Catches every touch on the shop, so none reaches the game behind it;
    // see-through, so the stage shows the 3D preview.
    SceneObject& screen = FullPanel(canvas, "ShopPanel", Color::Clear());
    PolishShopController& shop = AddController(scene, catalogue);
    out.controller = &shop;

    BuildBackdrop(canvas);
    BuildHeader(screen, shop);
    const CellLayout layout = CellLayoutFor(catalogue.PolishMachinesList.size());
    out.stage = &BuildStage(screen, layout, shop, catalogue);
    BuildPreview(canvas, *out.stage, shop);
    BuildCells(screen, layout, shop);
    BuildUnlockButton(screen, shop);
    BuildResetButton(screen, shop);
    BuildCelebration(canvas, screen, shop, catalogue);

    canvas.Hide();
    return out;
}

ShopScreen AddPolishShop(Scene& scene, GameController& controller, const Polishing& polishing, SceneObject& uiRoot,
                         SceneObject& gameUi, SceneObject& gameScreens, std::initializer_list<SceneObject*> gameObjects) {
    ShopScreen shop = AddPolishShop(scene, uiRoot, gameUi, *polishing.catalogue);
    SceneObject& common = scene.CreateObject("GameCommonObjects");
    for (SceneObject* o : gameObjects)
        if (o) o->SetParent(&common, true);
    controller.GameUI = &gameUi;
    controller.GameCommonObjects = &common;
    controller.GameScreens = &gameScreens;
    controller.PolishShopScreen = shop.screen;
    controller.PolishShopBtn = shop.shopButton;
    controller.NewPolishMachineIco = shop.badge;
    controller.PolishLogic = polishing.catalogue;
    controller.PolishShopC = shop.controller;
    if (polishing.machine) polishing.machine->PolishShopC = shop.controller;
    // The shop's sounds: a tick per roulette jump, a fanfare at each unlock.
    if (PolishShopController* c = shop.controller) {
        c->RouletteJump().Join([c](int) { c->Runtime().GetAudio().Play(sounds::kTick); });
        c->NewCurMachineOpened().Join([c] { c->Runtime().GetAudio().Play(sounds::kFanfare); });
    }
    return shop;
}

}  // namespace content
