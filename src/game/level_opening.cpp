#include "game/level_opening.h"

#include <algorithm>
#include <string>

#include "game/game_controller.h"
#include "keys/preference_keys.h"
#include "platform/engine/engine.h"

namespace {

void ClearStoredNote(platform::Preferences& prefs) {
    if (prefs.GetInt(keys::OpeningOwed) != 0) prefs.SetInt(keys::OpeningOwed, 0);
}

}  // namespace

void LevelOpening::NoteFinishedGem(platform::Preferences& prefs, int qualityPercent, int payout) {
    _lastQuality = std::clamp(qualityPercent, 0, 100);
    _lastPayout = payout;
    prefs.SetInts({{keys::OpeningOwed, 1}, {keys::OpeningQuality, _lastQuality}, {keys::OpeningPayout, payout}});
}

void LevelOpening::Forget() {
    _lastQuality = -1;
    _held = false;
}

void LevelOpening::HoldForTheNextBuild() { _held = true; }

void LevelOpening::AtLaunch(platform::Preferences& prefs, bool betweenLevels) {
    if (prefs.GetInt(keys::OpeningOwed) == 0) return;
    if (!betweenLevels) {
        ClearStoredNote(prefs);
        return;
    }
    // Stays stored until shown: the new build may itself be replaced before.
    _lastQuality = std::clamp(prefs.GetInt(keys::OpeningQuality), 0, 100);
    _lastPayout = prefs.GetInt(keys::OpeningPayout);
}

void LevelOpening::OnStart() {
    _showing = _lastQuality >= 0;
    _age = 0;
    if (title) _titleSize = title->fontSize;
    if (_held) {  // for this opening only, should the reload not come
        _held = false;
        _showing = false;
        return;
    }
    // A level opening plainly (a restart, a fresh launch) owes nothing to a
    // reload that may come with it.
    if (!_showing) {
        ClearStoredNote(Runtime().Prefs());
        return;
    }
    int level = GameController::Instance ? GameController::Instance->GetCurrentLevel() : 1;
    if (title) title->text = "LEVEL " + std::to_string(level);
    if (detail)
        detail->text = "Last gem " + std::to_string(_lastQuality) + "%  +" + std::to_string(_lastPayout);
    Forget();  // once: a restart of this level opens plainly
    if (banner) banner->Show();
}

void LevelOpening::OnFrame() {
    if (!_showing) return;
    _age += Runtime().GetTime().FrameDuration();
    float end = growSeconds + holdSeconds + fadeSeconds;
    if (_age >= end) {
        Done();
        return;
    }
    // Grows from 60% with a small overshoot, then fades.
    float grow = growSeconds > 0 ? std::min(_age / growSeconds, 1.f) : 1.f;
    float scale = 0.6f + 0.4f * grow + 0.12f * grow * (1.f - grow) * 4.f;
    if (title) title->fontSize = _titleSize * scale;
    float out = _age - growSeconds - holdSeconds;
    if (fade) fade->alpha = out > 0 && fadeSeconds > 0 ? std::max(0.f, 1.f - out / fadeSeconds) : std::min(1.f, grow * 1.5f);
}

void LevelOpening::Done() {
    _showing = false;
    if (banner) banner->Hide();
    ClearStoredNote(Runtime().Prefs());  // seen whole: a reload now opens plainly
}
