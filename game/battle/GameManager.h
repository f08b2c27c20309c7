#pragma once
// The process-wide game service: the stored settings, the audio front, the platform leaderboard
// and the ad hooks. Created by the first `getInstance()`, which loads the stored settings into
// GameData, selects language 0 of the scene's language table and looks up the persistent audio
// object "music" — once for the process: a first call in a scene without "music" leaves the game
// silent for good. When the persistent "music" object has already started (a later scene's copy
// is about to remove itself), that first object is the one taken. Main thread only.
//
// Audio rules: sounds are clips "sound\<name>" from assets/sound (names that leave it are refused).
// `playMusic` plays looped; a name beginning "bg" becomes the background track, and the same track
// again is skipped unless forced. `playSfx` plays once and records the first play of a name (until
// that name is stopped) for `stopAllSFX`. The mute flags of GameData (`isSoundOn` music, `isSfxOn`
// effects; nonzero = muted) make the calls play nothing.
//
// Stored settings read at set-up: "hero<k>state" (k = 0..4, text "h_d_s", default "0_0_0"),
// "cystalnum", "nSuperBox" (default 2), "levelPassed", "sound", "sfx", "isAds". Upgrade texts are taken
// as they stand ("3_0_12" gives [3, 0, 12]; pieces after the third are ignored); one whose first
// three pieces are not whole numbers reads as "0_0_0" with a warning. Code that indexes a table by
// a level guards that index itself. A negative levelPassed reads as 0 with a warning.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"

class GameManager {
public:
    static GameManager* instance;

    eng::Ref<eng::GameObject> music;
    std::vector<eng::Ref<eng::AudioSource>> currentSFX;
    std::map<std::string, std::int32_t> sfxdic;
    eng::Ref<eng::AudioSource> cWalk;
    eng::Ref<eng::AudioSource> bgMusic;
    std::string musicName;
    bool isAuthored = false;
    bool isCachedVideo = false;

    static GameManager& getInstance();

    // Set-up steps (called only by the first getInstance).
    static void loadPrefs();
    static void processState(std::int32_t no, const std::string& state);
    void initLocalize();

    // ---- audio ----
    void playMusic(const std::string& str, bool isforce);
    eng::AudioSource* playSfx(const std::string& str);
    void stopMusic(const std::string& musicName);
    void stopBGMusic();
    void stopAllSFX();
    bool isPlayingSfx(const std::string& str) const;
    void toggleSound() {}

    // ---- platform leaderboard ----
    void initGameCenter();
    void HandleAuthenticated(bool success);
    void submitGameCenter();
    void ReportScore(const std::string& leaderboardId, std::int64_t score);
    void HandleScoreReported(bool success) { (void)success; }
    void ShowLeaderboard();
    void ShowAchievements();

    // ---- ad hooks (no effect; the ads that show come from the level driver, the spawner and
    // AdsLoadInit) ----
    void hideBanner(bool isHidden) { (void)isHidden; }
    void showBanner() {}
    void CacheInterestial() {}
    void ShowInterestitial() {}
    void initAds() { ShowInterestitial(); }
    void CacheVideo() {}

    // Tests: drops the service so the next getInstance runs the set-up again.
    static void destroyInstanceForTests();

private:
    static eng::AudioClipPtr loadClip(const std::string& name);
};
