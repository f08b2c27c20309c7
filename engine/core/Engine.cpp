// The frame loop, the clocks, hooks and reset.
#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/base/Random.h"
#include "engine/core/EngineInternal.h"

namespace eng {

// Advances the game one frame at a time over the single shared World. Each frame moves the clocks
// once, then passes control through hooks, owed fixed steps, the per-frame component lists and the
// routine phases. Pending starts are flushed before each list pass, and destruction is settled
// near the end, so raw component pointers stay readable during the passes. The Time accessors read
// the same clocks and switch to the fixed clock inside a fixed step. Reset works only between
// frames and rebuilds the state set up by this constructor.
World::World() {
    persistent.name = "DontDestroyOnLoad";
    persistent.loaded = true;
    persistent.persistent = true;
    auto first = std::make_unique<SceneData>();
    first->name = "Untitled";
    first->loaded = true;
    active = first.get();
    loaded.push_back(std::move(first));
}

namespace {

// Absorbs rounding in the accumulated clocks: a fixed step or delayed destroy that falls short of
// its moment by up to this many seconds still runs in this frame.
constexpr double kTimeEpsilon = 1e-7;
constexpr int kMaxFixedStepsPerFrame = 10000;

// Runs one stage's hooks in the order added. A hook added during the pass waits for the next one,
// and a hook removed before its turn is skipped. An exception is logged and the remaining hooks
// still run.
void runHooks(FrameStage stage) {
    World& w = world();
    auto& list = w.hooks[static_cast<int>(stage)];
    if (list.empty()) return;  // most stages have no hook in most runs
    // By id: a hook may add or remove hooks. The id list reuses the spare one's capacity (a nested
    // pass, from a hook that runs frames, just makes its own).
    std::vector<HookId> ids = std::move(w.spareHookIds);
    ids.clear();
    for (auto& h : list) ids.push_back(h.id);
    for (HookId id : ids) {
        // Looked up afresh for each id, since the previous hook may have grown or shortened the
        // list and invalidated iterators.
        auto it = std::find_if(list.begin(), list.end(), [&](const World::Hook& h) { return h.id == id; });
        if (it == list.end()) continue;
        // Copying the shared pointer keeps the function alive while it runs, even if its list
        // entry is erased.
        auto fn = it->fn;  // the hook may remove itself
        try {
            (*fn)();
        } catch (const std::exception& e) {
            Log::error(std::string("Exception in a frame hook: ") + e.what());
        } catch (...) {
            Log::error("Exception in a frame hook");
        }
    }
    w.spareHookIds = std::move(ids);
}

// Squeezes the holes out of one callback list, keeping the order. For example, [A, null, B]
// becomes [A, B], and B's stored position goes from 2 to 1.
void compactList(int k) {
    World& w = world();
    if (!w.listDirty[k]) return;
    auto& list = w.lists[k];
    std::size_t out = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c) continue;
        // The stored position must follow the move, because leaving a list nulls the slot found
        // through it.
        EngineAccess::listPos(*c)[k] = static_cast<std::int32_t>(out);
        list[out++] = c;
    }
    list.resize(out);
    w.listDirty[k] = false;
}

// Starts queued components that are still live. A start that keeps creating components could go on
// forever, so after 64 rounds the rest stay queued for the next call.
void flushStarts() {
    World& w = world();
    // Starts may enable or create more components; they start in this pass too.
    for (int guard = 0; guard < 64 && !w.pendingStart.empty(); ++guard) {
        // The queue keeps a capacity: a component switched on and off again between frames is
        // queued anew each time (it starts only once it is live at a frame).
        std::vector<Component*> batch = std::move(w.spareStartBatch);
        batch.clear();
        // Emptying the queue first lets starts append to it while the batch is walked. A batch
        // entry destroyed meanwhile is not nulled, but its memory lasts until the graveyard flush,
        // so alive() can still be checked.
        batch.swap(w.pendingStart);
        for (Component* c : batch) {
            if (!c) continue;
            // Cleared even when the component is then skipped, so that enabling it later can queue
            // it again.
            EngineAccess::startQueued(*c) = false;
            if (!c->alive() || !EngineAccess::live(*c) || EngineAccess::started(*c)) continue;
            // Set before the call, so a start that throws or toggles its own component is not run
            // twice.
            EngineAccess::started(*c) = true;
            EngineAccess::guarded(*c, "start", [c] { c->start(); });
        }
        batch.clear();
        w.spareStartBatch = std::move(batch);
    }
}

// Calls one callback on a list's components, with exceptions caught per component. Indexing is
// needed because callbacks may append and reallocate the list; removals only null slots, so
// nothing shifts under the loop.
template <class F>
void dispatch(int k, const char* what, F call) {
    compactList(k);
    World& w = world();
    auto& list = w.lists[k];
    const std::size_t n = list.size();  // components added during the pass run from the next one
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c) continue;
        try {
            call(c);
        } catch (...) {
            EngineAccess::reportException(*c, what);
        }
    }
}

// Destroys what is due by scaled time, so delayed destroys wait while the time scale is 0. With a
// delay of 2 requested at time 5, the entry is due at 7. Undelayed requests carry a hugely
// negative due time and go at once. Callbacks may queue more, handled in up to 16 rounds; anything
// beyond that waits for the next frame.
void processDestroyQueue() {
    World& w = world();
    for (int guard = 0; guard < 16 && !w.destroyQueue.empty(); ++guard) {
        std::vector<World::DelayedDestroy> due;
        std::vector<World::DelayedDestroy> later;
        for (auto& d : w.destroyQueue) {
            if (!d.target) continue;
            if (d.due <= w.time + kTimeEpsilon)
                due.push_back(d);
            else
                later.push_back(d);
        }
        // Replaced before anything is destroyed, so requests made by the callbacks land in the new
        // queue and are seen by the next round.
        w.destroyQueue = std::move(later);
        if (due.empty()) break;
        for (auto& d : due) {
            // Resolved again here because destroying an earlier entry, such as a parent, may have
            // taken this one with it.
            Object* o = d.target.get();
            if (!o) continue;
            if (o->objectKind() == ObjectKind::GameObject)
                EngineAccess::destroyNow(*static_cast<GameObject*>(o));
            else if (o->objectKind() == ObjectKind::Component)
                EngineAccess::destroyNow(*static_cast<Component*>(o));
        }
    }
}

// Collects weak handles first, then calls, since a callback may destroy objects or change the
// hierarchy being walked. Disabled components on active objects are included; objects switched off
// before their turn are skipped.
void forEachActiveComponentSnapshot(const std::function<void(Component&)>& fn) {
    std::vector<Ref<Component>> all;
    detail::forEachActiveComponent([&](Component& c) {
        all.emplace_back(&c);
        return true;
    });
    for (auto& r : all)
        if (Component* c = r.get())
            if (c->gameObject().activeInHierarchy()) fn(*c);
}

}  // namespace

void Engine::runFrame(float realDeltaSeconds) {
    World& w = world();
    // A nested frame would compact the very lists the outer frame is walking.
    if (w.inFrame) {
        Log::error("Engine::runFrame called from inside a frame; ignored");
        return;
    }
    w.inFrame = true;
    // The negated comparison also catches NaN. A bad delta still runs a full frame, with no time
    // passing.
    if (!(realDeltaSeconds >= 0) || !std::isfinite(realDeltaSeconds)) realDeltaSeconds = 0;

    // Clocks.
    w.frame++;
    w.realtime += realDeltaSeconds;
    // Only realtime takes the whole delta. With a 1 second hitch, the default cap of 1/3 and a
    // time scale of 0.5, realtime gains 1, unscaledTime about 0.333 and time about 0.167.
    w.unscaledDeltaTime = std::min(realDeltaSeconds, w.maximumDeltaTime);
    w.deltaTime = w.unscaledDeltaTime * w.timeScale;
    w.unscaledTime += w.unscaledDeltaTime;
    w.time += w.deltaTime;

    // 1. Begin: input, network pumps, work handed over from other threads.
    runHooks(FrameStage::BeginFrame);
    MainThread::drain();

    // 2. Fixed steps owed by scaled time.
    if (w.timeScale > 0 && w.fixedDeltaTime > 0) {
        int steps = 0;
        // The remainder carries over between frames. With steps of 0.02 and frames of 1/60, the
        // first frame runs no step (0.0167), the second runs one (0.0333) and the third another
        // (0.05).
        while (w.fixedTime + w.fixedDeltaTime <= w.time + kTimeEpsilon) {
            if (++steps > kMaxFixedStepsPerFrame) {  // never spiral: drop what cannot be caught up
                w.fixedTime = w.time;
                break;
            }
            w.fixedTime += w.fixedDeltaTime;
            // From here Time::time() and Time::deltaTime() report the fixed clock, already
            // advanced to the end of this step; starts, hooks and routines in the step see it too.
            w.inFixedStep = true;
            flushStarts();
            dispatch(kFixedList, "fixedUpdate", [](Component* c) { c->fixedUpdate(); });
            runHooks(FrameStage::AfterFixedUpdate);
            EngineAccess::runRoutinePhase(0);
            w.inFixedStep = false;
        }
    }

    // 3. Update.
    flushStarts();
    dispatch(kUpdateList, "update", [](Component* c) { c->update(); });

    // 4. Routines waiting for a frame, seconds, a condition or an operation.
    EngineAccess::runRoutinePhase(1);

    // 5. Animation.
    runHooks(FrameStage::Animation);

    // 6. Late update.
    flushStarts();
    // A component enabled during update is started just before this pass and can get its
    // lateUpdate this frame, though its first update comes in the next.
    dispatch(kLateList, "lateUpdate", [](Component* c) { c->lateUpdate(); });

    // 7. Scene loads requested this frame.
    if (w.sceneStage) w.sceneStage();

    // 8. Render.
    runHooks(FrameStage::Render);

    // 9. End-of-frame routines.
    EngineAccess::runRoutinePhase(2);

    // 10. Deferred destruction, then the memory of everything destroyed this frame.
    processDestroyQueue();
    // Must follow the passes above, which hold raw pointers to components that may have been
    // destroyed meanwhile.
    EngineAccess::flushGraveyard();

    // 11. End.
    runHooks(FrameStage::EndFrame);
    w.inFrame = false;
}

void Engine::runFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) runFrame(dt);
}

void Engine::runSeconds(float seconds, float dt) {
    if (!(dt > 0)) return;
    int n = static_cast<int>(std::lround(seconds / dt));
    // At 1/60, half a second gives 30 frames, while 0.001 seconds rounds to 0 and is raised to 1.
    runFrames(std::max(n, 1), dt);
}

bool Engine::inFrame() { return world().inFrame; }

HookId Engine::addHook(FrameStage stage, std::function<void()> fn) {
    World& w = world();
    // Stage and reset hooks share one counter, so an id alone is enough to remove either kind. Ids
    // start at 1, leaving 0 to mean no hook, and reset does not restart the counter.
    HookId id = w.nextHook++;
    w.hooks[static_cast<int>(stage)].push_back({id, std::make_shared<const std::function<void()>>(std::move(fn))});
    return id;
}

HookId Engine::addResetHook(std::function<void()> fn) {
    World& w = world();
    HookId id = w.nextHook++;
    w.resetHooks.push_back({id, std::make_shared<const std::function<void()>>(std::move(fn))});
    return id;
}

// Searches the stage lists, then the reset hooks; an unknown or already removed id returns false.
bool Engine::removeHook(HookId id) {
    World& w = world();
    auto drop = [id](std::vector<World::Hook>& v) {
        auto it = std::find_if(v.begin(), v.end(), [id](const World::Hook& h) { return h.id == id; });
        if (it == v.end()) return false;
        v.erase(it);
        return true;
    };
    for (auto& list : w.hooks)
        if (drop(list)) return true;
    return drop(w.resetHooks);
}

void Engine::reset() {
    World& w = world();
    if (w.inFrame) {
        Log::error("Engine::reset called from inside a frame; ignored");
        return;
    }
    if (w.sceneReset) w.sceneReset();
    // Destroy everything, with callbacks; callbacks that create objects get a few more rounds.
    for (int round = 0; round < 8; ++round) {
        // Gathered into a separate list because destroying a root takes it out of its scene's
        // list.
        std::vector<GameObject*> roots;
        for (auto& s : w.loaded) roots.insert(roots.end(), s->roots.begin(), s->roots.end());
        roots.insert(roots.end(), w.persistent.roots.begin(), w.persistent.roots.end());
        if (roots.empty()) break;
        for (GameObject* g : roots) {
            // An earlier root's callbacks may have destroyed this one; its memory is still held by
            // the graveyard, so the pointer can be examined.
            Ref<GameObject> r(g);
            if (r) EngineAccess::destroyNow(*g);
        }
    }
    // Each call removes the root from its list, which is what ends these loops.
    for (auto& s : w.loaded)  // whatever is still left goes without callbacks
        while (!s->roots.empty()) EngineAccess::freeDetached(*s->roots.back());
    while (!w.persistent.roots.empty()) EngineAccess::freeDetached(*w.persistent.roots.back());

    EngineAccess::clearRoutines();
    w.destroyQueue.clear();
    w.pendingStart.clear();
    for (int k = 0; k < 3; ++k) {
        for (Component* c : w.lists[k])
            if (c) EngineAccess::listPos(*c)[k] = -1;
        w.lists[k].clear();
        w.listDirty[k] = false;
    }
    // Comes after the queues and lists are emptied, so none of them is left pointing at freed
    // components.
    EngineAccess::flushGraveyard();

    w.loaded.clear();
    auto first = std::make_unique<SceneData>();
    first->name = "Untitled";
    first->loaded = true;
    // Clearing the scenes freed the old active one, so this pointer must be renewed before
    // anything creates an object.
    w.active = first.get();
    w.loaded.push_back(std::move(first));

    // The fixed clock goes back together with time; left ahead, it would hold back fixed steps
    // until time caught up.
    w.time = w.unscaledTime = w.realtime = w.fixedTime = 0;
    w.deltaTime = w.unscaledDeltaTime = 0;
    w.timeScale = 1;
    // These settings repeat the initial values in World, so a changed default has to be changed in
    // both places.
    w.fixedDeltaTime = 0.02f;
    w.maximumDeltaTime = 1.0f / 3.0f;
    w.frame = 0;
    w.targetFrameRate = -1;
    w.inFixedStep = false;
    w.quitRequested = false;
    w.tick = 0;
    Random::shared() = Random();  // the default seed: a run after reset repeats exactly

    // A copy, since a reset hook may add or remove reset hooks. They run last, when the world is
    // already empty and its clocks are at zero.
    auto hooks = w.resetHooks;
    for (auto& h : hooks) {
        try {
            (*h.fn)();
        } catch (const std::exception& e) {
            Log::error(std::string("Exception in a reset hook: ") + e.what());
        }
    }
}

void Engine::sendApplicationFocus(bool hasFocus) {
    forEachActiveComponentSnapshot([hasFocus](Component& c) {
        EngineAccess::guarded(c, "onApplicationFocus", [&] { c.onApplicationFocus(hasFocus); });
    });
}

void Engine::sendApplicationQuit() {
    forEachActiveComponentSnapshot([](Component& c) {
        EngineAccess::guarded(c, "onApplicationQuit", [&] { c.onApplicationQuit(); });
    });
}

void Engine::requestQuit() { world().quitRequested = true; }
bool Engine::quitRequested() { return world().quitRequested; }
std::size_t Engine::objectCount() { return world().objectCount; }

std::size_t Engine::routineCount() { return world().routineById.size(); }  // unfinished ones

// ---- Time ----

float Time::time() { return static_cast<float>(timeAsDouble()); }
// Kept in double because float gets coarse in long runs: near 100000 seconds its neighbouring
// values are about 0.008 apart.
double Time::timeAsDouble() {
    World& w = world();
    return w.inFixedStep ? w.fixedTime : w.time;
}
float Time::deltaTime() {
    World& w = world();
    return w.inFixedStep ? w.fixedDeltaTime : w.deltaTime;
}
float Time::unscaledTime() { return static_cast<float>(world().unscaledTime); }
float Time::unscaledDeltaTime() { return world().unscaledDeltaTime; }
float Time::realtimeSinceStartup() { return static_cast<float>(world().realtime); }
float Time::fixedTime() { return static_cast<float>(world().fixedTime); }
float Time::fixedDeltaTime() { return world().fixedDeltaTime; }
void Time::setFixedDeltaTime(float seconds) {
    // Refuses zero, negatives, NaN and infinity, keeping the previous value; the frame loop needs
    // a positive step to make progress.
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        Log::error("Time: fixedDeltaTime must be positive; " + std::to_string(seconds) + " refused");
        return;
    }
    world().fixedDeltaTime = seconds;
}
float Time::maximumDeltaTime() { return world().maximumDeltaTime; }
void Time::setMaximumDeltaTime(float seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        Log::error("Time: maximumDeltaTime must be positive; " + std::to_string(seconds) + " refused");
        return;
    }
    world().maximumDeltaTime = seconds;
}
float Time::timeScale() { return world().timeScale; }
void Time::setTimeScale(float scale) {
    if (!std::isfinite(scale)) {
        Log::error("Time: timeScale must be finite; refused");
        return;
    }
    // Negative scales become 0, which pauses scaled time instead of running it backwards. The
    // current frame's delta is already computed, so the change shows from the next frame.
    world().timeScale = scale < 0 ? 0 : scale;
}
int Time::frameCount() { return world().frame; }
int Time::targetFrameRate() { return world().targetFrameRate; }
void Time::setTargetFrameRate(int fps) { world().targetFrameRate = fps <= 0 ? -1 : fps; }
bool Time::inFixedStep() { return world().inFixedStep; }

}  // namespace eng
