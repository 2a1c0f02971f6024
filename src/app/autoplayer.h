// The built-in player behind `glintora --autoplay N`: it plays N whole levels
// the way a person does, with nothing but pointer events queued in window
// pixels (drags that turn the stone, taps on the buttons where the layout
// puts them, rubbing over the gem), and prints one JSON line per level.
// It reads the game's state to decide what to do next; it never calls into
// the game or changes a field. It grinds carefully: each turn is the one that
// brings the stone nearest the gem's success threshold in one cut, so the
// target is nicked as few times as it can be. Whenever
// the shop button shows its badge it visits the shop, buys a machine, makes
// it current and closes the shop again.
#pragma once

#include <deque>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/scene/lifetime.h"
#include "platform/graphics/mesh.h"
#include "platform/math/quaternion.h"

class GameController;

namespace app {

class Autoplayer {
public:
    // Game time a level (or the way to the first one) may take before the
    // player gives up with exit code 1.
    static constexpr double kLevelLimitSeconds = 600;

    // Lines go to `out`, the reason for giving up to `err`.
    Autoplayer(int levels, std::ostream& out, std::ostream& err, double levelLimitSeconds = kLevelLimitSeconds);

    // The per-frame hook of both runtimes: looks at the game and queues this
    // frame's pointer events; asks the engine to quit when done or stuck.
    void BeforeFrame(platform::Engine& engine);

    int LevelsPlayed() const { return _levelsPlayed; }
    // What it is doing now: "grinding", "polishing", ... (for the frame figures).
    const char* StepNow() const { return StepName(_step); }

private:
    enum class Step { Loading, Consent, Grinding, Shop, Polishing, Selling, RatingPopup };
    static const char* StepName(Step s);

    using Frame = std::vector<platform::PointerEvent>;

    void OnSceneLoaded(platform::Engine& engine);
    void PlayLoading(platform::Engine& engine, platform::Scene& scene);
    void PlayLevel(platform::Engine& engine);
    void PlaySelling(platform::Engine& engine, GameController& gc, double now);
    void NotePayout(platform::Engine& engine);
    void PlayGrinding(platform::Engine& engine, GameController& gc, double now);
    void WatchCuts();
    void PlayShop(platform::Engine& engine);
    std::string OwnedList(platform::Engine& engine) const;
    void Rub(platform::Engine& engine);
    void Tap(platform::Engine& engine, const platform::SceneObject& widget);
    void TurnAndRelease(platform::Engine& engine);
    float ChooseSweep(const GameController& gc);
    float PredictedMeasure(const GameController& gc, float sweepDegrees) const;
    void ReleasePointer();
    void Queue(platform::Engine& engine, const Frame& frame);
    void Finish(platform::Engine& engine);
    void GiveUp(platform::Engine& engine);
    double Now(platform::Engine& engine) const;

    int _levels;
    double _limit;
    std::ostream& _out;
    std::ostream& _err;

    // What is under way.
    std::deque<Frame> _gesture;  // pointer events still to send, one entry per frame
    bool _held = false;          // the last event sent left the pointer down
    platform::Vector2 _last{};   // where it is, in screen pixels (y up)
    Step _step = Step::Loading;
    int _loadsSeen = 0;
    double _lastAction = -1;     // when the last gesture or tap ended

    // The level being played.
    int _levelsPlayed = 0;
    int _level = 0;              // 0: not read yet
    int _gem = -1;
    int _cuts = 0;
    int _replays = 0;
    double _levelStart = 0;
    bool _polishTapped = false;
    int _turns = 0;
    platform::Quaternion _turnFrom{};  // the stone's turn before the last drag
    float _turnSweep = 0;              // that drag's sweep, 0: none to learn from
    float _turnGain = 0;               // degrees of turn per degree of sweep, 0: not learnt
    long long _rubFrames = 0;
    bool _paid = false;
    bool _tookCash = false;      // the take button was pressed in this scene
    int _spent = 0;              // coins paid in the shop during the level
    int _shopMoneyBefore = -1;   // balance before the unlock under way, -1: none
    int _shopMaskBefore = 0;     // ownership before it
    int _boughtId = -1;          // the machine it brought, until it is current
    bool _boughtThisVisit = false;
    int _moneyBefore = 0;
    int _payout = 0;
    int _balance = 0;
    float _cutQuality = 0;
    double _sellSince = -1;
    platform::Ref<platform::SceneObject> _stone;
    std::weak_ptr<platform::Mesh> _stoneMesh;
    bool _done = false;
};

}  // namespace app
