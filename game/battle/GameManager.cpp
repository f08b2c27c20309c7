/*
 * Sets the game service up on first use, then routes music, effects and leaderboard calls through
 * it. The first getInstance builds the object, copies stored settings into GameData and finds the
 * audio object; later calls return the same instance. Playback goes through the musicScript on
 * that object, while musicName, bgMusic, currentSFX and sfxdic remember what was started, so that
 * a repeated track can be skipped and sounds stopped later. Leaderboard answers arrive in
 * callbacks that look the instance up again.
 */
#include "game/battle/GameManager.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "engine/base/Log.h"
#include "engine/platform/Leaderboard.h"
#include "engine/services/SettingsStore.h"
#include "game/battle/Const.h"
#include "game/battle/GameData.h"
#include "game/battle/Localization.h"
#include "game/battle/musicScript.h"

GameManager* GameManager::instance = nullptr;

namespace {

// Owns the service; the public instance pointer is a plain view of it, so the two are set and
// cleared together.
std::unique_ptr<GameManager>& holder() {
    static std::unique_ptr<GameManager> h;
    return h;
}

// True when the whole piece is one number that fits 32 bits: "+5" gives 5 and "-2" gives -2, while
// "12a", an empty piece or an overflow fail. A failed "12a" has still written 12 to out, so
// callers must discard out on false.
bool parseInt(std::string_view s, std::int32_t& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    if (*b == '+') ++b;  // a leading plus is a sign, as decimal readers take it
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

}  // namespace

GameManager& GameManager::getInstance() {
    if (instance) return *instance;
    holder() = std::make_unique<GameManager>();
    // Published before the set-up steps, so a getInstance call made while they run returns this
    // object instead of building another.
    instance = holder().get();
    loadPrefs();
    instance->ShowInterestitial();
    instance->initLocalize();
    // The first "music" object to start is the persistent one; a later scene's copy (about to
    // remove itself) must not be taken instead of it.
    if (musicScript::instance) instance->music = musicScript::instance;
    else instance->music = eng::GameObject::find("music");
    return *instance;
}

void GameManager::loadPrefs() {
    eng::SettingsStore& store = eng::SettingsStore::get();
    for (std::int32_t k = 0; k < 5; ++k)
        processState(k, store.getString("hero" + std::to_string(k) + "state", "0_0_0"));
    GameData& d = GameData::getInstance();
    d.nCrystal = store.getInt("cystalnum", 0);
    d.nSuperBox = store.getInt("nSuperBox", 2);
    std::int32_t passed = store.getInt("levelPassed", 0);
    if (passed < 0) {
        eng::Log::warning("Stored levelPassed " + std::to_string(passed) + " is below 0; read as 0");
        passed = 0;
    }
    d.levelPassed = passed;
    d.isSoundOn = store.getInt("sound", 0);
    d.isSfxOn = store.getInt("sfx", 0);
    // A missing key reads as 0, which leaves ads allowed.
    GameData::isAds = store.getInt("isAds", 0) == 0;
}

// Cuts the text at each underscore, one piece per level. "3_0_12_9" gives 3, 0 and 12 and leaves
// "9" unread; "3_4" runs out of underscores at the second piece and fails.
void GameManager::processState(std::int32_t no, const std::string& state) {
    std::array<std::int32_t, 3> levels{0, 0, 0};
    std::string_view rest(state);
    bool ok = true;
    for (std::size_t i = 0; i < 3 && ok; ++i) {
        std::size_t cut = rest.find('_');
        std::string_view piece = rest.substr(0, cut);
        ok = parseInt(piece, levels[i]);
        if (cut == std::string_view::npos) {
            if (i < 2) ok = false;  // fewer than three pieces
            rest = {};
        } else {
            rest.remove_prefix(cut + 1);
        }
    }
    if (!ok) {
        eng::Log::warning("Stored upgrade levels \"" + state + "\" of hero " + std::to_string(no) +
                          " are not three numbers joined by _; read as 0_0_0");
        // Pieces before the bad one are already stored, so the array is cleared as a whole rather
        // than kept half read.
        levels = {0, 0, 0};
    }
    // A hero index outside 0..4 has no array, and its levels are dropped.
    if (auto* target = GameData::getInstance().heroState(no)) *target = levels;
}

void GameManager::initLocalize() {
    if (Localization* l = Localization::Instance()) l->SetLanguage(0);
}

// ---- audio ----

eng::AudioClipPtr GameManager::loadClip(const std::string& name) { return eng::AudioClip::load("sound\\" + name); }

void GameManager::playMusic(const std::string& str, bool isforce) {
    // The name alone is not enough: without a live bgMusic the track starts again.
    if (!isforce && bgMusic && musicName == str) return;
    if (!music) return;
    eng::AudioClipPtr clip = loadClip(str);
    eng::Log::info("playMusic " + str + ": " + (clip ? clip->assetPath() : std::string("no clip")));
    // Leaves before bgMusic and musicName change, so a track asked for while muted is not recorded
    // as the current one.
    if (GameData::getInstance().isSoundOn != 0) return;
    // Done for any new music, also for names that do not begin with "bg".
    if (bgMusic) bgMusic->stop();
    auto* player = music->getComponent<musicScript>();
    if (!player) {
        eng::Log::warning("The object \"music\" has no musicScript; nothing plays");
        return;
    }
    eng::AudioSource* source = player->PlayAudioClip(clip, true);
    if (str.starts_with("bg")) {
        musicName = str;
        bgMusic = source;
    }
}

eng::AudioSource* GameManager::playSfx(const std::string& str) {
    if (!music) return nullptr;
    eng::AudioClipPtr clip = loadClip(str);
    if (GameData::getInstance().isSfxOn != 0) return nullptr;
    auto* player = music->getComponent<musicScript>();
    if (!player) {
        eng::Log::warning("The object \"music\" has no musicScript; nothing plays");
        return nullptr;
    }
    eng::AudioSource* source = player->PlayAudioClip(clip, false);
    if (!source) return nullptr;
    auto it = sfxdic.find(str);
    // A name already marked 1 plays again, but its new source is not added to currentSFX. The mark
    // returns to 0 in stopMusic and goes away in stopAllSFX.
    if (it != sfxdic.end() && it->second == 1) return source;
    currentSFX.emplace_back(source);
    sfxdic[str] = 1;
    if (str == "walk") cWalk = source;
    return source;
}

// Stops at most one source: the first one found when the name is empty, otherwise the first whose
// clip has that name. Clearing the mark lets the next playSfx of that name be recorded again.
void GameManager::stopMusic(const std::string& name) {
    if (!music) return;
    for (eng::AudioSource* s : music->getComponentsInChildren<eng::AudioSource>()) {
        if (name.empty()) {
            s->stop();
            return;
        }
        eng::AudioClipPtr c = s->clip();
        if (!c || c->name() != name) continue;
        s->stop();
        auto it = sfxdic.find(name);
        if (it != sfxdic.end()) {
            it->second = 0;
            if (name == "walk" && cWalk) {
                cWalk->stop();
                cWalk = nullptr;
            }
        }
        return;
    }
}

void GameManager::stopBGMusic() {
    if (!bgMusic) return;
    bgMusic->stop();
    // bgMusic still points at the stopped source, so the name must be emptied or playMusic would
    // skip the same track as already playing.
    musicName.clear();
}

void GameManager::stopAllSFX() {
    for (const auto& s : currentSFX)
        if (s) s->stop();
    currentSFX.clear();
    sfxdic.clear();
}

// Reads the mark, not the audio source: a sound that ran to its end still counts until it is
// stopped by name or by stopAllSFX.
bool GameManager::isPlayingSfx(const std::string& str) const {
    auto it = sfxdic.find(str);
    return it != sfxdic.end() && it->second == 1;
}

// ---- platform leaderboard ----

void GameManager::initGameCenter() {
    // The callback captures nothing and tests the static pointer, so an answer that arrives after
    // the service was dropped is ignored.
    eng::PlatformLeaderboard::authenticate([](bool ok) {
        if (GameManager::instance) GameManager::instance->HandleAuthenticated(ok);
    });
}

void GameManager::HandleAuthenticated(bool success) {
    if (!success) return;
    isAuthored = true;
    // A score reached before sign-in was held back by the isAuthored test, so it is sent now.
    submitGameCenter();
}

void GameManager::submitGameCenter() {
    if (isAuthored) ReportScore(Const::LEADER_BOARD_ID, GameData::getInstance().bestScore);
}

void GameManager::ReportScore(const std::string& leaderboardId, std::int64_t score) {
    eng::Log::info("submitting score to GC...");
    // Asks the platform again, since this method can be called without passing through
    // submitGameCenter.
    if (!eng::PlatformLeaderboard::isAuthenticated()) return;
    eng::PlatformLeaderboard::reportScore(score, leaderboardId, [](bool ok) {
        if (GameManager::instance) GameManager::instance->HandleScoreReported(ok);
    });
}

void GameManager::ShowLeaderboard() {
    eng::Log::info("showLeaderboard");
    if (eng::PlatformLeaderboard::isAuthenticated()) eng::PlatformLeaderboard::showLeaderboardUI();
}

void GameManager::ShowAchievements() {
    if (eng::PlatformLeaderboard::isAuthenticated()) eng::PlatformLeaderboard::showAchievementsUI();
}

void GameManager::destroyInstanceForTests() {
    // Cleared before the object is destroyed, so the pointer never refers to a dead service.
    instance = nullptr;
    holder().reset();
}
