// The game's screens on a phone with a notch and a home indicator: every
// button, toggle and slider the player can reach lies inside what the safe
// insets leave, while the backdrops still cover the whole screen; without
// insets the layout is the one the stored pictures show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/scenes.h"
#include "game/game_controller.h"
#include "screens/rating_popup_controller.h"
#include "support/class_level_state.h"
#include "support/test_engine.h"

using namespace platform;

namespace {

// The insets last for one test: every other test lays out without them.
class InsetsFor {
public:
    explicit InsetsFor(SafeInsets in) { UiSystem::SetSafeInsets(in); }
    ~InsetsFor() { UiSystem::SetSafeInsets({}); }
    InsetsFor(const InsetsFor&) = delete;
    InsetsFor& operator=(const InsetsFor&) = delete;
};

struct Phone {
    const char* name;
    Vector2 screen;
    SafeInsets insets;
};

// Names of the reachable widgets (active, interactive) outside the safe part.
std::vector<std::string> WidgetsOutside(Engine& engine, SafeInsets in) {
    const Vector2 screen = engine.ScreenSize();
    const ScreenRect safe{in.left, in.bottom, screen.x - in.left - in.right, screen.y - in.top - in.bottom};
    std::vector<std::string> outside;
    auto check = [&](const Component& c) {
        const SceneObject& o = c.Object();
        if (!o.ActiveInHierarchy()) return;
        const ScreenRect r = UiSystem::RectOf(o, screen);
        constexpr float kSlack = 0.5f;
        if (r.x < safe.x - kSlack || r.y < safe.y - kSlack || r.x + r.width > safe.x + safe.width + kSlack ||
            r.y + r.height > safe.y + safe.height + kSlack)
            outside.push_back(o.Name() + " at (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " +
                              std::to_string(r.width) + "x" + std::to_string(r.height));
    };
    for (Scene* s : engine.Scenes())
        for (auto& root : s->Roots()) {
            for (auto* c : root->GetComponentsInChildren<UiButton>()) check(*c);
            for (auto* c : root->GetComponentsInChildren<UiToggle>()) check(*c);
            for (auto* c : root->GetComponentsInChildren<UiSlider>()) check(*c);
            for (auto* c : root->GetComponentsInChildren<UiTextInput>()) check(*c);
        }
    return outside;
}

class SafeArea : public testing::TestWithParam<Phone> {
protected:
    void SetUp() override {
        testing_support::ResetClassLevelState();
        tunables = content::Tunables::Load(content::DefaultAssetsDir());
        content::CreateApplicationObject(*t, t.settings);
        content::RegisterScenes(*t, tunables);
    }
    void TearDown() override { testing_support::ResetClassLevelState(); }
    void Frames(int n) { t.Frames(n, 1.f / 64.f); }
    void ExpectInside(const std::string& screen) {
        for (const std::string& w : WidgetsOutside(*t, GetParam().insets)) ADD_FAILURE() << screen << ": " << w;
    }

    testing_support::TestEngine t{GetParam().screen};
    content::Tunables tunables;
};

TEST_P(SafeArea, EveryScreensButtonsStayInsideAndBackdropsCoverTheScreen) {
    InsetsFor insets(GetParam().insets);
    t->LoadScene(content::kLoadingScene);
    Frames(1);
    ExpectInside("loading");
    t->Find("Policy")->Show();
    Frames(1);
    ExpectInside("consent");
    const ScreenRect backdrop = UiSystem::RectOf(*t->Find("Backdrop"), t->ScreenSize());
    EXPECT_EQ(backdrop.y, 0);
    EXPECT_EQ(backdrop.height, t->ScreenSize().y);

    t->LoadScene(content::kGameScene);
    Frames(2);
    ExpectInside("level");
    // Each overlay over a fresh level, as the game opens them.
    using Pick = SceneObject* (*)(GameController&);
    const std::pair<const char*, Pick> overlays[] = {
        {"shop", [](GameController& gc) { return gc.PolishShopScreen; }},
        {"rating popup", [](GameController& gc) { return &gc.RatingScreenGO->Object(); }},
        {"failure", [](GameController& gc) { return gc.FailScreenGO; }},
    };
    for (const auto& [name, pick] : overlays) {
        t->LoadScene(content::kGameScene);
        Frames(2);
        SceneObject* overlay = pick(*GameController::Instance.Get());
        ASSERT_NE(overlay, nullptr) << name;
        overlay->Show();
        Frames(2);
        ExpectInside(name);
    }
    const ScreenRect shade = UiSystem::RectOf(*GameController::Instance.Get()->FailScreenGO, t->ScreenSize());
    EXPECT_EQ(shade.y + shade.height, t->ScreenSize().y) << "the failure's shade reaches the top edge";
}

// 390x844 and 430x932 points at ratios 2 and 3, with a notch's and a home
// indicator's insets; a square window with insets on every side.
const Phone kPhones[] = {
    {"NotchAtRatio2", {780, 1688}, {94, 0, 68, 0}},
    {"NotchAtRatio3", {1290, 2796}, {177, 0, 102, 0}},
    {"InsetOnEverySide", {700, 700}, {60, 40, 50, 30}},
};
INSTANTIATE_TEST_SUITE_P(Phones, SafeArea, testing::ValuesIn(kPhones), [](const auto& info) {
    return std::string(info.param.name);
});

TEST(SafeAreaLayout, InsetsMoveWhatIsPlacedButNotWhatSpansTheScreen) {
    testing_support::TestEngine t{{540, 960}};
    SceneObject& root = t->AppScene().CreateObject("UI");
    root.AddComponent<UiCanvas>();
    SceneObject& backdrop = root.AddChild("Backdrop");
    auto& full = backdrop.AddComponent<UiRect>();
    full.anchorMin = {0, 0};
    full.anchorMax = {1, 1};
    full.size = {0, 0};
    SceneObject& top = backdrop.AddChild("TopButton");
    auto& r = top.AddComponent<UiRect>();
    r.anchorMin = r.anchorMax = r.pivot = {0.5f, 1};
    r.size = {100, 50};
    SceneObject& inner = top.AddChild("Inner");
    inner.AddComponent<UiRect>().size = {10, 10};

    const ScreenRect before = UiSystem::RectOf(top, {540, 960}), innerBefore = UiSystem::RectOf(inner, {540, 960});
    InsetsFor insets({40, 0, 0, 0});
    const ScreenRect after = UiSystem::RectOf(top, {540, 960}), innerAfter = UiSystem::RectOf(inner, {540, 960});
    const ScreenRect whole = UiSystem::RectOf(backdrop, {540, 960});
    EXPECT_EQ(before.y + before.height, 960);
    EXPECT_EQ(after.y + after.height, 920) << "the button hangs from the inset, not the edge";
    EXPECT_FLOAT_EQ(innerBefore.Center().y, before.Center().y);
    EXPECT_FLOAT_EQ(innerAfter.Center().y, after.Center().y) << "its children move with it";
    EXPECT_EQ(whole.height, 960) << "the backdrop still covers the screen";
    // 920 of 960 pixels left: the canvas scales down to fit them.
    EXPECT_FLOAT_EQ(UiSystem::CanvasScale({540, 960}), 920.f / 960.f);
    EXPECT_FLOAT_EQ(after.width, 100 * 920.f / 960.f);
}

}  // namespace
