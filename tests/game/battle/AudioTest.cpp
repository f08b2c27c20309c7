// The audio front (background track, one-shot effects and their records, stops, mute flags), the
// persistent "music" object (one-shot recycling, copies in later scenes) and the back key.
#include <fstream>

#include "BattleTestSupport.h"

using namespace battletest;

namespace {

// Plays tracks and effects through GameManager and checks two things side by side: the manager's
// own records (musicName, bgMusic, cWalk, currentSFX, sfxdic) and the AudioSource components that
// turn up on the "music" object. The two can disagree, for example when a second play of one
// effect sounds without a record, so many tests look at both. Each test starts from BattleTest's
// fresh engine, game state and settings store, and moves game time on with frames or seconds where
// playback, recycling or scene changes need it.
class AudioTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        music_ = &makeMusic();
        // The music object must exist before this call: the manager looks it up once, in its
        // set-up, and would keep an empty reference otherwise.
        gm_ = &GameManager::getInstance();
        frames(1);  // musicScript starts
    }
    // Counts components whether they play or not, which shows if a call added a source or reused
    // one.
    std::size_t sourceCount() const { return music_->getComponents<eng::AudioSource>().size(); }

    eng::GameObject* music_ = nullptr;
    GameManager* gm_ = nullptr;
};

}  // namespace

TEST_F(AudioTest, BackgroundTrackIsSkippedWhenCurrentUnlessForced) {
    gm_->playMusic("bgmusic", false);
    ASSERT_TRUE(gm_->bgMusic);
    eng::AudioSource* track = gm_->bgMusic.get();
    EXPECT_EQ(gm_->musicName, "bgmusic");
    EXPECT_TRUE(track->loop);
    EXPECT_TRUE(track->isPlaying());
    EXPECT_EQ(track->minDistance, 1.0f);
    EXPECT_EQ(track->maxDistance, 50.0f);
    EXPECT_EQ(track->rolloffMode, eng::AudioRolloffMode::Linear);

    // 60 frames of 1/60 s make one second, so the position is far enough from zero for the restart
    // check below to mean something.
    frames(60);
    float played = track->time();
    ASSERT_GT(played, 0.5f);
    gm_->playMusic("bgmusic", false);
    EXPECT_GE(track->time(), played) << "the same track again is skipped";
    gm_->playMusic("bgmusic", true);
    EXPECT_EQ(gm_->bgMusic.get(), track) << "the looped source of that clip is reused";
    EXPECT_LT(track->time(), 0.1f) << "forced: restarted from its start";
    EXPECT_EQ(sourceCount(), 1u);

    // Another track replaces it; a looped effect does not become the background.
    gm_->playMusic("bgsound", false);
    // The replaced source is stopped but still there, so the raw pointer may be read.
    EXPECT_FALSE(track->isPlaying());
    EXPECT_EQ(gm_->musicName, "bgsound");
    // After this call the name and the sound disagree: musicName still says "bgsound" although its
    // source has stopped.
    gm_->playMusic("wind", false);
    EXPECT_EQ(gm_->musicName, "bgsound");
    EXPECT_FALSE(gm_->bgMusic->isPlaying()) << "the background stops for any looped play";

    // Clearing musicName is what matters here: the next unforced request for "bgsound" no longer
    // matches a current track.
    gm_->stopBGMusic();
    EXPECT_EQ(gm_->musicName, "");
    gm_->playMusic("bgsound", false);
    EXPECT_TRUE(gm_->bgMusic->isPlaying()) << "after a stop the same track starts without force";
}

TEST_F(AudioTest, MutedMusicAndUnknownTracks) {
    // The flag is inverted: 1 mutes and 0 plays. The manager already read the stored settings in
    // SetUp, so this value is not overwritten by the next call.
    GameData::getInstance().isSoundOn = 1;
    gm_->playMusic("bgmusic", true);
    EXPECT_FALSE(gm_->bgMusic);
    EXPECT_EQ(gm_->musicName, "");
    EXPECT_EQ(sourceCount(), 0u);

    GameData::getInstance().isSoundOn = 0;
    gm_->playMusic("bgmusic", true);
    // Keeps the raw pointer because the unknown track below empties bgMusic while the old source
    // still has to be inspected.
    eng::AudioSource* track = gm_->bgMusic.get();
    ASSERT_NE(track, nullptr);
    gm_->playMusic("bgnothing", false);
    EXPECT_FALSE(track->isPlaying()) << "the current track stops";
    // The name is recorded even though no clip was found for it.
    EXPECT_EQ(gm_->musicName, "bgnothing");
    EXPECT_FALSE(gm_->bgMusic) << "no clip, no source";
}

TEST_F(AudioTest, EffectsAreRecordedOncePerNameUntilStopped) {
    // Two plays of one name give two overlapping sources but a single record, and that record
    // points to the first.
    eng::AudioSource* first = gm_->playSfx("walk");
    eng::AudioSource* second = gm_->playSfx("walk");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isPlaying() && second->isPlaying());
    EXPECT_FALSE(first->loop);
    EXPECT_EQ(gm_->currentSFX.size(), 1u);
    EXPECT_EQ(gm_->cWalk.get(), first);
    EXPECT_TRUE(gm_->isPlayingSfx("walk"));

    gm_->stopMusic("walk");
    EXPECT_FALSE(first->isPlaying());
    EXPECT_TRUE(second->isPlaying()) << "only the first source of that clip is stopped";
    EXPECT_FALSE(gm_->cWalk);
    // The answer follows the records, not the sound: the second "walk" is still playing here.
    EXPECT_FALSE(gm_->isPlayingSfx("walk"));

    eng::AudioSource* third = gm_->playSfx("walk");
    // stopMusic leaves the old entry in currentSFX, so the replay makes 1 + 1 = 2; stopAllSFX is
    // what empties the list.
    EXPECT_EQ(gm_->currentSFX.size(), 2u) << "recorded again after the stop";
    EXPECT_EQ(gm_->cWalk.get(), third);

    eng::AudioSource* boom = gm_->playSfx("explosion");
    gm_->stopAllSFX();
    EXPECT_FALSE(third->isPlaying());
    EXPECT_FALSE(boom->isPlaying());
    EXPECT_TRUE(second->isPlaying()) << "unrecorded plays are out of stopAllSFX's reach";
    EXPECT_TRUE(gm_->currentSFX.empty());
    EXPECT_TRUE(gm_->sfxdic.empty());

    EXPECT_EQ(gm_->playSfx("nosuchsound"), nullptr);
    EXPECT_TRUE(gm_->sfxdic.empty());
    GameData::getInstance().isSfxOn = 1;
    // Stopped sources remain on the object, so the muted play is compared with the count just
    // before it rather than with zero.
    std::size_t before = sourceCount();
    EXPECT_EQ(gm_->playSfx("explosion"), nullptr);
    EXPECT_EQ(sourceCount(), before);
}

TEST_F(AudioTest, StopMusicByNameOrTheFirstSource) {
    // Played first so that its source is the first on the object, the one an empty name falls back
    // to.
    gm_->playMusic("bgmusic", true);
    gm_->playSfx("explosion");
    gm_->stopMusic("");
    EXPECT_FALSE(gm_->bgMusic->isPlaying()) << "an empty name stops the first source";
    gm_->stopMusic("nosuchsound");  // nothing to stop, nothing breaks
    EXPECT_TRUE(gm_->isPlayingSfx("explosion"));
}

TEST_F(AudioTest, SoundNamesStayInsideTheSoundFolder) {
    // An assets folder with the same clip inside and outside sound/.
    auto assets = basekeep_test::makeTempDir("soundroot");
    // The path must be built before ScopedAssetsRoot switches the root, or it would point into the
    // temporary folder.
    auto clip = eng::Paths::assetsRoot() / "sound" / "Clicked.wav";
    for (const char* dir : {"sound", "scenes"}) {
        std::filesystem::create_directories(assets / dir);
        std::filesystem::copy_file(clip, assets / dir / "Clicked.wav");
    }
    ScopedAssetsRoot root(assets);
    EXPECT_NE(gm_->playSfx("Clicked"), nullptr);
    // A copy of the clip really exists in scenes/, so a null result here means the name was
    // refused, not that the file was absent.
    EXPECT_EQ(gm_->playSfx("../scenes/Clicked"), nullptr);
    EXPECT_EQ(gm_->playSfx("..\\scenes\\Clicked"), nullptr);
    EXPECT_EQ(gm_->playSfx("sound/../../scenes/Clicked"), nullptr);
    EXPECT_EQ(sourceCount(), 1u);
}

TEST_F(AudioTest, OneShotSourcesAreRecycledFifteenAtATimeAboveThirty) {
    auto* script = music_->getComponent<musicScript>();
    std::vector<eng::AudioSource*> made;
    for (int i = 0; i < 30; ++i) made.push_back(gm_->playSfx("Clicked"));
    seconds(0.25f);
    EXPECT_EQ(script->asgroups.size(), 30u) << "30 is not above the limit";

    made.push_back(gm_->playSfx("Clicked"));
    // 31 sources are one above the limit: one pass removes 15 and leaves 16, which is no longer
    // above 30. The first 15 pointers in made are dangling from here on, and made[15] is the
    // oldest survivor.
    seconds(0.15f);
    EXPECT_EQ(script->asgroups.size(), 16u);
    EXPECT_EQ(sourceCount(), 16u);
    EXPECT_EQ(script->asgroups.front().get(), made[15]) << "the oldest went first";

    // A pause holds the recycling.
    for (int i = 0; i < 20; ++i) gm_->playSfx("Clicked");
    eng::Time::setTimeScale(0);
    frames(30);
    // 16 + 20 = 36 is above the limit, yet nothing goes at time scale 0. Once time runs again, one
    // pass leaves 36 - 15 = 21.
    EXPECT_EQ(script->asgroups.size(), 36u);
    eng::Time::setTimeScale(1);
    seconds(0.15f);
    EXPECT_EQ(script->asgroups.size(), 21u);
}

TEST_F(AudioTest, LoopedSourcesAreNeverRecycled) {
    gm_->playMusic("bgmusic", true);
    // The looped source is the oldest of 41, so recycling by age alone would take it first.
    for (int i = 0; i < 40; ++i) gm_->playSfx("Clicked");
    seconds(0.3f);
    EXPECT_TRUE(gm_->bgMusic);
    EXPECT_TRUE(gm_->bgMusic->isPlaying());
}

TEST_F(AudioTest, MusicSurvivesSceneLoadsAndLaterCopiesRemoveThemselves) {
    gm_->playMusic("bgmusic", true);
    EXPECT_TRUE(music_->isPersistent());
    // The new scene brings its own "music" object, which has to give way to the persistent one.
    ASSERT_TRUE(eng::SceneManager::loadSceneFromJson(
        R"({"objects": [{"name": "music", "components": [{"type": "musicScript"}]}]})", "Next"));
    frames(2);
    auto scripts = eng::findObjectsOfType<musicScript>();
    ASSERT_EQ(scripts.size(), 1u);
    // Compared by address, since a surviving copy would have the same name and component.
    EXPECT_EQ(&scripts[0]->gameObject(), music_);
    EXPECT_EQ(musicScript::instance.get(), music_);
    EXPECT_TRUE(gm_->bgMusic->isPlaying()) << "the track goes on across the load";
}

TEST_F(AudioTest, BackKeySetsNormalSpeedAndNavigatesByScene) {
    auto assets = basekeep_test::makeTempDir("backkey");
    std::filesystem::create_directories(assets / "scenes");
    std::ofstream(assets / "build.json") << R"({"scenes": ["Game", "level", "LevelMenu", "MainMenu"], "first": "Game"})";
    // The scenes are empty, so the response to the key cannot come from an object inside them.
    for (const char* s : {"Game", "level", "LevelMenu", "MainMenu"})
        std::ofstream(assets / "scenes" / (std::string(s) + ".json")) << R"({"objects": []})";
    ScopedAssetsRoot root(assets);

    // Both key events are injected before the frames run, so a press and release within one frame
    // must still count.
    auto press = [] {
        eng::Input::injectKeyDown(eng::KeyCode::Escape);
        eng::Input::injectKeyUp(eng::KeyCode::Escape);
        frames(2);
    };
    ASSERT_TRUE(eng::SceneManager::loadSceneNow("Game"));
    eng::Time::setTimeScale(0);  // paused
    press();
    // In "Game" the key ends the pause but does not leave the scene.
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "Game");

    ASSERT_TRUE(eng::SceneManager::loadSceneNow("level"));
    eng::Time::setTimeScale(3);
    press();
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "LevelMenu");
    press();
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "MainMenu");
    // "MainMenu" is the end of the chain, so a further press stays there.
    press();
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "MainMenu");
}
