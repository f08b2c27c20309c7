/*
 * Passes sign-in, score and board requests to a replaceable leaderboard platform, with a local
 * in-memory one as the default. Completion callbacks are wrapped with the current epoch before
 * they reach the platform, and they run only if the platform has not been changed since. The local
 * platform accepts scores and shows its boards only after a successful authenticate, and posts its
 * answers to MainThread.
 */
#include "engine/platform/Leaderboard.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/core/Engine.h"

namespace eng {

namespace {

struct BoardState {
    std::unique_ptr<LeaderboardPlatform> platform = std::make_unique<LocalLeaderboard>();
    std::uint64_t epoch = 0;  // bumped when the platform changes: older callbacks are dropped
};

BoardState& state() {
    static BoardState* s = [] {
        auto* st = new BoardState();  // lives for the process
        Engine::addResetHook([] { PlatformLeaderboard::reset(); });
        return st;
    }();
    return *s;
}

std::function<void(bool)> guarded(std::function<void(bool)> done) {
    // An empty callback stays empty, so a platform's own test for one still works.
    if (!done) return {};
    // Taken when the request is made: a request from epoch 2 is dropped once setPlatform has moved
    // the epoch to 3.
    std::uint64_t epoch = state().epoch;
    return [epoch, cb = std::move(done)](bool ok) {
        if (state().epoch == epoch) cb(ok);
    };
}

}  // namespace

void LocalLeaderboard::authenticate(std::function<void(bool)> done) {
    // Takes effect at once, ahead of the posted callback. A failed attempt also ends an earlier
    // sign-in.
    authenticated_ = signInSucceeds;
    Log::info(std::string("Leaderboard: authenticate ") + (signInSucceeds ? "succeeded" : "failed"));
    if (done) MainThread::post([cb = std::move(done), ok = signInSucceeds] { cb(ok); });
}

void LocalLeaderboard::reportScore(std::int64_t score, const std::string& boardId, std::function<void(bool)> done) {
    bool ok = authenticated_;
    if (ok) {
        reports_.push_back({boardId, score});
        auto it = best_.find(boardId);
        // The first score is stored whatever its value, later ones only if higher: 50, 30, 80
        // leaves 80 here, while reports_ receives all three.
        if (it == best_.end() || score > it->second) best_[boardId] = score;
        Log::info("Leaderboard: reported " + std::to_string(score) + " to " + boardId);
    } else {
        Log::info("Leaderboard: not signed in; score " + std::to_string(score) + " to " + boardId + " dropped");
    }
    if (done) MainThread::post([cb = std::move(done), ok] { cb(ok); });
}

void LocalLeaderboard::showLeaderboardUI() {
    if (!authenticated_) {
        Log::info("Leaderboard: not signed in; board not shown");
        return;
    }
    ++leaderboardShown_;
    Log::info("Leaderboard: board shown");
}

void LocalLeaderboard::showAchievementsUI() {
    if (!authenticated_) {
        Log::info("Leaderboard: not signed in; achievements not shown");
        return;
    }
    ++achievementsShown_;
    Log::info("Leaderboard: achievements shown");
}

// Null means the board has no score, which keeps that case apart from a best of 0.
const std::int64_t* LocalLeaderboard::best(const std::string& boardId) const {
    auto it = best_.find(boardId);
    return it == best_.end() ? nullptr : &it->second;
}

void PlatformLeaderboard::authenticate(std::function<void(bool)> done) { state().platform->authenticate(guarded(std::move(done))); }
bool PlatformLeaderboard::isAuthenticated() { return state().platform->isAuthenticated(); }
void PlatformLeaderboard::reportScore(std::int64_t score, const std::string& boardId, std::function<void(bool)> done) {
    state().platform->reportScore(score, boardId, guarded(std::move(done)));
}
void PlatformLeaderboard::showLeaderboardUI() { state().platform->showLeaderboardUI(); }
void PlatformLeaderboard::showAchievementsUI() { state().platform->showAchievementsUI(); }
LeaderboardPlatform& PlatformLeaderboard::platform() { return *state().platform; }

void PlatformLeaderboard::setPlatform(std::unique_ptr<LeaderboardPlatform> platform) {
    BoardState& s = state();
    // Destroys the previous platform, so a reference from platform() or a pointer from local() is
    // no longer valid afterwards.
    s.platform = platform ? std::move(platform) : std::make_unique<LocalLeaderboard>();
    ++s.epoch;
}

LocalLeaderboard* PlatformLeaderboard::local() { return dynamic_cast<LocalLeaderboard*>(state().platform.get()); }

// Null selects a fresh LocalLeaderboard, so recorded scores and the sign-in are gone, and the
// epoch rises as for any other change.
void PlatformLeaderboard::reset() { setPlatform(nullptr); }

}  // namespace eng
