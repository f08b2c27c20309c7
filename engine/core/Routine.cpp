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

// Ends a routine once; repeated calls return early. The flag, the id entry and the owner's count
// are settled before the frame is destroyed, because destructors of the coroutine's locals run
// inside destroy and may call back into the scheduler.
void finish(RoutineRecord& r) {
    if (r.finished) return;
    r.finished = true;
    r.waiting = false;
    World& w = world();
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

void compact() {
    World& w = world();
    // runRoutinePhase walks the vector by index up to a size taken beforehand; erasing during that
    // walk would shift records and leave the bound too large.
    if (w.routinePhaseDepth > 0) return;
    auto& v = w.routines;
    v.erase(std::remove_if(v.begin(), v.end(), [](const std::unique_ptr<RoutineRecord>& r) { return r->finished; }),
            v.end());
}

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
        // Records sit behind unique_ptr, so this reference survives when resumed code starts
        // another routine and the vector reallocates.
        RoutineRecord& r = *w.routines[i];
        if (r.finished || !r.waiting || r.running) continue;
        if (!due(r, phase, phaseTick)) {
            if (r.failed) finish(r);
            continue;
        }
        resume(r);
    }
    w.routinePhaseDepth--;
    compact();
}

void EngineAccess::stopRoutinesOf(Component& c) {
    if (c.routines_ == 0) return;
    World& w = world();
    // routines_ counts this component's unfinished routines, so the scan can end early at zero.
    // One that is still running keeps its count until resume finishes it.
    for (std::size_t i = 0; i < w.routines.size() && c.routines_ > 0; ++i) {
        RoutineRecord& r = *w.routines[i];
        if (r.owner == &c && !r.finished) stop(r);
    }
}

void EngineAccess::clearRoutines() {
    World& w = world();
    for (auto& r : w.routines) {
        r->running = false;
        finish(*r);
    }
    w.routines.clear();
    w.routineById.clear();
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
    // The record owns the frame from here on, and finish destroys it.
    r.root = routine.release();
    // Needed before the first resume: awaits pass this pointer to routineSuspend, and nested
    // routines copy it from their parent.
    r.root.promise().record = &r;
    r.leaf = r.root;
    routines_++;
    w.routineById[r.id] = &r;
    w.routines.push_back(std::move(rec));
    // Built before resume, because a routine that ends without waiting may have its record freed
    // by compact. The caller then still gets a nonzero handle, for which isRoutineRunning returns
    // false.
    RoutineHandle h{r.id};
    resume(r);  // up to the first wait, inside this call
    compact();
    return h;
}

void Component::stopRoutine(RoutineHandle handle) {
    World& w = world();
    auto it = w.routineById.find(handle.id);
    // Finished routines have left the id map, so a stale handle does nothing, and neither does one
    // from another component.
    if (it == w.routineById.end() || it->second->owner != this) return;
    stop(*it->second);
    compact();
}

// Stops every unfinished routine of this component that bears the name, not just the first.
void Component::stopRoutine(std::string_view name) {
    if (routines_ == 0) return;
    World& w = world();
    for (std::size_t i = 0; i < w.routines.size(); ++i) {
        RoutineRecord& r = *w.routines[i];
        if (r.owner == this && !r.finished && r.name == name) stop(r);
    }
    compact();
}

void Component::stopAllRoutines() {
    EngineAccess::stopRoutinesOf(*this);
    compact();
}

bool Component::isRoutineRunning(RoutineHandle handle) const {
    World& w = world();
    auto it = w.routineById.find(handle.id);
    return it != w.routineById.end() && it->second->owner == this && !it->second->finished &&
           !it->second->stopRequested;
}

}  // namespace eng
