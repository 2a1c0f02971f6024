// The machine shop's screen and its button on the game screen, built one
// part at a time in drawing order.
#include "content/shop/shop_screen.h"

#include "content/polishing/polishing_data.h"
#include "content/set_dressing.h"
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

// Stretches a part of a cell over `share` of the cell's side, centred, so
// it shrinks with the cell when the grid has more rows to fit.
SceneObject& ShareOfCell(SceneObject& part, float share) {
    auto* r = part.GetComponent<UiRect>();
    const float beyond = (share - 1.f) * 0.5f;
    r->anchorMin = {-beyond, -beyond};
    r->anchorMax = {1.f + beyond, 1.f + beyond};
    r->offset = {0, 0};
    r->size = {0, 0};
    return part;
}

// A widget spanning the part [x0, x1] x [y0, y1] of its parent (fractions),
// so it keeps its place in a cell of any size.
SceneObject& Span(SceneObject& parent, std::string name, float x0, float y0, float x1, float y1) {
    SceneObject& o = Node(parent, std::move(name), Center({0, 0}, {0, 0}));
    auto* rect = o.GetComponent<UiRect>();
    rect->anchorMin = {x0, y0};
    rect->anchorMax = {x1, y1};
    return o;
}

// On a locked cell: what the machine does better at the top, its dark
// shape with a small lock in the middle, the price of an unlock at the foot.
// Text and icons keep their size in reference pixels, so `scale` (the cell's
// side over 140) shrinks them with smaller cells.
void LockedDetails(SceneObject& lockedImage, PolishShopController& shop, float scale) {
    SceneObject& cell = lockedImage.Parent() ? *lockedImage.Parent() : lockedImage;
    auto& look = cell.AddComponent<LockedCellLook>();
    look.catalogue = shop.PolishMachinesLogic;
    look.shop = &shop;
    SceneObject& details = Span(lockedImage, "Details", 0, 0, 1, 1);
    look.details = &details;
    SceneObject& shape = Span(details, "Silhouette", 0.17f, 0.2f, 0.83f, 0.86f);
    look.silhouette = &shape.AddComponent<UiImage>();
    look.silhouette->raycastTarget = false;
    const float s = scale;
    Picture(Span(details, "Lock", 0.6f, 0.24f, 0.84f, 0.48f), "Icon", {{0.5f, 0.5f}, {0, 0}, {34 * s, 34 * s}},
            SmallLockSprite());
    look.brush = &Label(Span(details, "Brush", 0, 0.8f, 1, 0.97f), "Text", Center({0, 0}, {130 * s, 26 * s}), "", 19 * s,
                        Color::Hex(0xdfe3ff));
    look.speed = &Label(Span(details, "Speed", 0, 0.64f, 1, 0.8f), "Text", Center({0, 0}, {130 * s, 24 * s}), "", 16 * s,
                        Color::Hex(0x8dffb4));
    SceneObject& foot = Span(details, "PriceTag", 0.12f, 0.04f, 0.88f, 0.22f);
    Picture(foot, "Coin", {{0, 0.5f}, {13 * s, 0}, {24 * s, 24 * s}}, CoinIcon());
    look.price = &Label(foot, "Price", {{0, 0.5f}, {42 * s, 0}, {72 * s, 26 * s}}, "", 20 * s, palette::Gold);
    look.price->align = TextAlign::Left;
}

// One cell: the locked look, the roulette's highlight, the owned machine's
// button and the frame of the current machine, in drawing order. The parts
// are drawn at 140 reference pixels a cell; the grid may make cells smaller.
SceneObject& CellTemplate(SceneObject& parent, PolishShopController& shop, float cellSide) {
    constexpr float kCell = 140.f;
    SceneObject& cell = Node(parent, "MachineCell", Center({0, 0}, {kCell, kCell}));
    auto& elem = cell.AddComponent<PolishShopMachineElem>();
    Anchor fill = Center({0, 0}, {kCell, kCell});
    elem.NonOpenedImage = &Picture(cell, "NonOpened", fill, LockedCellSprite());
    ShareOfCell(elem.NonOpenedImage->Object(), 1.f);
    LockedDetails(elem.NonOpenedImage->Object(), shop, cellSide / kCell);
    elem.NonOpenedRandomImage = &Picture(cell, "Highlight", fill, HighlightCellSprite());
    ShareOfCell(elem.NonOpenedRandomImage->Object(), 150.f / kCell);
    elem.NonOpenedRandomImage->Object().Hide();
    SceneObject& opened = ShareOfCell(Node(cell, "Opened", fill), 1.f);
    opened.AddComponent<UiImage>();
    elem.OpenedButton = &opened.AddComponent<UiButton>();
    elem.OpenedButton->clickSound = sounds::kClick;
    opened.Hide();
    elem.CheckedMachineFrameImage = &Picture(cell, "Frame", fill, CurrentFrameSprite());
    ShareOfCell(elem.CheckedMachineFrameImage->Object(), 172.f / kCell);
    elem.CheckedMachineFrameImage->Object().Hide();
    cell.Hide();
    return cell;
}

// The current machine's name under the preview.
class MachineCaption final : public Component {
public:
    const char* TypeName() const override { return "MachineCaption"; }
    void OnStart() override {
        if (shop) shop->CurMachineChanged().Join([self = Ref<MachineCaption>(this)] {
                if (MachineCaption* c = self.Get()) c->Refresh();
            });
        Refresh();
    }
    void Refresh() {
        if (!label || !catalogue) return;
        const int id = catalogue->GetUserCurPolishMachineConfig().Id;
        label->text = id >= 0 && static_cast<std::size_t>(id) < names.size() ? names[static_cast<std::size_t>(id)] : "";
    }
    PolishShopController* shop = nullptr;
    PolishMachineLogic* catalogue = nullptr;
    UiLabel* label = nullptr;
    std::vector<std::string> names;
};

void BuildShopButton(SceneObject& gameCanvas, ShopScreen& out) {
    // Bottom right, clear of the step buttons in the middle and of every
    // step's widgets above them.
    Anchor at{{1, 0}, {-16, 28}, {92, 92}};
    SceneObject& button = Node(gameCanvas, "PolishShopButton", at);
    auto& image = button.AddComponent<UiImage>();
    image.cornerRadius = 22;
    out.shopButton = &button.AddComponent<UiButton>();
    out.shopButton->clickSound = sounds::kClick;
    Label(button, "Caption", {{0.5f, 1}, {-16, 20}, {120, 30}}, "SHOP", 22);  // left of the badge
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

// Balance and close.
void BuildHeader(SceneObject& screen, PolishShopController& shop) {
    SceneObject& header = TopStrip(screen, "Header", 124);
    header.AddComponent<UiImage>().color = Color::Hex(0x1f2340, 0.94f);
    SceneObject& wallet = Panel(header, "Wallet", {{0, 0.5f}, {22, -4}, {200, 66}}, Color::Hex(0x11142b), 33);
    Picture(wallet, "Coin", {{0, 0.5f}, {12, 0}, {48, 48}}, CoinIcon());
    auto& money = Label(wallet, "Money", {{0, 0.5f}, {70, 0}, {124, 56}}, "0", 34, palette::Gold);
    money.align = TextAlign::Left;
    shop.UserMoneyCountText = &money;
    shop.CloseShopBtn = &IconButton(header, "CloseButton", {{1, 0.5f}, {-22, -4}, {82, 82}}, CloseIcon(), palette::Pink);
    Label(header, "Title", {{0.5f, 0.5f}, {59, -4}, {200, 56}}, "SHOP", 40);
}

// The cells' panel grows a row per three machines, and more than two rows
// take smaller cells; the stage gets what the header and the panel leave.
struct CellLayout {
    float cell = 0, gap = 0, panelHeight = 0;
    static constexpr float kButtonTop = 190.f;  // the unlock button takes the bottom
};

CellLayout CellLayoutFor(std::size_t machines) {
    const int rows = static_cast<int>((machines + kColumns - 1) / kColumns);
    CellLayout l;
    l.cell = rows <= 2 ? 140.f : 112.f;
    l.gap = 14.f;
    l.panelHeight = static_cast<float>(rows) * l.cell + static_cast<float>(rows - 1) * l.gap + 44.f;
    return l;
}

// The stage of the preview, with the current machine's name under it; the
// game's backdrop shows through.
SceneObject& BuildStage(SceneObject& screen, const CellLayout& layout, PolishShopController& shop,
                        PolishMachineLogic& catalogue) {
    SceneObject& stage = screen.AddChild("Stage");
    auto& stageRect = stage.AddComponent<UiRect>();
    stageRect.anchorMin = {0, 0};
    stageRect.anchorMax = {1, 1};
    const float top = 144.f, bottom = CellLayout::kButtonTop + layout.panelHeight + 24.f;
    stageRect.size = {-60.f, -(top + bottom)};
    stageRect.offset = {0, (bottom - top) * 0.5f};
    auto& frame = stage.AddComponent<UiImage>();
    frame.sprite = StageFrameSprite();
    frame.raycastTarget = false;
    auto& nameCaption = stage.AddComponent<MachineCaption>();
    nameCaption.shop = &shop;
    nameCaption.catalogue = &catalogue;
    nameCaption.label = &Label(stage, "MachineName", Bottom(10, {400, 46}), "", 34);
    for (const MachineSpec& m : PolishingDataFile().machines) nameCaption.names.push_back(m.name);
    return stage;
}

// The preview is a 3D object, but it lives under the shop's canvas so it
// comes and goes with the screen.
void BuildPreview(SceneObject& canvas, SceneObject& stage, PolishShopController& shop) {
    SceneObject& preview = canvas.AddChild("MachinePreview");
    auto& anchor = preview.AddComponent<StageAnchor>();
    anchor.stage = &stage;
    anchor.fitHeight = 1.9f;
    anchor.centreY = 0.58f;  // clear of the name below
    // Lit from the front-left so the turning model keeps its shape.
    SceneObject& light = preview.AddChild("PreviewLight");
    light.SetLocalPosition({-1.5f, 2.f, -3.f});
    auto& lamp = light.AddComponent<Light>();
    lamp.intensity = 0.9f;
    lamp.range = 12.f;
    SceneObject& turntable = preview.AddChild("Turntable");
    anchor.turntable = &turntable;
    // The featured machine stands on the card's floor, its soft shadow under it.
    SceneObject& shadow = AddShadowBlob(preview, "PreviewShadow");
    shadow.GetComponent<MeshRenderer>()->sharedMaterials[0]->color.a = 0.5f;
    anchor.shadow = &shadow;
    turntable.AddComponent<PreviewSpin>();
    turntable.AddComponent<Rotator>();  // and the finger turns it
    shop.MachineVisuzalizeParentT = &turntable;
}

// The cells on their panel, and the hidden template the controller copies
// for each machine.
void BuildCells(SceneObject& screen, const CellLayout& layout, PolishShopController& shop) {
    SceneObject& panel = Panel(screen, "CellsPanel", Bottom(CellLayout::kButtonTop, {500, layout.panelHeight}),
                               Color::Hex(0x1f2340, 0.9f), 34);
    SceneObject& cells = Node(panel, "Cells", Center({0, 0}, {460, layout.panelHeight - 20}));
    auto& grid = cells.AddComponent<CellGrid>();
    grid.columns = kColumns;
    grid.cell = layout.cell;
    grid.gap = layout.gap;
    shop.PolishElemBtnsParentT = &cells;
    SceneObject& templates = Node(screen, "Templates", Center({0, 0}, {140, 140}));
    templates.Hide();
    shop.PolishMachineElemTemplate = &CellTemplate(templates, shop, layout.cell);
}

// The unlock button (caption, coin and price) and the line that takes its
// place once every machine is owned.
void BuildUnlockButton(SceneObject& screen, PolishShopController& shop) {
    auto& unlock = Button(screen, "OpenNewRandomButton", Bottom(56, {420, 118}), "UNLOCK", palette::Orange, 40);
    SceneObject& unlockObject = unlock.Object();
    unlockObject.AddComponent<UiGroupOpacity>();
    auto* caption = unlockObject.FindChild("Text");
    caption->GetComponent<UiRect>()->offset = {-92, 0};
    caption->GetComponent<UiRect>()->size = {220, 118};
    shop.OpenNewRandomTextBtnOutLine = caption->GetComponent<UiTextOutline>();
    SceneObject& priceTag = Panel(unlockObject, "PriceTag", {{0.5f, 0.5f}, {112, 0}, {180, 78}}, Color::Hex(0x000000, 0.22f), 39);
    Picture(priceTag, "Coin", {{0, 0.5f}, {12, 0}, {50, 50}}, CoinIcon());
    auto& price = Label(priceTag, "Price", {{0, 0.5f}, {68, 0}, {104, 60}}, "0", 36, palette::White);
    price.align = TextAlign::Left;
    shop.OpenNewRandomPriceText = &price;
    shop.OpenNewRandomPriceBtnOutLine = shop.OpenNewRandomPriceText->Object().GetComponent<UiTextOutline>();
    shop.OpenNewRandomBtnOutLineColors = {Color::Hex(0x9a4a00), Color::Hex(0x3b3f52)};
    shop.OpenNewRandomBtn = &unlock;
    auto& allOwned = Label(screen, "AllOwned", Bottom(80, {520, 70}), "EVERY MACHINE IS YOURS!", 30, palette::Gold);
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

// The unlock's moment: confetti over the preview and a banner across the
// stage's foot, over the caption and clear of the model, touches passing
// through it.
void BuildCelebration(SceneObject& canvas, SceneObject& screen, PolishShopController& shop, PolishMachineLogic& catalogue) {
    auto& party = shop.Object().AddComponent<UnlockCelebration>();
    party.shop = &shop;
    party.catalogue = &catalogue;
    for (const MachineSpec& m : PolishingDataFile().machines) party.names.push_back(m.name);
    if (SceneObject* preview = canvas.FindChild("MachinePreview")) {
        SceneObject& burst = preview->AddChild("UnlockConfetti");
        burst.SetLocalPosition({0, 1.3f, 0.3f});
        auto& confetti = burst.AddComponent<ParticleEffect>();
        confetti.kind = ParticleKind::Confetti;
        confetti.color = palette::Gold;
        confetti.color2 = palette::Pink;
        confetti.burstCount = 120;
        confetti.emissionRate = 0;
        confetti.speed = 3.2f;
        confetti.spread = 0.9f;
        confetti.gravity = 2.5f;
        confetti.lifetime = 2.2f;
        confetti.size = 0.03f;
        party.confetti = &confetti;
    }
    SceneObject& stage = *screen.FindChild("Stage");
    SceneObject& banner = Panel(stage, "UnlockBanner", Bottom(4, {460, 92}), Color::Hex(0x1f2340), 30);
    banner.GetComponent<UiImage>()->raycastTarget = false;
    banner.AddComponent<UiGroupOpacity>();
    party.title = &Label(banner, "Title", Center({0, 16}, {450, 48}), "", 36, palette::Gold);
    party.detail = &Label(banner, "Detail", Center({0, -24}, {450, 32}), "", 23, Color::Hex(0x8dffb4));
    banner.Hide();
    party.banner = &banner;
    if (SceneObject* preview = canvas.FindChild("MachinePreview"))
        if (auto* anchor = preview->GetComponent<StageAnchor>()) anchor->banner = &banner;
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
