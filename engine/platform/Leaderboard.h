#pragma once
// The platform leaderboard (a phone's game service): sign in the local user, report a score to a
// board, show the leaderboard and achievements screens. `PlatformLeaderboard` is the front; behind it
// sits a `LeaderboardPlatform`, which a phone build implements over its service. Desktop and headless
// builds use `LocalLeaderboard`: it signs in at once (unless told to fail), keeps the reported scores
// in memory, best per board, and writes every request to the engine log.
//
// - Callbacks (sign-in done, score reported) run on the main thread through MainThread's queue, in a
//   later frame, never inside the call that asked.
// - The local board: reporting a score or opening a screen while signed out does nothing but log;
//   the report's callback then says false (platform services behave the same way).
// - `Engine::reset` puts a fresh local board back.
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class LeaderboardPlatform {
public:
    virtual ~LeaderboardPlatform() = default;
    virtual void authenticate(std::function<void(bool success)> done) = 0;
    virtual bool isAuthenticated() const = 0;
    virtual void reportScore(std::int64_t score, const std::string& boardId, std::function<void(bool success)> done) = 0;
    virtual void showLeaderboardUI() = 0;
    virtual void showAchievementsUI() = 0;
};

class LocalLeaderboard : public LeaderboardPlatform {
public:
    struct Report {
        std::string boardId;
        std::int64_t score = 0;
    };

    // Whether sign-in succeeds. True by default.
    bool signInSucceeds = true;

    void authenticate(std::function<void(bool)> done) override;
    bool isAuthenticated() const override { return authenticated_; }
    void reportScore(std::int64_t score, const std::string& boardId, std::function<void(bool)> done) override;
    void showLeaderboardUI() override;
    void showAchievementsUI() override;

    // Signs the user in or out at once (the platform may do so by itself).
    void setAuthenticated(bool on) { authenticated_ = on; }
    const std::vector<Report>& reports() const { return reports_; }
    // The best score reported to a board (nothing reported: none).
    const std::int64_t* best(const std::string& boardId) const;
    int leaderboardShown() const { return leaderboardShown_; }
    int achievementsShown() const { return achievementsShown_; }

private:
    bool authenticated_ = false;
    std::vector<Report> reports_;
    std::map<std::string, std::int64_t> best_;
    int leaderboardShown_ = 0;
    int achievementsShown_ = 0;
};

class PlatformLeaderboard {
public:
    static void authenticate(std::function<void(bool success)> done);
    static bool isAuthenticated();
    static void reportScore(std::int64_t score, const std::string& boardId, std::function<void(bool success)> done = {});
    static void showLeaderboardUI();
    static void showAchievementsUI();

    static LeaderboardPlatform& platform();
    // Null puts a fresh local board back.
    static void setPlatform(std::unique_ptr<LeaderboardPlatform> platform);
    // The local board when it is the one in use, else null.
    static LocalLeaderboard* local();
    static void reset();
};

}  // namespace eng
