/*
 * Runs the game frame by frame and controls when components are created, started, called and
 * freed. Step takes a snapshot of the live components for each pass: focus, start, physics, frame,
 * then delayed calls and routines, with UI input handled before physics. Destroyed objects are
 * freed and a waiting scene load is carried out only after those passes. The counters building_
 * and waking_ and the flag inFrame_ tell the other methods whether they may act at once or must
 * leave the work for later.
 */
#include "platform/engine/engine.h"

#include <exception>
#include <stdexcept>

#include "platform/system/callback_guard.h"
#include "platform/system/log.h"

namespace platform {
namespace {
// The engine constructed last. Each one remembers its predecessor and puts it back when destroyed,
// so nested engines must go in reverse order of construction.
Engine* g_current = nullptr;
}

Engine::Engine(EngineServices services, Vector2 screenSize, std::uint32_t seed)
    : services_(services), seed_(seed), random_(seed), screenSize_(screenSize), app_(std::make_unique<Scene>("Application")) {
    // frameEnd is not checked here because it is optional; Step tests it before the call.
    if (!services_.preferences || !services_.device || !services_.mail || !services_.analytics ||
        !services_.attribution || !services_.settings)
        throw std::invalid_argument("Engine: every service must be given");
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    // Scenes go first, while components can still reach the engine.
    active_.reset();
    app_.reset();
    g_current = previous_;
}

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

// Registering a name again replaces its builder.
void Engine::RegisterScene(std::string name, SceneBuilder builder) { builders_[std::move(name)] = std::move(builder); }

bool Engine::HasScene(std::string_view name) const { return builders_.find(name) != builders_.end(); }

void Engine::LoadScene(std::string_view name) {
    if (!HasScene(name)) {
        DebugWarning("no scene named \"" + std::string(name) + "\"");
        return;
    }
    // A load asked for while a scene is being built or woken would free the
    // objects still being worked on: it waits for the end of the frame.
    if (inFrame_ || building_ > 0 || waking_ > 0)
        pendingLoad_ = std::string(name);
    else
        DoLoadScene(std::string(name));
}

std::vector<Scene*> Engine::Scenes() {
    // The application scene comes first, so its components run before those of the active scene in
    // every pass over LiveComponents.
    std::vector<Scene*> s{app_.get()};
    if (active_) s.push_back(active_.get());
    return s;
}

void Engine::DoLoadScene(const std::string& name) {
    physics_.Reset();
    ui_.Reset();
    GetAudio().StopLoops();  // a loop belongs to the scene that started it
    active_.reset();  // the old scene's objects are destroyed first
    active_ = std::make_unique<Scene>(name);
    // While this is above zero, ComponentAttached and ObjectActivated do nothing, so no OnCreate
    // runs before the whole scene has been built.
    ++building_;
    try {
        builders_.at(name)(*active_);
    } catch (...) {
        --building_;
        throw;  // a scene that cannot be built is a set-up error: the caller reports it
    }
    --building_;
    // An OnCreate may ask for another scene; with waking_ raised that request is stored instead of
    // freeing the scene walked here.
    ++waking_;
    Scene* built = active_.get();
    // Goes by index and reads the size anew each time, since an OnCreate may add roots.
    for (std::size_t i = 0; i < built->Roots().size(); ++i) Awaken(*built->Roots()[i]);
    --waking_;
    ++loads_;
    if (onSceneLoaded) {
        ++waking_;
        GuardCallback("Engine", "onSceneLoaded", [&] { onSceneLoaded(*built); });
        --waking_;
    }
}

template <class F>
void Engine::Guarded(Component& c, const char* what, F&& f) {
    GuardCallback(c.TypeName(), what, std::forward<F>(f));
}

void Engine::ComponentAttached(Component& c) {
    if (building_ > 0) return;  // awakened when the build is done
    // On an inactive object OnCreate waits until Awaken reaches it through ObjectActivated.
    if (c.object_ && c.object_->ActiveInHierarchy() && !c.created_) {
        c.created_ = true;
        Guarded(c, "OnCreate", [&] { c.OnCreate(); });
    }
}

void Engine::Build(const std::function<void()>& fn) {
    ++building_;
    try {
        fn();
    } catch (...) {
        --building_;
        throw;
    }
    --building_;
    // Only the outermost of nested builds wakes anything. The walk covers both scenes in full, and
    // created_ keeps components made earlier from being created twice.
    if (building_ > 0) return;
    for (Scene* s : Scenes())
        for (std::size_t i = 0; i < s->Roots().size(); ++i) Awaken(*s->Roots()[i]);
}

void Engine::Awaken(SceneObject& root) {
    if (!root.ActiveInHierarchy()) return;
    ++waking_;
    // Lowers the counter on every way out, a throw included.
    struct Done {
        int& n;
        ~Done() { --n; }
    } done{waking_};
    // A copy of the pointers, because an OnCreate may attach components and so invalidate
    // iterators into the list. Those additions get their own OnCreate from ComponentAttached.
    std::vector<Component*> comps;
    for (auto& c : root.Components()) comps.push_back(c.get());
    for (Component* c : comps)
        if (!c->created_ && !c->destroyed_) {
            c->created_ = true;
            Guarded(*c, "OnCreate", [&] { c->OnCreate(); });
        }
    // Collected after the parent's callbacks, so children these added are visited as well. Parents
    // are thus created before their children.
    std::vector<SceneObject*> kids;
    for (auto& ch : root.Children()) kids.push_back(ch.get());
    for (SceneObject* ch : kids) Awaken(*ch);
}

void Engine::ObjectActivated(SceneObject& o) {
    if (building_ > 0) return;
    Awaken(o);
}

namespace {
void CollectLive(SceneObject& o, std::vector<Component*>& out) {
    // Checking the object's own flag is enough, as the walk never goes below an inactive parent.
    if (!o.ActiveSelf() || o.IsDestroyed()) return;
    for (auto& c : o.Components())
        if (!c->IsDestroyed() && c->Enabled() && c->IsCreated()) out.push_back(c.get());
    for (auto& ch : o.Children()) CollectLive(*ch, out);
}
}  // namespace

std::vector<Component*> Engine::LiveComponents() {
    std::vector<Component*> out;
    for (Scene* s : Scenes())
        for (auto& r : s->Roots()) CollectLive(*r, out);
    return out;
}

void Engine::Step(float dt) {
    // Everything the frame stores goes out in one commit at its end.
    Preferences& prefs = *services_.preferences;
    prefs.HoldWrites(true);
    // Also runs when a scene builder throws out of the load below, and otherwise only after
    // frameEnd, so what frameEnd stores is still in the commit.
    struct CommitAtEnd {
        Preferences& p;
        ~CommitAtEnd() {
            p.Commit();
            p.HoldWrites(false);
        }
    } commit{prefs};
    inFrame_ = true;
    clock_.BeginFrame(dt);
    input_.BeginFrame(screenSize_.y);

    // Each pass re-checks IsLive: an earlier callback in the same pass may
    // have hidden or destroyed a component of the snapshot.
    if (focusPending_) {
        focusPending_ = false;
        for (Component* c : LiveComponents())
            if (c->IsLive()) Guarded(*c, "OnFocusGained", [&] { c->OnFocusGained(); });
    }

    // Start happens once, in the first frame that finds the component live. One created later in
    // the frame is not started yet, which is why the physics and frame passes test started_.
    for (Component* c : LiveComponents())
        if (!c->started_ && c->IsLive()) {
            c->started_ = true;
            Guarded(*c, "OnStart", [&] { c->OnStart(); });
        }

    ui_.Dispatch(Scenes(), input_, screenSize_, &GetAudio());

    // Time left over is carried on: with dt 0.05 the first frame runs two steps and keeps 0.01,
    // the next runs three. The small tolerance keeps rounding from pushing a due step into the
    // next frame.
    physicsAccumulator_ += dt;
    while (physicsAccumulator_ >= Clock::kPhysicsStep - 1e-6f) {
        physicsAccumulator_ -= Clock::kPhysicsStep;
        RunPhysicsStep();
    }

    for (Component* c : LiveComponents())
        if (c->started_ && c->IsLive()) Guarded(*c, "OnFrame", [&] { c->OnFrame(); });

    RunRoutines();
    // Until here destroyed objects are only marked, so pointers in the snapshots can still be
    // asked for IsLive.
    FlushDestroyed();
    inFrame_ = false;

    if (!pendingLoad_.empty()) {
        // Taken out before loading, because waking the new scene may store another request, which
        // then waits for the end of the next frame.
        std::string name = std::move(pendingLoad_);
        pendingLoad_.clear();
        DoLoadScene(name);
    }
    if (services_.frameEnd) services_.frameEnd();
}

void Engine::RunPhysicsStep() {
    // Makes FrameDuration return the fixed step for code called from here.
    clock_.SetInPhysicsStep(true);
    for (Component* c : LiveComponents())
        if (c->started_ && c->IsLive()) Guarded(*c, "OnPhysicsStep", [&] { c->OnPhysicsStep(); });
    // Contacts are worked out for the active scene only, not the application scene. An exception
    // is logged, so the flag below is still reset.
    if (active_) {
        try {
            physics_.StepContacts(*active_);
        } catch (const std::exception& e) {
            DebugLog(std::string("Error in physics contacts: ") + e.what());
        }
    }
    clock_.SetInPhysicsStep(false);
}

void Engine::RunRoutines() {
    double now = clock_.NowPrecise();
    long long frame = clock_.FrameIndex();
    for (Component* c : LiveComponents()) {
        if (!c->IsLive()) continue;
        // Delayed calls due now; ones added by these calls wait.
        if (!c->pendingCalls_.empty()) {
            std::vector<Component::PendingCall> due;
            std::erase_if(c->pendingCalls_, [&](const Component::PendingCall& p) {
                if (p.dueTime <= now + 1e-9) {
                    due.push_back(p);
                    return true;
                }
                return false;
            });
            for (auto& p : due) {
                // The due calls have already left pendingCalls_, so those after this point are
                // dropped, not postponed.
                if (!c->IsLive()) break;
                Guarded(*c, p.operation.c_str(), [&] {
                    if (!c->RunOperation(p.operation))
                        DebugWarning(std::string(c->TypeName()) + " has no operation \"" + p.operation + "\"");
                });
            }
        }
        // Routines: index loop, since a routine may start another.
        std::size_t n = c->routines_.size();
        // n is fixed beforehand, so a routine started by another first gets its turn next frame;
        // the second bound covers a list that has shrunk.
        for (std::size_t i = 0; i < n && i < c->routines_.size(); ++i) {
            Routine* r = c->routines_[i].get();
            if (!r || r->Done()) continue;
            auto& pr = r->RawHandle().promise();
            // Both conditions must be met: the frame reached and the time passed.
            if (pr.wakeFrame > frame || pr.wakeTime > now + 1e-9) continue;
            if (!c->IsLive()) break;
            r->RawHandle().resume();
            if (pr.error) {
                try {
                    std::rethrow_exception(pr.error);
                } catch (const std::exception& e) {
                    DebugLog(std::string("Error in ") + c->TypeName() + " routine: " + e.what());
                } catch (...) {
                    DebugLog(std::string("Error in ") + c->TypeName() + " routine");
                }
                pr.error = nullptr;
            }
        }
        // Finished routines are removed after the loop, so that indexes do not shift during it.
        std::erase_if(c->routines_, [](const std::unique_ptr<Routine>& r) { return !r || r->Done(); });
        c->stoppedRoutines_.clear();
    }
}

// Within a frame the object lives on, marked, until the end of the passes. Outside one it is
// flushed at once, so the caller must not use the reference afterwards.
void Engine::Destroy(SceneObject& o) {
    o.MarkDestroyed();
    destroyPending_ = true;
    if (!inFrame_) FlushDestroyed();
}

void Engine::Destroy(Component& c) {
    c.destroyed_ = true;
    destroyPending_ = true;
    if (!inFrame_) FlushDestroyed();
}

void Engine::FlushDestroyed() {
    if (!destroyPending_) return;
    // Cleared before the scenes flush, so that a Destroy made during the flush is not forgotten.
    destroyPending_ = false;
    for (Scene* s : Scenes()) s->FlushDestroyed();
}

Camera* Engine::MainCamera() {
    // The active scene is searched first, so its camera wins over one in the application scene;
    // Find goes the other way round.
    for (Scene* s : {active_.get(), app_.get()}) {
        if (!s) continue;
        for (auto& r : s->Roots())
            for (Camera* c : r->GetComponentsInChildren<Camera>(false))
                if (c->isMain && c->Enabled()) return c;
    }
    return nullptr;
}

SceneObject* Engine::Find(std::string_view name) {
    for (Scene* s : Scenes())
        if (SceneObject* o = s->Find(name)) return o;
    return nullptr;
}

bool Engine::IsPointerOverUi() { return ui_.IsPointerOverUi(Scenes(), input_.PointerPosition(), screenSize_); }

bool Engine::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) {
    // Objects of the application scene are never hit.
    if (!active_) return false;
    return physics_.Raycast(*active_, ray, maxDistance, hit);
}

}  // namespace platform
