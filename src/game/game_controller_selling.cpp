// The sell step: quality bars, the payout, the count-up of the balance and
// the hand-over to the next level (the rating popup or a reload).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "game/game_controller.h"
#include "keys/preference_keys.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "screens/rating_popup_controller.h"
#include "statistics/statistic.h"

using namespace platform;

namespace {

// Label texts this step writes itself, read back as numbers; anything else reads 0.
int ParseLabel(const UiLabel* label) {
    if (!label) return 0;
    int v = 0;
    const std::string& t = label->text;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() ? v : 0;
}

UiLabel* MoneyLabelOf(UiSlider* slider) {
    if (!slider) return nullptr;
    SceneObject* money = slider->Object().FindChild("Money");
    return money ? money->GetComponent<UiLabel>() : nullptr;
}

// Moves a bar the fraction f of its remaining way to `target`.
float Approach(UiSlider* bar, float target, float t) {
    if (!bar) return 0;
    float f = target > 0 ? Clamp01(t / target) : 1.f;
    bar->SetValue(bar->Value() + (target - bar->Value()) * f);
    return bar->Value();
}

// Coins and levels stop at the largest stored value instead of wrapping.
int SaturatingAdd(int a, int b) {
    long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string Percent(float value) { return std::to_string(static_cast<int>(std::ceil(value * 100.f))) + "%"; }

}  // namespace

void GameController::InitSellStep() {
    MoveToGrinder = false;
    Statistics::Statistic::SendEvent(Statistic::GroupMain, Statistic::FinishStepStart);
    Statistic::incrNewbieStat(Statistic::appFinishStep, GetCurrentLevel());

    if (stoneReference)
        if (auto* r = stoneReference->GetComponent<MeshRenderer>())
            if (Material* m = r->InstanceMaterial(0)) {
                m->SetFloat("_Metallic", 0.5f);
                m->SetFloat("_Glossiness", 0.5f);
            }

    if (headerText) headerText->Object().Hide();
    if (moneyText) {
        moneyText->text = std::to_string(Runtime().Prefs().GetInt(PrefsKeyPlayerMoney));
        moneyText->Object().Show();
    }
    if (restartButton) restartButton->Object().Hide();
    if (vibroButton) vibroButton->Object().Hide();

    if (stoneSpawn)
        if (auto* anim = stoneSpawn->GetComponent<Animator>()) {
            anim->SetEnabled(true);
            anim->SetTrigger("ScaleOut");
        }

    _isSellStep = true;
    for (SceneObject* o : polishObjects)
        if (o) o->Hide();
    for (SceneObject* o : sellObjects)
        if (o) o->Show();

    for (UiSlider* s : {purityQualitySlider, cutQualitySlider, colorQualitySlider})
        if (s) s->SetValue(0);
    if (stone) stone->SetLocalPosition(_sellStonePos);
    // The camera stays where polishing left it; only the close-up lens goes,
    // so the sell step's set is seen as the scene made it.
    if (Camera* cam = Runtime().MainCamera()) cam->horizontalFieldOfView = _cameraSceneFieldOfView;
    if (GlowPS) GlowPS->SetLocalPosition({1.34f, 3.4f, 1.5f});

    SetQualityProgress();
    _sellStepBegan = Runtime().GetTime().Now();
    _payoutSettled = false;
    if (takeCashButton && !_cashTaken) takeCashButton->interactable = false;
    _animateQuality = true;
    if (GlowPS) GlowPS->Show();
    if (ConfettiPS) ConfettiPS->Show();
}

void GameController::SetQualityProgress() {
    _qualityProgress = {};
    // Element 0 is the colour bar's target: shown, but not paid for.
    _qualityProgress[0] = Runtime().GetRandom().Range(0.5f, 1.f);
    _qualityProgress[2] = Runtime().GetRandom().Range(0.7f, 1.f);
}

void GameController::HandleQuality() {
    if (!_animateQuality) return;
    const float now = Runtime().GetTime().Now();
    float t = (now - _startTime) * _qualityAnimSpeed;
    if (_isSellStep && !_payoutSettled && now - _sellStepBegan >= _takeCashDelay) {
        // The bars stand at their targets from here on, so the payout shown
        // (and paid) no longer depends on when TAKE is pressed.
        if (cutQualitySlider) cutQualitySlider->SetValue(_cutQualityValue);
        if (purityQualitySlider) purityQualitySlider->SetValue(_qualityProgress[2]);
        if (colorQualitySlider) colorQualitySlider->SetValue(_qualityProgress[0]);
        _payoutSettled = true;
        if (takeCashButton && !_cashTaken) takeCashButton->interactable = true;
    }

    float cut = Approach(cutQualitySlider, _cutQualityValue, t);
    int payout = static_cast<int>(cut * _moneyMultiplier);
    if (UiLabel* l = MoneyLabelOf(cutQualitySlider)) l->text = Percent(cut);

    float purity = Approach(purityQualitySlider, _qualityProgress[2], t);
    payout += static_cast<int>(purity * _moneyMultiplier);
    if (UiLabel* l = MoneyLabelOf(purityQualitySlider)) l->text = Percent(purity);

    // The colour bar fills towards its own draw; the payout is cut and purity only.
    float color = Approach(colorQualitySlider, _qualityProgress[0], t);
    if (UiLabel* l = MoneyLabelOf(colorQualitySlider)) l->text = Percent(color);

    auto& prefs = Runtime().Prefs();
    // A first sale finds no balance yet: it is written as zero.
    if (!prefs.HasKey(PrefsKeyPlayerMoney)) prefs.SetInt(PrefsKeyPlayerMoney, 0);
    // While the count-up runs its value is the balance on show, in the frame
    // of the press too (the press comes before this frame's work).
    if (moneyText && !_countingUp) moneyText->text = std::to_string(prefs.GetInt(PrefsKeyPlayerMoney));
    if (buttonMoneyValue) buttonMoneyValue->text = std::to_string(payout);
}

void GameController::TurnSellRefStone() {
    if (!_sellRefStone || !stone) return;
    Vector3 own = _sellRefStone->LocalEulerAngles();
    _sellRefStone->SetLocalEulerAngles({own.x, stone->LocalEulerAngles().y, own.z});
}

void GameController::OnTakeCashButtonClick() {
    if (_cashTaken || !_payoutSettled) return;
    _cashTaken = true;
    int payout = ParseLabel(buttonMoneyValue);
    auto& prefs = Runtime().Prefs();
    int level = GetCurrentLevel();
    // Balance, level and next gem are one result: stored together, so a kill
    // before this replays the same gem at the same level and one after it
    // never pays this level again.
    prefs.SetInts({{PrefsKeyPlayerMoney, SaturatingAdd(prefs.GetInt(PrefsKeyPlayerMoney), payout)},
                   {keys::CurrentLevel, SaturatingAdd(level, 1)},
                   {keys::CurGem, _levelGem + 1}});
    Statistics::Statistic::SendEvent(Statistic::GroupGameDeep, Statistics::EventDict{{Statistic::GameDeep, level}});
    Statistics::Statistic::SendEvent("fs_level", Statistics::EventDict{{"fs_level", level}},
                                     {Statistics::ServiceType::AttributionService});
    StartRoutine(AnimateMoney());
}

Routine GameController::AnimateMoney() {
    int moneyToIncrease = ParseLabel(moneyText);
    int realMoney = Runtime().Prefs().GetInt(PrefsKeyPlayerMoney);
    _countingUp = true;
    while (true) {
        if (moneyToIncrease >= realMoney) {
            if (moneyText) moneyText->text = std::to_string(realMoney);
            _countingUp = false;
            EndDecision();
            co_return;
        }
        moneyToIncrease = static_cast<int>(
            std::min<long long>(static_cast<long long>(moneyToIncrease) + _moneyIncreaseStep, realMoney));
        if (moneyText) moneyText->text = std::to_string(moneyToIncrease);
        co_await WaitSeconds{0.01f};
    }
}

void GameController::EndDecision() {
    // The popup is asked first, so its own event goes out at every payout.
    bool wants = RatingScreenGO && RatingScreenGO->NeedToView();
    if (wants && GetCurrentLevel() % 5 == 0) {
        RatingScreenGO->Object().Show();
        return;
    }
    StartRoutine(ReloadScene());
}

Routine GameController::ReloadScene() {
    co_await WaitSeconds{0.35f};
    Runtime().LoadScene("Release_Game");
}

void GameController::EnableWowPS() {
    if (wowPS) wowPS->Show();
}

void GameController::AnimateCoins() { StartRoutine(AnimateCoinsRoutine()); }

Routine GameController::AnimateCoinsRoutine() {
    co_await WaitSeconds{1.25f};
    long long value = ParseLabel(coinsCount);
    long long target = value + 10000;
    while (value < target) {
        value += 400;
        if (coinsCount) coinsCount->text = std::to_string(value);
        co_await WaitSeconds{0.01f};
    }
}
