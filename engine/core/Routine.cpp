// The routine scheduler.
#include "engine/core/Routine.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/EngineInternal.h"

namespace eng {

using detail::RoutineRecord;
using detail::WaitKind;

// Turns started routines into records in the shared World and resumes each one when its wait comes
// due. startRoutine registers a record and runs the coroutine up to its first wait; routineSuspend
// notes what that wait is for, and runRoutinePhase later asks due and hands ready records to
// resume. Phase 0 serves fixed-step waits, phase 2 end-of-frame waits and phase 1 the others.
// finish frees the coroutine frame at once, while the record itself stays listed until compact or
// clearRoutines removes it.
Wait nextFrame() { return Wait{{WaitKind::NextFrame, 0, {}, {}}}; }
Wait waitSeconds(float seconds) { return Wait{{WaitKind::Seconds, seconds, {}, {}}}; }
Wait waitRealSeconds(float seconds) { return Wait{{WaitKind::RealSeconds, seconds, {}, {}}}; }
Wait nextFixedStep() { return Wait{{WaitKind::FixedStep, 0, {}, {}}}; }
Wait endOfFrame() { return Wait{{WaitKind::EndOfFrame, 0, {}, {}}}; }
Wait until(std::function<bool()> pred) { return Wait{{WaitKind::Until, 0, std::move(pred), {}}}; }
Wait waitFor(std::shared_ptr<AsyncOperation> op) { return Wait{{WaitKind::Async, 0, {}, std::move(op)}}; }

namespace {

void finish(RoutineRecord& r) {
    if (r.finished) return;
    r.finished = true;
    r.waiting = false;
    World& w = world();
    w.finishedRoutines++;
    w.routineById.erase(r.id);
    if (r.owner && EngineAccess::routines(*r.owner) > 0) EngineAccess::routines(*r.owner)--;
    Routine::Handle root = std::exchange(r.root, {});
    r.leaf = {};
    r.wait = {};
    if (root) root.destroy();  // nested frames go with their parents
}

void stop(RoutineRecord& r) {
    if (r.finished) return;
    // Destroying a coroutine that is not suspended is undefined behaviour, so a running one is
    // only marked here, and resume finishes it once control returns.
    if (r.running)
        r.stopRequested = true;  // it is on the stack: end it when it suspends
    else
        finish(r);
}

// Resumes the innermost waiting coroutine, then settles the record.
void resume(RoutineRecord& r) {
    std::coroutine_handle<> leaf = r.leaf;
    // Only routineSuspend sets this again, so if it is still false after leaf.resume(), no new
    // wait was recorded and the routine is finished.
    r.waiting = false;
    r.running = true;
    leaf.resume();
    r.running = false;
    if (r.failed || r.stopRequested || !r.root || r.root.done() || !r.waiting) finish(r);
}

// Drops a component's finished records from its own list (they leave the world's list later). A
// record's owner is cleared when it leaves the owner's list: the owner may be freed before the record.
void dropFinishedOwned(Component& c) {
    std::erase_if(EngineAccess::routineRecords(c), [](RoutineRecord* r) {
        if (!r->finished) return false;
        r->owner = nullptr;
        return true;
    });
}

// Frees finished records. Outside the end of a phase only once they are many, so starting and
// stopping routines costs the same however many other routines there are. Never while a phase or a
// walk over a component's records is in progress: those go by index.
void compact(bool always) {
    World& w = world();
    if (w.routinePhaseDepth > 0 || w.routineWalkDepth > 0 || w.finishedRoutines == 0) return;
    auto& v = w.routines;
    if (!always && w.finishedRoutines <= std::max<std::size_t>(64, v.size() / 2)) return;
    for (auto& r : v)
        if (r->finished && r->owner) dropFinishedOwned(*r->owner);
    std::erase_if(v, [](const std::unique_ptr<RoutineRecord>& r) { return r->finished; });
    w.finishedRoutines = 0;
}

// Marks a walk over one component's records (by index: stopping a routine runs its frame's
// destructors, which may start or stop routines), so nothing is compacted under it.
class OwnedWalk {
public:
    OwnedWalk() { world().routineWalkDepth++; }
    ~OwnedWalk() { world().routineWalkDepth--; }
    OwnedWalk(const OwnedWalk&) = delete;
    OwnedWalk& operator=(const OwnedWalk&) = delete;
};

bool due(RoutineRecord& r, int phase, std::uint64_t phaseTick) {
    World& w = world();
    switch (r.wait.kind) {
        // Ticks count phases. A wait issued during phase 7 stores 7 and fails 7 < 7, so it can
        // come due in phase 8 at the earliest.
        case WaitKind::FixedStep: return phase == 0 && r.issuedTick < phaseTick;
        case WaitKind::EndOfFrame: return phase == 2 && r.issuedTick < phaseTick;
        default: break;
    }
    // Everything below needs a later frame than the one that issued it: a zero-second wait from
    // frame 10 is due in frame 11 at the earliest.
    if (phase != 1 || w.frame <= r.issuedFrame) return false;
    switch (r.wait.kind) {
        case WaitKind::NextFrame: return true;
        // The slack absorbs rounding: 0.3f widens to about 0.300000012, so a clock at exactly 0.3
        // would otherwise miss the target and cost one more frame.
        case WaitKind::Seconds: return w.time + 1e-7 >= r.target;
        case WaitKind::RealSeconds: return w.realtime + 1e-7 >= r.target;
        case WaitKind::Until: {
            // An empty condition counts as met; calling an empty std::function would throw.
            if (!r.wait.pred) return true;
            try {
                return r.wait.pred();
            } catch (...) {
                // Returning false with failed set tells runRoutinePhase to finish the record
                // instead of polling it again.
                r.failed = true;
                try {
                    throw;
                } catch (const std::exception& e) {
                    Log::error(std::string("Exception in the condition of routine \"") + r.name + "\": " + e.what());
                } catch (...) {
                    Log::error("Exception in the condition of routine \"" + r.name + "\"");
                }
                return false;
            }
        }
        case WaitKind::Async: return !r.wait.op || r.wait.op->isDone();
        default: return false;
    }
}

}  // namespace

namespace detail {

void routineSuspend(RoutineRecord* rec, std::coroutine_handle<> leaf, WaitRequest&& req) {
    if (!rec) {
        Log::error("A routine waited without having been started with startRoutine; it will not resume");
        return;
    }
    World& w = world();
    // With nested routines this is the innermost one, so the next resume enters it directly rather
    // than going through the root.
    rec->leaf = leaf;
    rec->wait = std::move(req);
    rec->waiting = true;
    rec->issuedFrame = w.frame;
    rec->issuedTick = w.tick;
    // The target is an absolute time: a 0.5 second wait issued at 2.0 is due from 2.5.
    if (rec->wait.kind == WaitKind::Seconds) rec->target = Time::timeAsDouble() + rec->wait.seconds;
    if (rec->wait.kind == WaitKind::RealSeconds) rec->target = w.realtime + rec->wait.seconds;
}

// Must be called while an exception is being handled, since the bare throw below would otherwise
// terminate the program. The failed flag makes resume end the whole routine, even if a nested one
// threw.
void routineFailed(RoutineRecord* rec) {
    std::string where = rec ? "routine \"" + rec->name + "\"" : std::string("a routine");
    if (rec && rec->owner && rec->owner->alive())
        where += " of " + rec->owner->typeName() + " (object \"" + rec->owner->name() + "\")";
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error("Exception in " + where + ": " + e.what());
    } catch (...) {
        Log::error("Exception in " + where);
    }
    if (rec) rec->failed = true;
}

}  // namespace detail

void EngineAccess::runRoutinePhase(int phase) {
    World& w = world();
    std::uint64_t phaseTick = ++w.tick;
    w.routinePhaseDepth++;
    const std::size_t n = w.routines.size();  // routines started during the phase wait for the next
    for (std::size_t i = 0; i < n; ++i) {
        RoutineRecord& r = *w.routines[i];
        if (r.finished || !r.waiting || r.running) continue;
        if (!due(r, phase, phaseTick)) {
            if (r.failed) finish(r);
            continue;
        }
        resume(r);
    }
    w.routinePhaseDepth--;
    compact(true);
}

void EngineAccess::stopRoutinesOf(Component& c) {
    if (c.routines_ == 0) return;
    OwnedWalk walk;
    auto& own = c.routineRecords_;  // start order; may grow while stopping
    for (std::size_t i = 0; i < own.size() && c.routines_ > 0; ++i) stop(*own[i]);
}

void EngineAccess::clearRoutines() {
    World& w = world();
    for (auto& r : w.routines) {
        r->running = false;
        finish(*r);
    }
    for (auto& r : w.routines)
        if (r->owner) r->owner->routineRecords_.clear();
    w.routines.clear();
    w.routineById.clear();
    w.finishedRoutines = 0;
}

RoutineHandle Component::startRoutine(Routine routine, std::string name) {
    if (!routine.valid()) return {};
    if (!alive() || destroying_ || !owner_->activeInHierarchy()) {
        Log::error("Coroutine couldn't be started because the game object '" + (owner_ ? owner_->name() : std::string()) +
                   "' is inactive!");
        return {};  // the routine's frame is freed unrun
    }
    World& w = world();
    auto rec = std::make_unique<RoutineRecord>();
    RoutineRecord& r = *rec;
    r.id = w.nextRoutine++;
    r.owner = this;
    r.name = std::move(name);
    r.root = routine.release();
    r.root.promise().record = &r;
    r.leaf = r.root;
    if (routineRecords_.size() > routines_ && w.routineWalkDepth == 0) dropFinishedOwned(*this);
    routines_++;
    w.routineById[r.id] = &r;
    routineRecords_.push_back(&r);
    w.routines.push_back(std::move(rec));
    RoutineHandle h{r.id};
    resume(r);  // up to the first wait, inside this call
    compact(false);
    return h;
}

void Component::stopRoutine(RoutineHandle handle) {
    World& w = world();
    auto it = w.routineById.find(handle.id);
    if (it == w.routineById.end() || it->second->owner != this) return;
    stop(*it->second);
    compact(false);
}

void Component::stopRoutine(std::string_view name) {
    if (routines_ == 0) return;
    {
        OwnedWalk walk;
        for (std::size_t i = 0; i < routineRecords_.size(); ++i) {
            RoutineRecord& r = *routineRecords_[i];
            if (!r.finished && r.name == name) stop(r);
        }
    }
    compact(false);
}

void Component::stopAllRoutines() {
    EngineAccess::stopRoutinesOf(*this);
    compact(false);
}

bool Component::isRoutineRunning(RoutineHandle handle) const {
    World& w = world();
    auto it = w.routineById.find(handle.id);
    return it != w.routineById.end() && it->second->owner == this && !it->second->finished &&
           !it->second->stopRequested;
}

}  // namespace eng
