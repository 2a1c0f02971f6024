#include "app/autoplayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "content/scenes.h"
#include "game/game_controller.h"
#include "keys/preference_keys.h"
#include "platform/engine/scene/camera.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "screens/loading.h"
#include "screens/rating_popup_controller.h"
#include "shop/polish_shop_controller.h"

namespace app {

using namespace platform;

namespace {

// The stone hangs at this height when it is at rest above the grinder.
constexpr float kRestHeight = 2.91f;
// Turns between cuts, in degrees; varied so that every side meets the grinder.
constexpr float kSweeps[] = {90, 70, 110, 80, 100, 65, 120, 75, 95, 85};
// How long the bars of the sell step are left to fill before taking the cash.
constexpr double kSellWait = 1.5;

bool Shown(const SceneObject* o) { return o && !o->IsDestroyed() && o->ActiveInHierarchy(); }

bool SameMesh(const std::weak_ptr<Mesh>& a, const std::shared_ptr<Mesh>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

// A point the pointer may press or release on without a widget catching it.
bool FreeOfUi(Engine& engine, Vector2 p) {
    Vector2 screen = engine.ScreenSize();
    if (p.x < 2 || p.y < 2 || p.x > screen.x - 2 || p.y > screen.y - 2) return false;
    return engine.Ui().TopmostAt(engine.Scenes(), p, screen) == nullptr;
}

// The screen rectangle covered by an object's mesh bounds, or an empty one.
ScreenRect ProjectedBounds(Engine& engine, const SceneObject& o) {
    auto* mc = o.GetComponent<MeshComponent>();
    Camera* cam = engine.MainCamera();
    if (!mc || !mc->mesh || !cam) return {};
    const Bounds& b = mc->mesh->GetBounds();
    Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (int i = 0; i < 8; ++i) {
        Vector3 corner{(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z};
        Vector3 s = cam->WorldToScreenPoint(o.TransformPoint(corner), engine.ScreenSize());
        if (s.z <= 0) return {};  // behind the camera
        lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
        hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace

Autoplayer::Autoplayer(int levels, std::ostream& out, std::ostream& err, double levelLimitSeconds)
    : _levels(levels), _limit(levelLimitSeconds), _out(out), _err(err) {}

const char* Autoplayer::StepName(Step s) {
    switch (s) {
        case Step::Loading: return "loading";
        case Step::Consent: return "consent";
        case Step::Grinding: return "grinding";
        case Step::Shop: return "shop";
        case Step::Polishing: return "polishing";
        case Step::Selling: return "selling";
        case Step::RatingPopup: return "rating popup";
    }
    return "unknown";
}

double Autoplayer::Now(Engine& engine) const { return engine.GetTime().NowPrecise(); }

void Autoplayer::BeforeFrame(Engine& engine) {
    if (_done) return;
    if (engine.SceneLoadCount() != _loadsSeen) {
        _loadsSeen = engine.SceneLoadCount();
        OnSceneLoaded(engine);
        if (_done) return;
    }
    if (Now(engine) - _levelStart > _limit) {
        GiveUp(engine);
        return;
    }
    if (!_gesture.empty()) {
        Queue(engine, _gesture.front());
        _gesture.pop_front();
        if (_gesture.empty()) _lastAction = Now(engine);
        return;
    }
    Scene* scene = engine.ActiveScene();
    if (!scene) return;
    if (scene->Name() == content::kGameScene)
        PlayLevel(engine);
    else
        PlayLoading(engine, *scene);
}

void Autoplayer::OnSceneLoaded(Engine& engine) {
    // Whatever was under way belonged to the scene that is gone.
    _gesture.clear();
    ReleasePointer();
    _stone.Reset();
    _stoneMesh.reset();
    // The game's last level number stays as it is at the payout (the game
    // saturates it), so there the reload that follows the take button is
    // what shows the level was paid.
    if (_tookCash && !_paid) NotePayout(engine);
    _tookCash = false;
    _polishTapped = false;
    _sellSince = -1;
    _rubFrames = 0;
    _shopMoneyBefore = -1;
    _boughtId = -1;
    _lastAction = Now(engine);

    Scene* scene = engine.ActiveScene();
    if (!scene || scene->Name() != content::kGameScene) return;
    if (_paid) {
        // The level ended with its payout: report it; the next one begins now.
        char line[512];
        std::snprintf(line, sizeof line,
                      "{\"level\": %d, \"gem\": %d, \"cuts\": %d, \"cut_quality\": %.4f, \"payout\": %d, "
                      "\"balance\": %d, \"machine\": %d, \"owned\": [%s], \"spent\": %d, \"failures\": %d, "
                      "\"seconds\": %.2f}",
                      _level, _gem, _cuts, static_cast<double>(_cutQuality), _payout, _balance,
                      engine.Prefs().GetInt(keys::CurMachineId), OwnedList(engine).c_str(), _spent, _replays,
                      Now(engine) - _levelStart);
        _out << line << std::endl;
        ++_levelsPlayed;
        if (_levelsPlayed >= _levels) {
            Finish(engine);
            return;
        }
        _paid = false;
        _spent = 0;
        _level = 0;
        _gem = -1;
        _replays = 0;
        _levelStart = Now(engine);
    } else if (_level != 0) {
        ++_replays;  // the same level again after a failure; its clock keeps running
    } else {
        _levelStart = Now(engine);  // the first level, after the loading screen
    }
    _cuts = 0;  // the cuts reported are those of the gem that is sold
    _step = Step::Grinding;
}

void Autoplayer::PlayLoading(Engine& engine, Scene& scene) {
    Loading* loading = nullptr;
    for (auto& root : scene.Roots())
        if (auto found = root->GetComponentsInChildren<Loading>(); !found.empty()) {
            loading = found.front();
            break;
        }
    if (!loading) return;
    if (!Shown(loading->policy)) {
        _step = Step::Loading;  // the bar fills by itself
        return;
    }
    _step = Step::Consent;
    if (Now(engine) - _lastAction < 0.3) return;
    if (loading->toggle && !loading->toggle->IsOn())
        Tap(engine, loading->toggle->Object());
    else if (loading->playButton && loading->playButton->interactable && Shown(&loading->playButton->Object()))
        Tap(engine, loading->playButton->Object());
}

void Autoplayer::PlayLevel(Engine& engine) {
    GameController* gc = GameController::Instance.Get();
    if (!gc || !gc->stone) return;  // the level is still being set up
    Preferences& prefs = engine.Prefs();
    if (_level == 0) {
        _level = prefs.GetInt(keys::CurrentLevel);
        _gem = GameController::CurGemIndex;
    }
    WatchCuts();
    const double now = Now(engine);

    if (gc->RatingScreenGO && Shown(&gc->RatingScreenGO->Object())) {
        _step = Step::RatingPopup;
        if (now - _lastAction > 0.5 && gc->RatingScreenGO->CloseButton)
            Tap(engine, gc->RatingScreenGO->CloseButton->Object());
        return;
    }

    if (gc->shopOpened) {
        _step = Step::Shop;
        PlayShop(engine);
        return;
    }

    if (gc->IsSellStep()) {
        PlaySelling(engine, *gc, now);
        return;
    }

    bool polishing = std::any_of(gc->polishObjects.begin(), gc->polishObjects.end(), Shown);
    if (polishing) {
        _step = Step::Polishing;
        Rub(engine);
        return;
    }

    _step = Step::Grinding;
    PlayGrinding(engine, *gc, now);
}

void Autoplayer::PlaySelling(Engine& engine, GameController& gc, double now) {
    Preferences& prefs = engine.Prefs();
    if (_step != Step::Selling) {
        _step = Step::Selling;
        _sellSince = now;
        _cutQuality = gc.CutQualityValue();
        ReleasePointer();
        return;
    }
    if (_paid) return;  // the count-up and the reload follow by themselves
    // Taking the cash advances the stored level number at once.
    if (prefs.GetInt(keys::CurrentLevel) > _level) {
        NotePayout(engine);
        return;
    }
    UiButton* take = gc.takeCashButton;
    if (take && take->interactable && Shown(&take->Object()) && now - _sellSince >= kSellWait &&
        now - _lastAction > 1.0) {
        _moneyBefore = prefs.GetInt(GameController::PrefsKeyPlayerMoney);
        Tap(engine, take->Object());
        _tookCash = true;
    }
}

void Autoplayer::NotePayout(Engine& engine) {
    _paid = true;
    _balance = engine.Prefs().GetInt(GameController::PrefsKeyPlayerMoney);
    _payout = _balance - _moneyBefore;
}

void Autoplayer::PlayGrinding(Engine& engine, GameController& gc, double now) {
    if (Shown(gc.FailScreenGO)) {
        if (gc.FailReplayButton && now - _lastAction > 0.5) Tap(engine, gc.FailReplayButton->Object());
        return;
    }
    if (gc.polishButton && Shown(&gc.polishButton->Object())) {
        // The polishing step begins half a second after the tap; tap again
        // only if it has clearly not come.
        if (!_polishTapped || now - _lastAction > 3.0) {
            _polishTapped = true;
            Tap(engine, gc.polishButton->Object());
        }
        return;
    }
    bool atRest = gc.stone->LocalPosition().y >= kRestHeight - 1e-4f && !GameController::MoveToGrinder;
    // The badge says a new machine is affordable: off to the shop.
    if (atRest && Shown(gc.NewPolishMachineIco) && gc.PolishShopBtn && Shown(&gc.PolishShopBtn->Object())) {
        if (now - _lastAction > 0.25) {
            _boughtThisVisit = false;
            Tap(engine, gc.PolishShopBtn->Object());
        }
        return;
    }
    if (atRest && now - _lastAction > 0.25) TurnAndRelease(engine);
}

void Autoplayer::PlayShop(Engine& engine) {
    GameController* gc = GameController::Instance.Get();
    PolishShopController* shop = gc ? gc->PolishShopC : nullptr;
    if (!shop || shop->IsUnlocking()) return;  // the roulette is playing
    Preferences& prefs = engine.Prefs();
    if (_shopMoneyBefore >= 0) {
        // The unlock has landed: what it cost and which machine it brought.
        _spent += _shopMoneyBefore - prefs.GetInt(keys::PlayerMoney);
        const int gained = (prefs.GetInt(keys::OpenedMachinesIds) & 0xff) & ~_shopMaskBefore;
        for (int id = 0; id < 8; ++id)
            if (gained & (1 << id)) _boughtId = id;
        _shopMoneyBefore = -1;
    }
    if (Now(engine) - _lastAction < 0.3) return;
    if (_boughtId >= 0 && prefs.GetInt(keys::CurMachineId) != _boughtId) {
        // The last machine comes without a roulette and is not made current:
        // choose it in its cell.
        for (PolishShopMachineElem* cell : shop->polishElemList)
            if (cell->Id == _boughtId && cell->OpenedButton && Shown(&cell->OpenedButton->Object())) {
                Tap(engine, cell->OpenedButton->Object());
                return;
            }
    }
    _boughtId = -1;
    UiButton* unlock = shop->OpenNewRandomBtn;
    if (!_boughtThisVisit && unlock && unlock->interactable && Shown(&unlock->Object())) {
        _boughtThisVisit = true;
        _shopMoneyBefore = prefs.GetInt(keys::PlayerMoney);
        _shopMaskBefore = prefs.GetInt(keys::OpenedMachinesIds) & 0xff;
        Tap(engine, unlock->Object());
        return;
    }
    if (shop->CloseShopBtn) Tap(engine, shop->CloseShopBtn->Object());
}

std::string Autoplayer::OwnedList(Engine& engine) const {
    // Ownership as the shop reads it: the low 8 bits, machine 0 when none.
    int mask = engine.Prefs().GetInt(keys::OpenedMachinesIds) & 0xff;
    if (mask == 0) mask = 1;
    std::string out;
    for (int id = 0; id < 8; ++id)
        if (mask & (1 << id)) out += (out.empty() ? "" : ", ") + std::to_string(id);
    return out;
}

void Autoplayer::WatchCuts() {
    GameController* gc = GameController::Instance.Get();
    SceneObject* stone = gc ? gc->stone : nullptr;
    auto* drawn = stone ? stone->GetComponent<MeshComponent>() : nullptr;
    if (_stone.Get() != stone) {
        _stone = stone;
        _stoneMesh = drawn ? drawn->mesh : nullptr;
        return;
    }
    if (!drawn || !drawn->mesh) return;  // the rough stone is gone for polishing
    // Every cut gives the stone a new mesh.
    if (!SameMesh(_stoneMesh, drawn->mesh)) {
        ++_cuts;
        _stoneMesh = drawn->mesh;
    }
}

void Autoplayer::TurnAndRelease(Engine& engine) {
    GameController* gc = GameController::Instance.Get();
    Camera* cam = engine.MainCamera();
    if (!gc || !gc->stone || !cam) return;
    const Vector2 screen = engine.ScreenSize();
    Vector3 c = cam->WorldToScreenPoint(gc->stone->Position(), screen);
    // A drag of one screen width turns the stone by 180 degrees, so an arc of
    // this radius round the stone turns it by about the arc's own angle.
    const float r = screen.x / std::numbers::pi_v<float>;
    auto at = [&](float degrees) {
        float a = degrees * std::numbers::pi_v<float> / 180.f;
        return Vector2{c.x + r * std::cos(a), c.y + r * std::sin(a)};
    };
    const float sweep = ChooseSweep(*gc);
    ++_turns;
    _turnFrom = gc->stone->Rotation();
    _turnSweep = sweep;
    float start = 90;
    for (int k = 0; k < 12 && !FreeOfUi(engine, at(start)); ++k) start += 30;
    float end = start - sweep;  // clockwise on screen
    for (int k = 0; k < 12 && !FreeOfUi(engine, at(end)); ++k) end -= 10;
    if (!FreeOfUi(engine, at(start)) || !FreeOfUi(engine, at(end))) return;  // nowhere to drag

    const int steps = std::max(8, static_cast<int>(std::fabs(end - start) / 5.f));
    _gesture.push_back({{PointerAction::Down, at(start).x, at(start).y}});
    for (int i = 1; i <= steps; ++i) {
        Vector2 p = at(start + (end - start) * static_cast<float>(i) / static_cast<float>(steps));
        _gesture.push_back({{PointerAction::Move, p.x, p.y}});
    }
    _gesture.push_back({{PointerAction::Up, at(end).x, at(end).y}});
}

float Autoplayer::PredictedMeasure(const GameController& gc, float degrees) const {
    auto* stoneMesh = gc.stone->GetComponent<MeshComponent>();
    auto* cleanMesh = gc.stoneReference ? gc.stoneReference->GetComponent<MeshComponent>() : nullptr;
    if (!stoneMesh || !stoneMesh->mesh || !cleanMesh || !cleanMesh->mesh) return 0;
    // The stone turns about the world's z axis through its own origin; the
    // grinder then takes away everything below the target's lowest point.
    const Vector3 pivot = gc.stone->Position();
    const Quaternion turn = Quaternion::AngleAxis(degrees * _turnGain, {0, 0, 1});
    float lowest = 1e9f;
    for (const Vector3& v : cleanMesh->mesh->Positions())
        lowest = std::min(lowest, (turn * (gc.stoneReference->TransformPoint(v) - pivot)).y);
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const Vector3& v : stoneMesh->mesh->Positions()) {
        if ((turn * (gc.stone->TransformPoint(v) - pivot)).y < lowest) continue;
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    return hi.x < lo.x ? 0 : (hi - lo).SquaredLength();
}

float Autoplayer::ChooseSweep(const GameController& gc) {
    // What the last drag really turned the stone by teaches how drags map
    // onto turns (sense and size) on this screen.
    if (_turnSweep != 0) {
        const Quaternion d = gc.stone->Rotation() * _turnFrom.Inverse();
        float turned = 2.f * std::atan2(d.z, d.w) * 180.f / std::numbers::pi_v<float>;
        if (turned > 180.f) turned -= 360.f;
        if (turned < -180.f) turned += 360.f;
        const float gain = turned / _turnSweep;
        if (std::fabs(gain) > 0.3f && std::fabs(gain) < 3.f) _turnGain = gain;
        _turnSweep = 0;
    }
    const float fallback = kSweeps[static_cast<std::size_t>(_turns) % std::size(kSweeps)];
    if (_turnGain == 0) return fallback;  // nothing learnt yet
    // Careful grinding: every cut nicks the target a little, so take the
    // turn that brings the stone closest to this gem's success threshold in
    // one cut, and so the fewest cuts before it.
    float best = fallback, bestMeasure = PredictedMeasure(gc, fallback);
    for (float sweep = 30; sweep <= 150; sweep += 15) {
        const float m = PredictedMeasure(gc, sweep);
        if (m > 0 && m < bestMeasure) {
            best = sweep;
            bestMeasure = m;
        }
    }
    return best;
}

void Autoplayer::Rub(Engine& engine) {
    GameController* gc = GameController::Instance.Get();
    if (!gc || !gc->stoneReference) return;
    ScreenRect box = ProjectedBounds(engine, *gc->stoneReference);
    if (box.width <= 1 || box.height <= 1) return;
    // Back and forth over the middle of the gem, on a path that does not
    // repeat, while the gem spins underneath.
    const double t = static_cast<double>(_rubFrames++) / 60.0;
    const Vector2 mid = box.Center();
    Vector2 p{mid.x + 0.35f * box.width * static_cast<float>(std::sin(2 * std::numbers::pi * 0.9 * t)),
              mid.y + 0.35f * box.height * static_cast<float>(std::sin(2 * std::numbers::pi * 0.37 * t + 0.5))};
    if (_held) {
        Queue(engine, {{PointerAction::Move, p.x, p.y}});
    } else if (FreeOfUi(engine, p)) {
        Queue(engine, {{PointerAction::Down, p.x, p.y}});
    }
}

void Autoplayer::Tap(Engine& engine, const SceneObject& widget) {
    ScreenRect r = UiSystem::RectOf(widget, engine.ScreenSize());
    if (r.width <= 0 || r.height <= 0) return;
    Vector2 c = r.Center();
    _gesture.push_back({{PointerAction::Down, c.x, c.y}});
    _gesture.push_back({{PointerAction::Up, c.x, c.y}});
}

void Autoplayer::ReleasePointer() {
    if (_held) _gesture.push_front({{PointerAction::Up, _last.x, _last.y}});
}

void Autoplayer::Queue(Engine& engine, const Frame& frame) {
    // Events are planned in screen pixels (y up); the input layer takes
    // window pixels (y down).
    const float height = engine.ScreenSize().y;
    for (const PointerEvent& e : frame) {
        engine.GetInput().Queue({e.action, e.x, height - e.y});
        _last = {e.x, e.y};
        if (e.action == PointerAction::Down) _held = true;
        if (e.action == PointerAction::Up) _held = false;
    }
}

void Autoplayer::Finish(Engine& engine) {
    _done = true;
    engine.RequestQuit(0);
}

void Autoplayer::GiveUp(Engine& engine) {
    _err << "glintora: autoplay: stuck in the " << StepName(_step) << " step: level "
         << (_level > 0 ? _level : engine.Prefs().GetInt(keys::CurrentLevel) > 0 ? engine.Prefs().GetInt(keys::CurrentLevel) : 1)
         << " was not finished within " << _limit << " s of game time";
    if (_replays > 0) _err << " (" << _replays << " replays after failures)";
    _err << "\n";
    _done = true;
    engine.RequestQuit(1);
}

}  // namespace app
