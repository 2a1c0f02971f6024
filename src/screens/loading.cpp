/*
 * Moves the bar a little on every frame and, once it is nearly full, leads into the game scene, by
 * way of the consent panel while no agreement is stored. OnFrame drives this: it works on the bar
 * until _ready is set, and from then on reads the stored agreement each frame. The play button
 * stores that agreement, so both ways end in GoIntoTheGame.
 */
#include "screens/loading.h"

#include "keys/preference_keys.h"
#include "platform/engine/engine.h"
#include "platform/graphics/draw_ahead.h"
#include "statistics/statistic.h"

using namespace platform;

void Loading::OnStart() {
    // The renderer gets ready for the game while the bar fills.
    platform::DrawAhead::Shared().AskToPrepare();
    _startTime = Runtime().GetTime().Now();
    _fullProgress = 1;
    _ready = false;
    // OnFrame takes a value of exactly 0 as loading not yet begun and reports the start on it.
    if (progressBar) progressBar->SetValue(0);
    if (playButton) playButton->Object().Hide();
    if (policy) policy->Hide();
    if (playButton) playButton->Clicked().Join([this] { OnPlayButtonClick(); });
    if (toggle) toggle->ValueChanged().Join([this](bool on) { OnPolicyChanged(on); });
    if (linkText) linkText->Clicked().Join([this] { OnPolicyLinkClick(); });
}

void Loading::OnFrame() {
    if (!_ready) {
        float value = progressBar ? progressBar->Value() : 0.f;
        if (value == 0.f) {
            Statistics::Statistic::SendEvent(Statistic::GroupMain, Statistic::LoadingStart);
            Statistic::incrNewbieStat(Statistic::appOpen);
        }
        float t = (Runtime().GetTime().Now() - _startTime) * loadingSpeed / _fullProgress;
        // Each frame closes the share t of the gap that is left. At speed 0.05 a time difference
        // of 2 gives t = 0.1, so a bar at 0.5 moves to 0.55.
        value = value + (1.f - value) * Clamp01(t);
        if (progressBar) progressBar->SetValue(value);
        _ready = static_cast<double>(value) > 0.99;
        if (_ready) {
            Statistics::Statistic::SendEvent(Statistic::GroupMain, Statistic::LoadingSuccess);
            Statistic::incrNewbieStat(Statistic::appLoaded);
        }
        return;
    }
    if (Runtime().Prefs().GetInt(keys::PolicyAccepted) == 1) {
        GoIntoTheGame();
        return;
    }
    Statistic::incrNewbieStat(Statistic::appPolicyScreen);
    ShowPrivacyPolicy();
}

void Loading::ShowPrivacyPolicy() {
    if (loadingText) loadingText->Hide();
    if (progressBar) progressBar->Object().Hide();
    if (policy) policy->Show();
    if (playButton) playButton->Object().Show();
}

void Loading::OnPolicyChanged(bool isActive) {
    if (playButton) playButton->interactable = isActive;
}

void Loading::OnPolicyLinkClick() { Runtime().GetDevice().OpenUrl(privacyPolicyUrl); }

void Loading::OnPlayButtonClick() {
    // Stored before the attempt to leave: if the renderer is not settled yet, OnFrame finds the 1
    // and tries again on the next frame.
    Runtime().Prefs().SetInt(keys::PolicyAccepted, 1);
    GoIntoTheGame();  // or, while the renderer still gets ready, in a frame to come
    Statistic::incrNewbieStat(Statistic::appPolicyAccept);
}

// The game waits for the renderer to be ready for it, so its first frame
// finds every shader and picture in place.
void Loading::GoIntoTheGame() {
    if (platform::DrawAhead::Shared().Settled()) Runtime().LoadScene("Release_Game");
}
